// The tests' registry.
#include "TestRegistry.h"

#include "plugin/HostReadObserver.h"
#include "plugin/ZirudadaVozaraClassDesc.h"

namespace qs_test {

void RegistryTest::SetUp() {
    HostTest::SetUp();
    // One observer serves the whole run and outlives each test's registry.
    static HostReadObserver observer;
    registry_ = std::make_unique<CacheRegistry>(observer);
    GetZirudadaVozaraDesc()->SetRegistry(registry_.get());
}

void RegistryTest::TearDown() {
    // Detached first, so the descriptor never points at the registry being destroyed.
    GetZirudadaVozaraDesc()->SetRegistry(nullptr);
    registry_.reset();
}

}  // namespace qs_test
