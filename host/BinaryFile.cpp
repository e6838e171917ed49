// Whole files written through the platform's BinaryOutFile.
#include "BinaryFile.h"

bool WriteBinaryFile(const std::wstring& path, std::span<const unsigned char> bytes) {
    std::unique_ptr<BinaryOutFile> file = BinaryOutFile::Create(path);
    if (!file)
        return false;
    // Empty bytes skip Write. Close runs even after a failed Write, and the result is true only
    // when both succeed.
    const bool written = bytes.empty() || file->Write(bytes.data(), bytes.size());
    return file->Close() && written;
}
