// Path conversions.
#include "PathText.h"

#include <system_error>

#include "Errors.h"
#include "host/TextConvert.h"

namespace qspy {

std::string Utf8Path(const std::filesystem::path& path) {
    // u8string gives the path's bytes as char8_t, and they are copied unchanged into a
    // std::string.
    const std::u8string u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

std::wstring WidePathOf(const std::filesystem::path& path) {
    const std::string utf8 = Utf8Path(path);
    std::wstring wide;
    if (utf8.empty())
        throw Error("the path is empty");
    if (!Utf8ToWide(utf8, wide))
        throw Error(utf8 + " is not a name the library can use: it is not valid UTF-8");
    return wide;
}

std::wstring AbsoluteWidePath(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    // When absolute() fails and sets the error code, the path as given is converted instead, so
    // only WidePathOf's empty and UTF-8 checks can throw here.
    return WidePathOf(ec ? path : full);
}

}  // namespace qspy
