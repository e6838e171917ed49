// A fresh host core and a fresh cache registry for each test, made as the module's start
// makes its own (its caches report through the host) and handed to the class descriptor, so
// the objects a test creates use it. It goes at the end of the test; objects that outlive it
// are then in no registry.
#pragma once

#include <memory>

#include "registry/CacheRegistry.h"
#include "tests/support/TestHost.h"

namespace qs_test {

class RegistryTest : public HostTest {
protected:
    void SetUp() override;
    void TearDown() override;

    CacheRegistry& registry() { return *registry_; }

private:
    std::unique_ptr<CacheRegistry> registry_;
};

}  // namespace qs_test
