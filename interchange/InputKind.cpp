// What kind of thing an input path names.
#include "InputKind.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace interchange {

std::string NotAFileReason(const std::string& utf8Path) {
    std::error_code ec;
    // The error_code overload of status does not throw, and it follows symbolic links, so a link
    // is judged by what it names; the UTF-8 bytes are copied unchanged into a u8string path.
    const std::filesystem::file_status kind =
        std::filesystem::status(std::u8string(utf8Path.begin(), utf8Path.end()), ec);
    switch (kind.type()) {
        case std::filesystem::file_type::directory:
            return std::generic_category().message(EISDIR);
        case std::filesystem::file_type::fifo:
            return "a FIFO, not a regular file";
        case std::filesystem::file_type::socket:
            return "a socket, not a regular file";
        case std::filesystem::file_type::block:
        case std::filesystem::file_type::character:
            return "a device, not a regular file";
        case std::filesystem::file_type::regular:
        // none means the examination failed; like not_found, the empty reason leaves the open to
        // report what is wrong.
        case std::filesystem::file_type::none:
        case std::filesystem::file_type::not_found:
            return {};
        default:
            // Any other type, such as unknown, gets the general reason, unless the examination
            // reported an error.
            return ec ? std::string() : "not a regular file";
    }
}

}  // namespace interchange
