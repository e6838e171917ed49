/*
 * Finds a file's current location: a path that opens for reading comes back as it is; otherwise
 * its file name alone is tried in each host core asset folder in turn, and the first that opens is
 * returned.
 */
#include "FileResolution.h"

#include "BinaryFile.h"
#include "HostCore.h"

IFileResolutionManager* IFileResolutionManager::GetInstance() {
    static IFileResolutionManager manager;
    return &manager;
}

std::wstring IFileResolutionManager::GetFullFilePath(const std::wstring& path, int) {
    if (path.empty())
        return {};
    if (BinaryFile::OpenRead(path))
        return path;
    size_t slash = path.find_last_of(L"/\\");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    for (std::wstring folder : hostcore::Core().AssetFolders()) {
        // A folder without a trailing separator gets one, so the name is not joined onto the
        // folder's last part.
        if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\')
            folder += L'/';
        std::wstring candidate = folder + name;
        if (BinaryFile::OpenRead(candidate))
            return candidate;
    }
    return {};
}
