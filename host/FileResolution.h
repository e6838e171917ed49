// The host's file-resolution manager: finds a file that moved, through the asset folders.
#pragma once

#include <string>

constexpr int kAssetTypeOther = 2;

class IFileResolutionManager {
public:
    static IFileResolutionManager* GetInstance();
    // The current location of `path`, or an empty string when it cannot be found. A path that
    // exists is returned as it is; otherwise its file name is looked for in the asset folders.
    std::wstring GetFullFilePath(const std::wstring& path, int assetType);
};
