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
#include "registry/CacheRegistry.h"
#include "registry/CacheStats.h"

namespace {

ZirudadaVozaraObject* ObjectOf(CacheLink& link) {
    return dynamic_cast<ZirudadaVozaraObject*>(link.owner);
}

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

int LoadFromDialog(CacheLink& link, HWND ownerWindow, hmf::InfoBlock* info, int reload,
                   int separate, int maintainFrameRate) {
    ZirudadaVozaraObject* object = ObjectOf(link);
    CacheRegistry* registry = ProcessCacheRegistry();
    if (!object || !object->ParamBlock() || !registry)
        return 0;
    IParamBlock2& pb = *object->ParamBlock();
    std::wstring path = pb.GetStr(pb_filename, 0);
    // "Load for all objects" (or the only one): every object of the cache goes with the file.
    const bool forAll = !reload && !separate;
    bool chosenName = false;
    if (!reload) {
        const std::wstring current = path;
        if (!ChooseCacheFile(link, ownerWindow, path))
            return 0;
        if (separate && path == current)
            separate = 0;  // the same file: the object stays where it is
        else
            chosenName = true;
        // A file another cache holds is joined: a second cache of the same path would be one
        // that no reload or later load ever finds.
        if (separate && registry->FindCacheByPath(path) >= 0)
            separate = 0;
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
            result = registry->LoadShared(file.get(), info, path, &link, reload, separate,
                                          maintainFrameRate);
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
        ShareLoadedFile(link, info);
    } else if (ownerWindow) {
        // Nothing changed: every object keeps its file, its texts and what it plays.
        MessageBox(ownerWindow, FormatText(L"A file error occured while reading from:\n%s", path),
                   L"Load Failure", MB_ICONWARNING | MB_OK);
    }
    return result;
}

int ReloadFromScene(CacheLink& link, hmf::InfoBlock* info, int maintainFrameRate,
                    bool sceneLoading) {
    ZirudadaVozaraObject* object = ObjectOf(link);
    CacheRegistry* registry = ProcessCacheRegistry();
    if (!object || !object->ParamBlock() || !registry)
        return 0;
    const std::wstring path = object->ParamBlock()->GetStr(pb_filename, 0);
    std::unique_ptr<FileSource> file = OpenStoredOrRemapped(path, link, *registry, sceneLoading);

    // The cache keeps the stored path; its on-demand reads find the file again.
    int result = 0;
    WaitCursor wait;
    try {
        result = registry->LoadShared(file.get(), info, path, &link, 0, 0, maintainFrameRate);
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
        registry->LoadShared(nullptr, info, path, &link, 0, 0, maintainFrameRate);
    }
    if (result)
        registry->DropMissingFiles(&link);
    file.reset();
    ShareLoadedFile(link, info);
    return result;
}

void ShareLoadedFile(CacheLink& link, const hmf::InfoBlock* info) {
    CacheRegistry* registry = ProcessCacheRegistry();
    if (!registry)
        return;
    LinkRecord* record = registry->FindLink(&link, link.linkHint);
    if (!record || record->cacheIndex < 0)
        return;
    const int cacheIndex = record->cacheIndex;
    CacheHolder* cache = registry->CacheAt(cacheIndex);
    // The memory text needs the total before the statistics are first built.
    if (cache)
        SumTotalMemory(*cache);
    // Setting a parameter runs the object's reactions, which never change the table of links;
    // still, walk a copy.
    std::vector<CacheLink*> sharing;
    for (const LinkRecord& r : registry->Links())
        if (r.cacheIndex == cacheIndex)
            sharing.push_back(r.link);
    for (CacheLink* other : sharing) {
        ZirudadaVozaraObject* object = ObjectOf(*other);
        if (!object || !object->ParamBlock())
            continue;
        if (cache && !cache->FilePath().empty())
            object->ParamBlock()->SetValue(pb_filename, 0, cache->FilePath().c_str());
        ApplyFileInfo(*object, info);
        ComputeStaticSpans(object->Memo(), cache);
        object->CacheContentsChanged();
    }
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
