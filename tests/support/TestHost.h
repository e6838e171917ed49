// Test helpers: a fresh headless host per test and a private scratch folder per test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/headless/HeadlessHost.h"

namespace qs_test {

// Resets the headless host before each test.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override { headless::HeadlessHost::Get().Reset(); }
    headless::HeadlessHost& host() { return headless::HeadlessHost::Get(); }
};

// A folder for this test's files, emptied when it is created.
std::wstring ScratchDir();
// ScratchDir() + name.
std::wstring ScratchPath(const std::wstring& name);
// A wide path as a std::filesystem path, independent of the process locale (a wide path
// would go through the locale's conversion on Linux).
std::filesystem::path FsPath(const std::wstring& path);

}  // namespace qs_test
