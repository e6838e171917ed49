// Scene-time file loading, sharing the result, and the information texts.
#include "FileLoading.h"

#include <memory>
#include <string>

#include "cachefile/ByteSource.h"
#include "cachefile/InfoText.h"
#include "evaluation/StaticSpans.h"
#include "host/Cursor.h"
#include "host/FileResolution.h"
#include "host/Interface.h"
#include "host/Listener.h"
#include "host/LogSys.h"
#include "host/MessageBox.h"
#include "host/ParamBlock.h"
#include "plugin/ParamIds.h"
#include "plugin/Rollouts.h"
#include "plugin/ZirudadaVozaraObject.h"
#include "registry/CacheLinkOwner.h"
#include "registry/CacheRegistry.h"
#include "registry/CacheStats.h"

namespace {

// Opens `path`, or the file where the host's asset folders find it now (`found`, left empty
// when the path opened as it is).
std::unique_ptr<FileSource> OpenResolved(const std::wstring& path, std::wstring& found) {
    found.clear();
    if (std::unique_ptr<FileSource> file = FileSource::Open(path))
        return file;
    found = IFileResolutionManager::GetInstance()->GetFullFilePath(path, kAssetTypeOther);
    return found.empty() ? nullptr : FileSource::Open(found);
}

// Opens the stored path, or where the host's asset folders find the file now; reports a
// remap or a file that is gone. A file that is gone is listed in the Missing Files dialog
// only while a scene is opened or merged (the dialog follows); otherwise it is logged.
std::unique_ptr<FileSource> OpenStoredOrRemapped(const std::wstring& path, CacheLink& link,
                                                 CacheRegistry& registry, bool sceneLoading) {
    std::wstring found;
    std::unique_ptr<FileSource> file = OpenResolved(path, found);
    if (file && found.empty())
        return file;
    Interface* ip = GetCOREInterface();
    const bool quiet = ip->GetQuietMode() != FALSE;
    if (file) {
        if (quiet)
            ip->Log()->LogEntry(SYSLOG_INFO, false, L"Quillstream - Mesh File Remapped",
                                L"File: %s remapped to %s\n", path, found);
        else
            the_listener->edit_stream->printf(L"Quillstream - File: %s remapped to %s\n", path,
                                              found);
    } else if (quiet || !sceneLoading) {
        ip->Log()->LogEntry(SYSLOG_ERROR, false, L"Quillstream - Mesh File Error",
                            L"File: %s\ncould not be opened for reading\n", path);
    } else {
        registry.AddMissingFile(path, &link);
    }
    return file;
}

}  // namespace

int LoadFromDialog(ZirudadaVozaraObject& object, HWND ownerWindow, hmf::InfoBlock* info,
                   SharedLoad::Mode mode, bool maintainFrameRate) {
    CacheRegistry* registry = object.Registry();
    if (!object.ParamBlock() || !registry)
        return 0;
    IParamBlock2& pb = *object.ParamBlock();
    CacheLink& link = object.GetCacheLink();
    SharedLoad request{mode, {pb.GetStr(pb_filename, 0), maintainFrameRate}};
    std::wstring& path = request.file.path;
    const bool reload = mode == SharedLoad::Mode::Reload;
    // "Load for all objects" (or the only one): every object of the cache goes with the file.
    const bool forAll = mode == SharedLoad::Mode::Join;
    bool chosenName = false;
    if (!reload) {
        const std::wstring current = path;
        if (!ChooseCacheFile(object.OpenDialogPlacement(), ownerWindow, path))
            return 0;
        if (request.mode == SharedLoad::Mode::Separate && path == current)
            request.mode = SharedLoad::Mode::Join;  // the same file: the object stays where it is
        else
            chosenName = true;
        // A file another cache holds is joined: a second cache of the same path would be one
        // that no reload or later load ever finds.
        if (request.mode == SharedLoad::Mode::Separate && registry->FindCacheByPath(path) >= 0)
            request.mode = SharedLoad::Mode::Join;
    }

    // A reload finds the file as the scene load did, where the asset folders have it now.
    std::wstring found;
    std::unique_ptr<FileSource> file = reload ? OpenResolved(path, found) : FileSource::Open(path);
    if (!file) {
        if (ownerWindow)
            MessageBox(ownerWindow, FormatText(L"File: %s\ncould not be opened for reading", path),
                       L"Load Failure", MB_ICONWARNING | MB_OK);
        return 0;
    }
    const LinkRecord* record = registry->FindLink(&link, link.linkHint);
    const int oldSlot = record ? record->cacheIndex : -1;
    int result = 0;
    {
        WaitCursor wait;
        try {
            result = registry->LoadShared(file.get(), request, &link, info);
        } catch (const std::exception&) {
            result = 0;  // memory for the table the file asks for could not be had
        }
        file.reset();
    }
    if (result) {
        // Named only once read: the object never names a file it does not play.
        if (chosenName)
            pb.SetValue(pb_filename, 0, path.c_str());
        record = registry->FindLink(&link, link.linkHint);
        if (forAll && record && record->cacheIndex != oldSlot)
            registry->MoveAllLinks(oldSlot, record->cacheIndex);
        registry->DropMissingFiles(&link);
        ShareLoadedFile(object, info);
    } else if (CacheHolder* cache = object.Cache();
               cache && cache->LoadKeptPart() && cache->FilePath() == path) {
        // An object that played nothing shows what the file held before its fault (a cache
        // still being written); the failure is still shown.
        if (chosenName)
            pb.SetValue(pb_filename, 0, path.c_str());
        ShareLoadedFile(object, info);
    }
    if (!result && ownerWindow) {
        // Otherwise nothing changed: every object keeps its file, its texts and what it plays.
        MessageBox(ownerWindow, FormatText(L"A file error occured while reading from:\n%s", path),
                   L"Load Failure", MB_ICONWARNING | MB_OK);
    }
    return result;
}

int ReloadFromScene(ZirudadaVozaraObject& object, const std::wstring& path, bool maintainFrameRate,
                    bool sceneLoading) {
    CacheRegistry* registry = object.Registry();
    if (!object.ParamBlock() || !registry)
        return 0;
    CacheLink& link = object.GetCacheLink();
    std::unique_ptr<FileSource> file = OpenStoredOrRemapped(path, link, *registry, sceneLoading);

    // The cache keeps the stored path; its on-demand reads find the file again.
    const SharedLoad request{SharedLoad::Mode::Join, {path, maintainFrameRate}};
    hmf::InfoBlock info{};
    int result = 0;
    WaitCursor wait;
    try {
        result = registry->LoadShared(file.get(), request, &link, &info);
    } catch (const std::exception&) {
        // Memory for a table the file asks for could not be had: a failed load.
        result = 0;
    }
    if (!result && file) {
        Interface* ip = GetCOREInterface();
        ip->Log()->LogEntry(SYSLOG_ERROR, ip->GetQuietMode() == FALSE,
                            L"Quillstream - Mesh Load Error",
                            L"A file error occured while reading from:\n%s", path);
        // The object names this file: it plays nothing, as for a file that is gone, while
        // the cache it played stays as it was for the others.
        registry->LoadShared(nullptr, request, &link, &info);
    }
    if (result)
        registry->DropMissingFiles(&link);
    file.reset();
    ShareLoadedFile(object, &info);
    return result;
}

void ShareLoadedFile(ZirudadaVozaraObject& object, const hmf::InfoBlock* info) {
    CacheRegistry* registry = object.Registry();
    if (!registry)
        return;
    // Setting a parameter runs the object's reactions, which never change the registry's
    // links; still, the objects are listed before any is told.
    const std::vector<CacheLink*> sharing = registry->Sharing(object.GetCacheLink());
    if (sharing.empty())
        return;
    CacheHolder* cache = object.Cache();
    // The memory text needs the total before the statistics are first built.
    if (cache)
        SumTotalMemory(*cache);
    for (CacheLink* other : sharing)
        if (other->owner)
            other->owner->TakeLoadedCache(cache, info);
}

void ApplyLoadedCache(ZirudadaVozaraObject& object, const CacheHolder* cache,
                      const hmf::InfoBlock* info) {
    if (!object.ParamBlock())
        return;
    if (cache && !cache->FilePath().empty())
        object.ParamBlock()->SetValue(pb_filename, 0, cache->FilePath().c_str());
    ApplyFileInfo(object, info);
    ComputeStaticSpans(object.Memo(), cache);
    object.CacheContentsChanged();
}

void ApplyFileInfo(ZirudadaVozaraObject& object, const hmf::InfoBlock* info) {
    IParamBlock2* pb = object.ParamBlock();
    if (!pb)
        return;
    const hmf::InfoBlock empty{};
    const hmf::InfoBlock& block = info ? *info : empty;
    const struct {
        ParamID id;
        InfoField field;
    } texts[] = {{pb_meshname, InfoField::MeshName},
                 {pb_notes, InfoField::Notes},
                 {pb_artist, InfoField::Artist},
                 {pb_project, InfoField::Project}};
    for (const auto& t : texts) {
        const std::wstring text = InfoText(block, t.field);
        const std::wstring current = pb->GetStr(t.id, 0);
        const size_t n = InfoTextUnits(t.field);
        if (current.compare(0, n, text, 0, n) != 0)
            pb->SetValue(t.id, 0, text.c_str());
    }
    ShowParamRolloutNotes(object, pb->GetStr(pb_notes, 0));
}
