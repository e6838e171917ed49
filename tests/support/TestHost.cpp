#include "TestHost.h"

#include <filesystem>

#include "host/TextConvert.h"

namespace qs_test {

std::wstring ScratchDir() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
    for (char& c : name)
        if (c == '/')
            c = '_';
    // Absolute and in the platform's own form: on Windows a drive letter and backslashes.
    std::filesystem::path dir =
        std::filesystem::absolute(std::filesystem::path(QS_TEST_OUTPUT_DIR) / name)
            .make_preferred();
    static std::string last;
    if (last != dir.string()) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        last = dir.string();
    }
    // Names are appended with the platform's separator too: the tests type these paths into the
    // system's open-file dialog as a user would type them.
    const char separator = std::filesystem::path::preferred_separator == '\\' ? '\\' : '/';
    std::wstring w;
    Utf8ToWide(dir.string() + separator, w);
    return w;
}

std::wstring ScratchPath(const std::wstring& name) {
    return ScratchDir() + name;
}

std::filesystem::path FsPath(const std::wstring& path) {
    const std::string utf8 = WideToUtf8(path);
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace qs_test
