// The work each resource fuzz input gets, shared by the libFuzzer target and the regression
// tests that replay every input it ever failed on.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes as a compiled resource file (every entry walked, each dialog of the plug-in's ids
// found and read as a template) and as one dialog template.
void FuzzResourceBytes(const std::uint8_t* data, std::size_t size);
