// Test helpers: a fresh host core per test and a private scratch folder per test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/core/Host.h"

// The window system the tests' dialogs and rollouts are built by: the headless one, or on the
// Windows build with QUILLSTREAM_REAL_WINDOWS the system's own (user32 under Wine). The tests
// that drive dialogs and rollouts run on both; a test that looks at the headless system's own
// workings (its SVG pictures, its layout, its records, its stand-in modules) is compiled for it
// alone, inside `#if QS_HEADLESS_WINDOWS`.
#ifdef QS_REAL_WINDOWS
#define QS_HEADLESS_WINDOWS 0
#else
#define QS_HEADLESS_WINDOWS 1
#endif

namespace qs_test {

// Resets the host core before each test.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override { hostcore::Host::Get().Reset(); }
    hostcore::Host& host() { return hostcore::Host::Get(); }
};

// A folder for this test's files, emptied when it is created.
std::wstring ScratchDir();
// ScratchDir() + name.
std::wstring ScratchPath(const std::wstring& name);
// A wide path as a std::filesystem path, independent of the process locale (a wide path
// would go through the locale's conversion on Linux).
std::filesystem::path FsPath(const std::wstring& path);

}  // namespace qs_test
