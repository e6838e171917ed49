// Loading a cache file's records into the entry table, and reading, holding and releasing the
// samples' arrays on demand.
#include "CacheHolder.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "BlockAllocation.h"
#include "ByteSource.h"
#include "EscWatch.h"
#include "LoadingPrompts.h"
#include "host/Debug.h"
#include "host/FileResolution.h"
#include "host/Interface.h"
#include "host/Listener.h"
#include "host/MessageBox.h"
#include "host/Notify.h"

namespace {

// A file at its stored path, or where the host's asset folders find it now (a scene whose
// caches moved plays them from there: single files and every frame file of a set alike).
std::unique_ptr<FileSource> OpenOrResolve(const std::wstring& path) {
    if (std::unique_ptr<FileSource> file = FileSource::Open(path))
        return file;
    const std::wstring moved =
        IFileResolutionManager::GetInstance()->GetFullFilePath(path, kAssetTypeOther);
    return moved.empty() ? nullptr : FileSource::Open(moved);
}

constexpr std::uint64_t kRecordChunkSize = hmf::kChunkHeaderSize + hmf::kRecordSize;
// A HEAD may name samples the file holds no record for (a save cut short), but never more than
// this many beyond what the rest of the file could hold; a larger range is sized by the records.
constexpr std::uint64_t kHeadRangeSlack = 65536;

std::int32_t Wrap32(std::int64_t v) {
    return static_cast<std::int32_t>(v);
}

int ClampInt(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

struct CacheHolder::LoadState {
    int version = 0;
    int maintainFrameRate = 1;
    bool headSeen = false;
    bool sizedFromRecords = false;
    std::uint64_t headEntries = 0;
    std::uint64_t recordsSeen = 0;
    int framChunks = 0;
};

CacheHolder::CacheHolder() : fps(GetFrameRate()), ticksPerFrame(GetTicksPerFrame()) {
    for (int code : {NOTIFY_PRE_RENDER, NOTIFY_POST_RENDER, NOTIFY_POST_RENDERFRAME})
        RegisterNotification(&CacheHolder::RenderNotify, this, code);
}

CacheHolder::~CacheHolder() {
    Clear();
    filePath.clear();
    for (int code : {NOTIFY_PRE_RENDER, NOTIFY_POST_RENDER, NOTIFY_POST_RENDERFRAME})
        UnRegisterNotification(&CacheHolder::RenderNotify, this, code);
}

void CacheHolder::Clear() {
    for (CacheEntry& e : entries)
        e.FreeArrays();
    entries.ZeroCount();
    entries.Shrink();
    sampleTimes.reset();
    entryCount = 0;
    statsText.clear();
    CloseReadHandle();
    totalMemory = 0;
    loadedMemory = 0;
}

void CacheHolder::CloseReadHandle() {
    readHandle.reset();
}

// --- loading ---

int CacheHolder::LoadFile(ByteSource* file, hmf::InfoBlock* info, const std::wstring& path,
                          int maintainFrameRate) {
    filePath = path;
    if (!file)
        return 0;

    Interface* ip = GetCOREInterface();
    ip->PushPrompt(LoadingPrompt(0));
    struct PopOnExit {
        Interface* ip;
        ~PopOnExit() { ip->PopPrompt(); }
    } popOnExit{ip};

    unsigned char headerBytes[hmf::kHeaderSize];
    if (!file->Read(headerBytes, sizeof headerBytes))
        return 0;
    hmf::FileHeader header = hmf::DecodeFileHeader(headerBytes);
    if (!header.MagicMatches())
        return 0;
    if (!header.VersionAccepted()) {
        MessageBox(ip->GetMAXHWnd(), L"Incompatible file version", L"HMF Read Error", MB_OK);
        return 0;
    }
    fileInfo = header.info;
    if (info)
        *info = header.info;
    if (!file->Skip(header.extensionSize))
        return 0;

    LoadState load;
    load.version = header.version;
    load.maintainFrameRate = maintainFrameRate;

    MaxSDK::WindowsMessageFilter& filter = EscWatch();
    GetAsyncKeyState(VK_ESCAPE_KEY);

    int result = 1;
    bool cancelled = false;
    for (;;) {
        filter.RunNow();
        if (filter.Aborted()) {
            cancelled = true;
            break;
        }
        unsigned char chunkBytes[hmf::kChunkHeaderSize];
        if (!file->Read(chunkBytes, sizeof chunkBytes)) {
            result = 0;
            break;
        }
        hmf::ChunkHeader chunk = hmf::DecodeChunkHeader(chunkBytes);
        if (chunk.marker != hmf::kChunkMarker) {
            result = 0;
            break;
        }
        if (chunk.tag == hmf::kTagHead) {
            unsigned char bodyBytes[hmf::kHeadBodySize];
            if (!file->Read(bodyBytes, sizeof bodyBytes) ||
                !ApplyHead(hmf::DecodeHeadBody(bodyBytes), load, file->Remaining())) {
                result = 0;
                break;
            }
            load.headSeen = true;
            result = 1;
        } else if (chunk.tag == hmf::kTagFram) {
            // Sample times and the frame rate come from the HEAD: a record before it is corrupt.
            if (!load.headSeen) {
                result = 0;
                break;
            }
            ++load.recordsSeen;
            result = ReadRecord(file, 1, load.version, RecordScope::Load, &load);
            ++load.framChunks;
            if (!result)
                break;
        } else if (chunk.tag == hmf::kTagEnd) {
            break;
        } else {
            result = 0;
            break;
        }
        int row = entryCount > 0 ? static_cast<int>((10LL * load.framChunks) / entryCount) : 0;
        ip->ReplacePrompt(LoadingPrompt(std::min(row, kLoadingPromptRows - 1)));
    }

    entryCount = entries.Count();
    if (load.sizedFromRecords && sampleTimes)
        FillSampleTimes(headStart_);
    if (result && !cancelled && !ValidateSharing())
        result = 0;
    if (cancelled) {
        the_listener->edit_stream->printf(
            L"Quillstream: Saving file %s cancelled by user action.\n", path);
    }
    return result;
}

bool CacheHolder::ApplyHead(const hmf::HeadBody& head, LoadState& load, std::uint64_t remaining) {
    fps = ClampInt(head.fps, hmf::kMinFps, hmf::kMaxFps);
    int sceneFps = GetFrameRate();
    if (fps != sceneFps) {
        if (load.maintainFrameRate) {
            the_listener->edit_stream->printf(
                L"Quillstream Warning: Cache Frame Rate (%d) does not match file setting (%d).  "
                L"Frame boundaries will not match.\n",
                fps, sceneFps);
        } else {
            the_listener->edit_stream->printf(
                L"Quillstream Warning: Cache Frame Rate (%d) does not match file setting (%d).  "
                L"Animation timing will not match.\n",
                fps, sceneFps);
            fps = sceneFps;
        }
    }
    ticksPerFrame = TIME_TICKSPERSEC / fps;
    steps = ClampInt(head.steps, hmf::kMinSteps, hmf::kMaxSteps);

    std::int64_t start = std::int64_t{head.startFrame} * ticksPerFrame;
    std::int64_t end = std::int64_t{head.endFrame} * ticksPerFrame;
    if (load.version < hmf::kInclusiveEndVersion)
        end -= 1;
    multiFile = (head.flags & hmf::kFlagMultiFile) ? 1 : 0;

    Clear();
    if (start > end)
        std::swap(start, end);
    std::uint64_t count = static_cast<std::uint64_t>((end - start) / ticksPerFrame + 1) *
                          static_cast<std::uint64_t>(steps);
    headStart_ = start;

    // A range no file of this size could fill is not allocated: the records size the table.
    std::uint64_t limit =
        multiFile ? hmf::kMaxMultiFileEntries : remaining / kRecordChunkSize + kHeadRangeSlack;
    // The table's count is a 32-bit int: a range past it is never narrowed into one.
    load.sizedFromRecords = count > limit || count > static_cast<std::uint64_t>(INT32_MAX);
    if (load.sizedFromRecords) {
        if (multiFile)
            return true;  // as a failed allocation: no sample range
        sampleTimes.emplace();
        load.headEntries = 0;
        return true;
    }

    entryCount = static_cast<std::int32_t>(count);
    load.headEntries = count;
    sampleTimes.emplace();
    FillSampleTimes(start);
    entries.SetCount(entryCount);

    if (multiFile) {
        if (filePath.size() < hmf::kFrameSuffixLength)
            return false;
        std::wstring base = filePath.substr(0, filePath.size() - hmf::kFrameSuffixLength);
        std::wstring framePath;
        for (int i = 0; i < entryCount; ++i) {
            CacheEntry& e = entries[i];
            // One name per frame, shared by its steps: a set may have a quarter million entries.
            if (i % steps == 0)
                framePath = FormatText(hmf::kFrameFileFormat, base, i / steps);
            e.framePath = framePath;
            e.deferred = 1;
            e.valid = 1;
            e.time = Wrap32((std::int64_t{TIME_TICKSPERSEC} * i) / (std::int64_t{fps} * steps));
        }
    }
    return true;
}

void CacheHolder::FillSampleTimes(std::int64_t start) {
    std::vector<TimeValue>& times = *sampleTimes;
    times.resize(static_cast<size_t>(entryCount));
    float sub = static_cast<float>(ticksPerFrame) / static_cast<float>(steps);
    for (std::int32_t i = 0; i < entryCount; ++i) {
        std::int64_t base = start + std::int64_t{i / steps} * ticksPerFrame;
        int s = i % steps;
        if (s == 0) {
            times[static_cast<size_t>(i)] = Wrap32(base);
        } else {
            float v = std::ceil(static_cast<float>(s) * sub) + static_cast<float>(base);
            times[static_cast<size_t>(i)] = Wrap32(static_cast<std::int64_t>(v));
        }
    }
}

int CacheHolder::ReadSampleRecord(ByteSource* file, int defer, int version) {
    return ReadRecord(file, defer, version, RecordScope::Load, nullptr);
}

int CacheHolder::ReadRecord(ByteSource* file, int defer, int version, RecordScope scope,
                            LoadState* load) {
    std::int64_t recordOffset = file->Position();
    unsigned char bytes[hmf::kRecordSize];
    if (!file->Read(bytes, sizeof bytes))
        return 0;
    hmf::SampleRecord r = hmf::DecodeSampleRecord(bytes);

    std::uint64_t memSize = r.BlockLength();
    if (r.index < 0 || r.faceIndex < -1 || r.vertIndex < -1 || r.tvertIndex < -1)
        return 0;
    if (memSize > hmf::kMaxBlockLength ||
        memSize != hmf::LayoutLength(r.faceIndex, r.vertIndex, r.tvertIndex, r.numFaces, r.numVerts,
                                     r.numTVerts))
        return 0;

    if (scope == RecordScope::FrameFile) {
        // A frame file fills only the samples of its own frame.
        if (r.index < frameFirst_ || r.index > frameLast_)
            return 0;
    } else if (r.index >= entries.Count()) {
        // Grow only as far as the records this file could still hold justify.
        std::uint64_t justified =
            load ? load->headEntries + load->recordsSeen + file->Remaining() / kRecordChunkSize
                 : static_cast<std::uint64_t>(entries.Count()) + 1;
        if (static_cast<std::uint64_t>(r.index) >= justified)
            return 0;
        const int newCount = r.index + 1;
        // Room in whole hundreds, and twice what the table had: a table grown
        // record by record would otherwise be moved once every hundred records.
        if (newCount > entries.Capacity()) {
            const std::int64_t room =
                std::max<std::int64_t>(newCount, std::int64_t{entries.Capacity()} * 2);
            entries.Resize(
                static_cast<int>(std::min<std::int64_t>((room + 99) / 100 * 100, INT32_MAX)));
        }
        entries.SetCount(newCount);
    }
    if (r.faceIndex >= entries.Count() || r.vertIndex >= entries.Count() ||
        r.tvertIndex >= entries.Count())
        return 0;

    // Decode into a fresh entry first, so a failed read leaves the table as it was.
    CacheEntry read;
    read.recordOffset = recordOffset;
    read.time = Wrap32(std::int64_t{TIME_TICKSPERSEC / (fps * steps)} * r.index);
    read.numVerts = r.numVerts;
    read.numFaces = r.numFaces;
    read.numTVerts = r.numTVerts;
    read.faceIndex = r.faceIndex;
    read.vertIndex = r.vertIndex;
    read.tvertIndex = r.tvertIndex;
    read.bounds = Box3(Point3(r.boundsMin[0], r.boundsMin[1], r.boundsMin[2]),
                       Point3(r.boundsMax[0], r.boundsMax[1], r.boundsMax[2]));
    read.memSize = memSize;

    bool deferRead = defer && version != hmf::kEagerArraysVersion;
    if (deferRead) {
        if (!file->Skip(memSize))
            return 0;
    } else {
        if (!ReadFrameArrays(file, read))
            return 0;
        if (version == hmf::kEagerArraysVersion) {
            if (read.vertIndex != -1)
                read.bounds = entries[read.vertIndex].bounds;
            else
                read.bounds.IncludePoints(read.verts, static_cast<int>(read.numVerts));
        }
    }

    CacheEntry& e = entries[r.index];
    if (e.Holds()) {
        loadedMemory -= e.memSize;
        e.FreeArrays();
    }
    std::int32_t wasDeferred = e.deferred;
    read.framePath = std::move(e.framePath);
    read.renderLoaded = e.renderLoaded;
    read.renderPass = e.renderPass;
    e = std::move(read);
    e.valid = 1;
    if (deferRead) {
        e.deferred = memSize != 0 ? 1 : wasDeferred;
    } else {
        MarkHeld(r.index, e);
    }
    return 1;
}

namespace {

const std::uint32_t* Corners(const MeshFace& face) {
    return face.v;
}
const std::uint32_t* Corners(const TVFace& face) {
    return face.t;
}

// One more than the largest index the faces use; 0 for no faces.
template <typename Face>
std::uint64_t VertexLimit(const Face* faces, std::uint32_t count) {
    if (count == 0)
        return 0;
    std::uint32_t largest = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t* c = Corners(faces[i]);
        largest = std::max({largest, c[0], c[1], c[2]});
    }
    return std::uint64_t{largest} + 1;
}

}  // namespace

int CacheHolder::ReadFrameArrays(ByteSource* file, CacheEntry& entry) {
    if (entry.memSize == 0)
        return 1;
    if (entry.memSize != hmf::LayoutLength(entry.faceIndex, entry.vertIndex, entry.tvertIndex,
                                           entry.numFaces, entry.numVerts, entry.numTVerts))
        return 0;
    // Never allocate for bytes the file does not have.
    if (file->Remaining() < entry.memSize)
        return 0;
    std::unique_ptr<unsigned char[]> block = AllocateBlock(entry.memSize);
    if (!block) {
        the_listener->edit_stream->printf(L"Quillstream - ReadFrameArrays: Out of Memory!\n");
        return 0;
    }
    if (!file->Read(block.get(), entry.memSize))
        return 0;

    unsigned char* p = block.get();
    entry.FreeArrays();
    if (entry.faceIndex == -1) {
        entry.faces = reinterpret_cast<MeshFace*>(p);
        p += entry.numFaces * hmf::kFaceSize;
        if (entry.numTVerts != 0) {
            entry.tvFaces = reinterpret_cast<TVFace*>(p);
            p += entry.numFaces * hmf::kTVFaceSize;
        }
    }
    if (entry.vertIndex == -1) {
        entry.verts = reinterpret_cast<Point3*>(p);
        p += entry.numVerts * hmf::kVertSize;
    }
    if (entry.tvertIndex == -1)
        entry.tverts = reinterpret_cast<Point3*>(p);
    entry.block = std::move(block);
    entry.faceVertLimit = VertexLimit(entry.faces, entry.faces ? entry.numFaces : 0);
    entry.tvFaceVertLimit = VertexLimit(entry.tvFaces, entry.tvFaces ? entry.numFaces : 0);
    return 1;
}

// Every shared array must come from a valid sample that holds it itself: one hop, no chains.
// A sample that claims more vertices or faces than its source holds would be read past the end.
bool CacheHolder::ValidateSharing() {
    // A multi-file set's samples arrive frame by frame, long after the load: their sharing
    // indices are kept inside the table as they are read, and whoever builds from a sample
    // checks its counts against the arrays it borrows.
    if (multiFile)
        return true;
    const int count = entries.Count();
    auto holds = [&](int target, std::int32_t CacheEntry::*field) {
        if (target < 0 || target >= count)
            return false;
        const CacheEntry& t = entries[target];
        return t.valid && t.*field == -1;
    };
    for (int i = 0; i < count; ++i) {
        const CacheEntry& e = entries[i];
        if (!e.valid)
            continue;
        if (e.faceIndex != -1 && (!holds(e.faceIndex, &CacheEntry::faceIndex) ||
                                  entries[e.faceIndex].numFaces < e.numFaces))
            return false;
        if (e.vertIndex != -1 && (!holds(e.vertIndex, &CacheEntry::vertIndex) ||
                                  entries[e.vertIndex].numVerts < e.numVerts))
            return false;
        if (e.tvertIndex != -1 && !holds(e.tvertIndex, &CacheEntry::tvertIndex))
            return false;
    }
    return true;
}

// --- on demand ---

CacheEntry* CacheHolder::GetEntry(int index) {
    if (index < 0 || index >= entries.Count())
        return nullptr;
    CacheEntry& e = entries[index];
    if (!e.deferred)
        return &e;
    if (!multiFile && e.memSize == 0)
        return &e;

    if (multiFile) {
        if (!ReadFrameFile(index))
            return nullptr;
        // The frame file may not have held this sample after all.
        return entries[index].deferred ? nullptr : &entries[index];
    }

    if (!readHandle) {
        readHandle = OpenOrResolve(filePath);
        if (!readHandle)
            return nullptr;
    }
    if (!ReadSingleFileSample(e)) {
        // Reopen on the next request: the file may be back in its place by then.
        CloseReadHandle();
        return nullptr;
    }
    MarkHeld(index, e);
    return &e;
}

bool CacheHolder::ReadSingleFileSample(CacheEntry& e) {
    unsigned char bytes[hmf::kRecordSize];
    if (!readHandle->SeekTo(e.recordOffset) || !readHandle->Read(bytes, sizeof bytes)) {
        ReportChangedFile();
        return false;
    }
    hmf::SampleRecord r = hmf::DecodeSampleRecord(bytes);
    bool same = r.faceIndex == e.faceIndex && r.numFaces == e.numFaces &&
                r.vertIndex == e.vertIndex && r.numVerts == e.numVerts &&
                r.numTVerts == e.numTVerts;
    if (!same || readHandle->Remaining() < e.memSize) {
        ReportChangedFile();
        return false;
    }
    return ReadFrameArrays(readHandle.get(), e) != 0;
}

void CacheHolder::ReportChangedFile() {
    Interface* ip = GetCOREInterface();
    ip->Log()->LogEntry(SYSLOG_ERROR, !ip->GetQuietMode(), L"Quillstream - Mesh File Error",
                        L"Defered File: %s has changed, cache corrupt.\n", filePath);
}

bool CacheHolder::ReadFrameFile(int index) {
    CloseReadHandle();
    const std::wstring framePath = entries[index].framePath;
    readHandle = OpenOrResolve(framePath);
    if (!readHandle) {
        the_listener->edit_stream->printf(L"Quillstream: Can't retrieve frame %d (%s)\n", index,
                                          framePath);
        return false;
    }
    auto fail = [&](const wchar_t* reason) {
        if (reason)
            the_listener->edit_stream->printf(reason);
        the_listener->edit_stream->printf(L"Quillstream. File Read Error: %s\n", framePath);
        return false;
    };

    ByteSource* file = readHandle.get();
    unsigned char headerBytes[hmf::kHeaderSize];
    if (!file->Read(headerBytes, sizeof headerBytes))
        return fail(nullptr);
    hmf::FileHeader header = hmf::DecodeFileHeader(headerBytes);
    if (!header.MagicMatches())
        return fail(nullptr);
    if (!header.VersionAccepted())
        return fail(L"Quillstream. Quillstream HMF Read Error - Incompatible file version\n");
    unsigned char chunkBytes[hmf::kChunkHeaderSize];
    unsigned char bodyBytes[hmf::kHeadBodySize];
    if (!file->Skip(header.extensionSize) || !file->Read(chunkBytes, sizeof chunkBytes) ||
        hmf::DecodeChunkHeader(chunkBytes).marker != hmf::kChunkMarker ||
        !file->Read(bodyBytes, sizeof bodyBytes))
        return fail(L"Quillstream. Quillstream HMF Read Error - File Corrupt\n");

    frameFirst_ = index / steps * steps;
    frameLast_ = std::min(frameFirst_ + steps - 1, entries.Count() - 1);
    bool ok = true;
    for (int s = 0; s < steps && ok; ++s) {
        hmf::ChunkHeader chunk{};
        ok = file->Read(chunkBytes, sizeof chunkBytes) &&
             (chunk = hmf::DecodeChunkHeader(chunkBytes)).marker == hmf::kChunkMarker &&
             chunk.tag == hmf::kTagFram &&
             ReadRecord(file, 0, header.version, RecordScope::FrameFile, nullptr);
    }
    frameFirst_ = 0;
    frameLast_ = -1;
    return ok;
}

void CacheHolder::MarkHeld(int index, CacheEntry& entry) {
    entry.deferred = 0;
    if (renderTracking) {
        renderLoaded = 1;
        entry.renderLoaded = 1;
        entry.renderPass = renderPass;
        renderMaxIndex = std::max(renderMaxIndex, index);
    }
    loadedMemory += entry.memSize;
}

int CacheHolder::ReleaseEntry(CacheEntry& entry) {
    std::int32_t wasDeferred = entry.deferred;
    entry.deferred = 1;
    if (entry.memSize == 0)
        return 0;
    entry.FreeArrays();
    return wasDeferred ? 0 : 1;
}

// --- instances ---

int CacheHolder::IncrementInstances(CacheLink* link) {
    for (CacheLink* l : instances) {
        if (l == link) {
            DebugPrint(L"CacheHolder::IncrementInstances - Duplicate added requested!\n");
            return 0;
        }
    }
    instances.Append(link);
    return instances.Count();
}

int CacheHolder::DecrementInstances(CacheLink* link) {
    for (int i = 0; i < instances.Count(); ++i) {
        if (instances[i] == link) {
            instances.Delete(i, 1);
            return instances.Count();
        }
    }
    DebugPrint(L"CacheHolder::DecrementInstances - Entry not found!\n");
    return 0;
}

// --- rendering ---

void CacheHolder::OnPreRender() {
    renderTracking = 1;
    renderMaxIndex = -1;
    renderPass = 0;
}

void CacheHolder::OnPostRenderFrame() {
    if (!renderLoaded)
        return;
    ReleaseRenderLoaded(true);
    renderLoaded = 0;
    ++renderPass;
}

void CacheHolder::OnPostRender() {
    renderTracking = 0;
    // Every sample decoded during the render goes, including those of the last frame, whose
    // rendered-frame notification already cleared the cache's flag.
    ReleaseRenderLoaded(false);
    renderLoaded = 0;
}

void CacheHolder::ReleaseRenderLoaded(bool onlyEarlierPasses) {
    int last = std::min(renderMaxIndex, entries.Count() - 1);
    for (int i = 0; i <= last; ++i) {
        CacheEntry& e = entries[i];
        if (!e.renderLoaded || (onlyEarlierPasses && e.renderPass == renderPass))
            continue;
        if (ReleaseEntry(e))
            loadedMemory -= e.memSize;
        e.renderLoaded = 0;
    }
}

void CacheHolder::RenderNotify(void* param, NotifyInfo* info) {
    auto* cache = static_cast<CacheHolder*>(param);
    switch (info->intcode) {
        case NOTIFY_PRE_RENDER:
            cache->OnPreRender();
            break;
        case NOTIFY_POST_RENDER:
            cache->OnPostRender();
            break;
        case NOTIFY_POST_RENDERFRAME: {
            // Frames rendered for the material editor's preview are not frames of the render.
            auto* context = static_cast<RenderGlobalContext*>(info->callParam);
            if (context && context->inMtlEdit)
                break;
            cache->OnPostRenderFrame();
            break;
        }
        default:
            break;
    }
}
