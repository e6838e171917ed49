// The high-resolution counter the library times its drawing with. The system's counter
// (platform::PerformanceCounter) unless the embedding program put a counter of its own in its
// place (Host::UseFakePerformanceCounter), so that timed behaviour can be tested.
#pragma once

#include <cstdint>

std::int64_t QueryPerformanceCount();
// Counts per second; 0 when there is no counter.
std::int64_t QueryPerformanceCountFrequency();
