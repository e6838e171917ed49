// Loading a cache file's records into the entry table, and reading, holding and releasing the
// samples' arrays on demand.
#include "CacheHolder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <span>

#include "BlockAllocation.h"
#include "ByteSource.h"
#include "ReadObserver.h"
#include "host/FileResolution.h"
#include "host/FormatText.h"

using hmf::ReadFault;

namespace {

std::int32_t Wrap32(std::int64_t v) {
    return static_cast<std::int32_t>(v);
}

int ClampInt(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

std::unique_ptr<ByteSource> OpenOnDisk(const std::wstring& path) {
    return FileSource::Open(path);
}

// The load reports its progress in tenths: 0% to 90%.
constexpr int kLastProgressTenth = 9;

// Reads `bytes` into `dst`, or steps over them when `dst` is null.
bool ReadOrSkip(ByteSource& file, void* dst, std::uint64_t bytes) {
    return dst ? file.Read(dst, bytes) : file.Skip(bytes);
}

// Reads `count` elements of `size` bytes that open with three corner indices (faces, texture
// faces) into `dst`, or steps over them when it is null, a chunk at a time: the largest corner
// is taken while the chunk is still in the processor's cache, not in a second pass over memory.
bool ReadCorners(ByteSource& file, unsigned char* dst, std::uint32_t count, std::uint64_t size,
                 std::uint64_t& limit) {
    if (!dst)
        return file.Skip(count * size);
    constexpr std::uint32_t kChunk = 16384;  // elements per read: 320 KB of faces
    std::uint64_t largest = 0;
    for (std::uint32_t done = 0; done < count;) {
        const std::uint32_t n = std::min(kChunk, count - done);
        unsigned char* p = dst + std::uint64_t{done} * size;
        if (!file.Read(p, n * size))
            return false;
        largest = std::max(largest, hmf::CornerLimit(p, n, size));
        done += n;
    }
    limit = largest;
    return true;
}

// The own arrays of `e` from its block, where `file` stands, in the block's order.
bool ReadOwnArrays(ByteSource& file, const CacheEntry& e, const CacheHolder::ArrayTargets& into,
                   CacheHolder::CornerLimits& limits) {
    if (e.faceIndex == hmf::kOwnArray) {
        if (!ReadCorners(file, reinterpret_cast<unsigned char*>(into.faces), e.numFaces,
                         hmf::kFaceSize, limits.faceVertLimit))
            return false;
        if (e.numTVerts != 0 && !ReadCorners(file, reinterpret_cast<unsigned char*>(into.tvFaces),
                                             e.numFaces, hmf::kTVFaceSize, limits.tvFaceVertLimit))
            return false;
    }
    if (e.vertIndex == hmf::kOwnArray &&
        !ReadOrSkip(file, into.verts, std::uint64_t{e.numVerts} * hmf::kVertSize))
        return false;
    return e.tvertIndex != hmf::kOwnArray ||
           ReadOrSkip(file, into.tverts, std::uint64_t{e.numTVerts} * hmf::kVertSize);
}

// Points `held` at the own arrays of `e` in `p`, the sample's block in the file's order, and
// takes the largest corners of its faces.
void PointArrays(const CacheEntry& e, unsigned char* p, HeldArrays& held) {
    if (e.faceIndex == hmf::kOwnArray) {
        held.faces = reinterpret_cast<MeshFace*>(p);
        held.faceVertLimit = hmf::CornerLimit(p, e.numFaces, hmf::kFaceSize);
        p += e.numFaces * hmf::kFaceSize;
        if (e.numTVerts != 0) {
            held.tvFaces = reinterpret_cast<TVFace*>(p);
            held.tvFaceVertLimit = hmf::CornerLimit(p, e.numFaces, hmf::kTVFaceSize);
            p += e.numFaces * hmf::kTVFaceSize;
        }
    }
    if (e.vertIndex == hmf::kOwnArray) {
        held.verts = reinterpret_cast<Point3*>(p);
        p += e.numVerts * hmf::kVertSize;
    }
    if (e.tvertIndex == hmf::kOwnArray)
        held.tverts = reinterpret_cast<Point3*>(p);
}

// Whether the record bytes before a sample's block still say what the load read there.
bool RecordStillSays(const CacheEntry& e, const unsigned char* bytes) {
    unsigned char record[hmf::kRecordSize];
    std::memcpy(record, bytes, sizeof record);
    const hmf::SampleRecord r = hmf::DecodeSampleRecord(record);
    return r.faceIndex == e.faceIndex && r.numFaces == e.numFaces && r.vertIndex == e.vertIndex &&
           r.numVerts == e.numVerts && r.numTVerts == e.numTVerts;
}

// A sample of up to this many bytes read for a mesh of its own is read with its record in one
// call into this buffer, checked, and copied to its places: one system call instead of three
// (record, size, arrays) costs less than the copy of so few bytes, and a changed or cut file
// never touches the mesh. One buffer serves every cache of the thread.
constexpr std::uint64_t kStagedSampleBytes = 64 * 1024;

std::vector<unsigned char>& StagingBuffer() {
    thread_local std::vector<unsigned char> buffer;
    return buffer;
}

// The system's own read-ahead follows a file read forward and reads this much ahead of the
// reads at least (Linux reads 128 KB ahead by default and more as a sequential read goes on):
// a hint for a sample as small as this, one forward read after another, would only cost the
// call.
constexpr std::uint64_t kSystemReadAheadBytes = 128 * 1024;

}  // namespace

struct CacheHolder::LoadState {
    bool maintainFrameRate = true;
    bool sizedFromRecords = false;
    std::int64_t headStart = 0;
    int framChunks = 0;
};

CacheHolder::CacheHolder()
    : fps_(GetFrameRate()),
      ticksPerFrame_(GetTicksPerFrame()),
      observer_(&SilentReadObserver()),
      openFile_(OpenOnDisk) {}

CacheHolder::~CacheHolder() {
    Clear();
    filePath_.clear();
}

void CacheHolder::Clear() {
    for (CacheEntry& e : entries_)
        e.FreeArrays();
    entries_.ZeroCount();
    entries_.Shrink();
    sampleTimes_.reset();
    spares_.clear();
    spares_.shrink_to_fit();
    renderHeld_.clear();
    renderHeld_.shrink_to_fit();
    DropAllReadAhead();
    lastRead_ = -1;
    CloseReadHandle();
    totalMemory_ = 0;
    loadedMemory_ = 0;
}

void CacheHolder::CloseReadHandle() {
    readHandle_.reset();
}

void CacheHolder::SetFileOpener(FileOpener opener) {
    CloseReadHandle();
    openFile_ = opener ? std::move(opener) : OpenOnDisk;
}

std::wstring CacheHolder::FramePath(int index) const {
    if (filePath_.size() < hmf::kFrameSuffixLength || index < 0)
        return {};
    const std::wstring base = filePath_.substr(0, filePath_.size() - hmf::kFrameSuffixLength);
    return FormatText(hmf::kFrameFileFormat, base, index / std::max(steps_, 1));
}

// --- loading ---

int CacheHolder::LoadFile(ByteSource* file, const LoadRequest& request, ReadObserver& observer) {
    lastFault_ = ReadFault::None;
    keptPart_ = false;
    if (!file) {
        filePath_ = request.path;
        loadedFile_.reset();
        return 0;
    }
    // The file is read into a holder of its own and taken only once it was read: a file that
    // fails leaves this cache, which other objects may be playing, with its samples and name.
    // What a file without a HEAD chunk leaves unset stays as this cache had it.
    CacheHolder read;
    read.openFile_ = openFile_;
    read.observer_ = &observer;
    read.steps_ = steps_;
    read.fps_ = fps_;
    read.ticksPerFrame_ = ticksPerFrame_;
    read.multiFile_ = multiFile_;
    const int result = read.ReadFile(*file, request);
    lastFault_ = read.lastFault_;
    if (!result) {
        // A cache that had nothing to lose (a new object, a scene opened while a simulation
        // still writes the file) shows what the file held so far; Reload reads the rest.
        if (EntryCount() == 0 && read.KeepReadSoFar()) {
            TakeLoaded(read);
            keptPart_ = true;
        }
        return 0;
    }
    TakeLoaded(read);
    return result;
}

// After a failed load of a single file: keeps the samples read whole whose sharing holds among
// them (one that shares from a sample not read goes too). False when none is left.
bool CacheHolder::KeepReadSoFar() {
    if (multiFile_)
        return false;
    const int count = EntryCount();
    auto find = [&](std::int32_t i) -> const CacheEntry* {
        return i >= 0 && i < count && entries_[i].valid ? &entries_[i] : nullptr;
    };
    // Dropping a sample can break the sharing of another read before it: until nothing changes.
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (int i = 0; i < count; ++i) {
            CacheEntry& e = entries_[i];
            if (e.valid && hmf::CheckSharing(i, e, find).fault != ReadFault::None) {
                ReleaseEntry(e);
                e.valid = 0;
                dropped = true;
            }
        }
    }
    for (int i = 0; i < count; ++i)
        if (entries_[i].valid)
            return true;
    return false;
}

// Takes what `read` loaded, and the observer it was loaded for, releasing what this cache
// held; the render state and the file opener stay.
void CacheHolder::TakeLoaded(CacheHolder& read) {
    Clear();
    std::swap(entries_, read.entries_);
    std::swap(sampleTimes_, read.sampleTimes_);
    std::swap(spares_, read.spares_);
    steps_ = read.steps_;
    fps_ = read.fps_;
    ticksPerFrame_ = read.ticksPerFrame_;
    multiFile_ = read.multiFile_;
    filePath_ = read.filePath_;
    fileInfo_ = read.fileInfo_;
    loadedFile_ = read.loadedFile_;
    observer_ = read.observer_;
    std::swap(loadedMemory_, read.loadedMemory_);
}

// The load itself, into a holder that held nothing.
int CacheHolder::ReadFile(ByteSource& file, const LoadRequest& request) {
    filePath_ = request.path;
    if (FileIdentity seen; file.Identify(seen))
        loadedFile_ = seen;
    ReadObserver& observer = *observer_;
    observer.LoadStarted();
    struct EndOnExit {
        ReadObserver& observer;
        ~EndOnExit() { observer.LoadEnded(); }
    } endOnExit{observer};

    hmf::ChunkWalker walk(file);
    const ReadFault headerFault = walk.ReadHeader();
    if (headerFault == ReadFault::IncompatibleVersion)
        observer.ShowError(L"Incompatible file version", L"HMF Read Error");
    if (headerFault != ReadFault::None && headerFault != ReadFault::ShortExtension)
        return Fail(headerFault);
    fileInfo_ = walk.Header().info;
    if (headerFault != ReadFault::None)
        return Fail(headerFault);

    LoadState load;
    load.maintainFrameRate = request.maintainFrameRate;
    observer.WatchForCancel();
    bool cancelled = false;
    int result = ReadChunks(walk, load, cancelled) ? 1 : 0;

    if (load.sizedFromRecords && sampleTimes_)
        FillSampleTimes(load.headStart);
    if (result && !cancelled) {
        if (const ReadFault f = ResolveSharing(walk.Header().version); f != ReadFault::None)
            result = Fail(f);
    }
    if (cancelled) {
        observer.Warn(
            FormatText(L"Quillstream: Saving file %s cancelled by user action.\n", request.path));
    }
    return result;
}

// Every chunk after the header, until the end, a fault, or the user's ESC (`cancelled`, which
// keeps what was read). False on a fault.
bool CacheHolder::ReadChunks(hmf::ChunkWalker& walk, LoadState& load, bool& cancelled) {
    ReadObserver& observer = *observer_;
    for (;;) {
        if (observer.CancelRequested()) {
            cancelled = true;
            return true;
        }
        const hmf::ChunkWalker::Chunk chunk = walk.Next();
        if (chunk == hmf::ChunkWalker::Chunk::End)
            return true;
        bool ok = false;
        if (chunk == hmf::ChunkWalker::Chunk::Head) {
            ok = ApplyHead(walk, load);
        } else if (chunk == hmf::ChunkWalker::Chunk::Record) {
            ++load.framChunks;
            ok = StoreRecord(walk, true);
        } else {
            ok = Fail(walk.Fault());
            if (walk.Fault() == ReadFault::HeadRangeTooLarge)
                observer.Warn(FormatText(
                    L"Quillstream: %s names %d frames of %d samples, more than any multi-file "
                    L"set holds.\n",
                    filePath_, hmf::HeadFrames(walk.Head(), walk.Header().version),
                    ClampInt(walk.Head().steps, hmf::kMinSteps, hmf::kMaxSteps)));
        }
        if (!ok)
            return false;
        int row = EntryCount() > 0 ? static_cast<int>((10LL * load.framChunks) / EntryCount()) : 0;
        observer.LoadProgress(std::min(row, kLastProgressTenth));
    }
}

bool CacheHolder::ApplyHead(const hmf::ChunkWalker& walk, LoadState& load) {
    const hmf::HeadBody& head = walk.Head();
    fps_ = ClampInt(head.fps, hmf::kMinFps, hmf::kMaxFps);
    int sceneFps = GetFrameRate();
    if (fps_ != sceneFps) {
        if (load.maintainFrameRate) {
            observer_->Warn(FormatText(
                L"Quillstream Warning: Cache Frame Rate (%d) does not match file setting (%d).  "
                L"Frame boundaries will not match.\n",
                fps_, sceneFps));
        } else {
            observer_->Warn(FormatText(
                L"Quillstream Warning: Cache Frame Rate (%d) does not match file setting (%d).  "
                L"Animation timing will not match.\n",
                fps_, sceneFps));
            fps_ = sceneFps;
        }
    }
    ticksPerFrame_ = TIME_TICKSPERSEC / fps_;
    steps_ = ClampInt(head.steps, hmf::kMinSteps, hmf::kMaxSteps);

    std::int64_t start = std::int64_t{head.startFrame} * ticksPerFrame_;
    std::int64_t end = std::int64_t{head.endFrame} * ticksPerFrame_;
    if (walk.Header().version < hmf::kInclusiveEndVersion)
        end -= 1;
    multiFile_ = (head.flags & hmf::kFlagMultiFile) ? 1 : 0;

    Clear();
    load.headStart = std::min(start, end);
    load.sizedFromRecords = walk.SizedFromRecords();
    sampleTimes_.emplace();
    if (load.sizedFromRecords)
        return true;

    entries_.SetCount(static_cast<int>(walk.RangeSamples()));
    FillSampleTimes(load.headStart);
    if (!multiFile_)
        return true;
    if (filePath_.size() < hmf::kFrameSuffixLength)
        return Fail(ReadFault::BadFramePath);
    for (int i = 0; i < EntryCount(); ++i) {
        CacheEntry& e = entries_[i];
        e.deferred = 1;
        e.valid = 1;
        e.time = Wrap32((std::int64_t{TIME_TICKSPERSEC} * i) / (std::int64_t{fps_} * steps_));
    }
    return true;
}

void CacheHolder::FillSampleTimes(std::int64_t start) {
    std::vector<TimeValue>& times = *sampleTimes_;
    const int count = EntryCount();
    times.resize(static_cast<size_t>(count));
    float sub = static_cast<float>(ticksPerFrame_) / static_cast<float>(steps_);
    for (std::int32_t i = 0; i < count; ++i) {
        std::int64_t base = start + std::int64_t{i / steps_} * ticksPerFrame_;
        int s = i % steps_;
        if (s == 0) {
            times[static_cast<size_t>(i)] = Wrap32(base);
        } else {
            float v = std::ceil(static_cast<float>(s) * sub) + static_cast<float>(base);
            times[static_cast<size_t>(i)] = Wrap32(static_cast<std::int64_t>(v));
        }
    }
}

// Room in whole hundreds, and twice what the table had: a table grown record by record would
// otherwise be moved once every hundred records.
bool CacheHolder::GrowFor(std::int32_t index) {
    const int newCount = index + 1;
    if (newCount > entries_.Capacity()) {
        const std::int64_t room =
            std::max<std::int64_t>(newCount, std::int64_t{entries_.Capacity()} * 2);
        entries_.Resize(
            static_cast<int>(std::min<std::int64_t>((room + 99) / 100 * 100, INT32_MAX)));
    }
    entries_.SetCount(newCount);
    return true;
}

// Stores the record the walker stands on into the entry it names. Without `defer`, or for a
// version whose arrays are read at load time, the block is read too. Sharing indices are
// checked once every record is known (ResolveSharing), since a sample may share from a later
// one; a frame file, read long after the load, may only name samples of the table.
bool CacheHolder::StoreRecord(hmf::ChunkWalker& walk, bool defer) {
    const hmf::SampleRecord& r = walk.Record();
    const int version = walk.Header().version;
    const bool frameFile = frameLast_ >= 0;
    if (frameFile) {
        if (r.index < frameFirst_ || r.index > frameLast_)
            return Fail(ReadFault::RecordOutsideFrame);
        if (r.faceIndex >= EntryCount() || r.vertIndex >= EntryCount() ||
            r.tvertIndex >= EntryCount())
            return Fail(ReadFault::SharesMissingSample);
    } else if (r.index >= EntryCount()) {
        GrowFor(r.index);
    }

    // Decode into a fresh entry first, so a failed read leaves the table as it was.
    CacheEntry read;
    read.recordOffset = walk.RecordOffset();
    read.time = Wrap32(std::int64_t{TIME_TICKSPERSEC / (fps_ * steps_)} * r.index);
    read.numVerts = r.numVerts;
    read.numFaces = r.numFaces;
    read.numTVerts = r.numTVerts;
    read.faceIndex = r.faceIndex;
    read.vertIndex = r.vertIndex;
    read.tvertIndex = r.tvertIndex;
    read.bounds = Box3(Point3(r.boundsMin[0], r.boundsMin[1], r.boundsMin[2]),
                       Point3(r.boundsMax[0], r.boundsMax[1], r.boundsMax[2]));
    read.memSize = walk.BlockLength();

    const bool deferRead = defer && version != hmf::kEagerArraysVersion;
    if (!deferRead) {
        if (!ReadFrameArrays(&walk.Source(), read))
            return false;
        // Version 4 boxes hold the sample's own vertices; a box taken from the sample whose
        // vertices it shares is copied once that sample is known.
        if (version == hmf::kEagerArraysVersion) {
            if (read.vertIndex == hmf::kOwnArray)
                read.bounds.IncludePoints(read.Verts(), static_cast<int>(read.numVerts));
            else if (frameFile)
                read.bounds = entries_[read.vertIndex].bounds;
        }
    }

    CacheEntry& e = entries_[r.index];
    const std::int32_t wasDeferred = e.deferred;
    ReleaseEntry(e);
    read.renderLoaded = e.renderLoaded;
    read.renderPass = e.renderPass;
    e = std::move(read);
    e.valid = 1;
    if (deferRead)
        e.deferred = e.memSize != 0 ? 1 : wasDeferred;
    else
        MarkHeld(r.index, e);
    return true;
}

int CacheHolder::ReadFrameArrays(ByteSource* file, CacheEntry& entry) {
    if (entry.memSize == 0)
        return 1;
    if (entry.memSize != hmf::LayoutLength(entry.faceIndex, entry.vertIndex, entry.tvertIndex,
                                           entry.numFaces, entry.numVerts, entry.numTVerts))
        return Fail(ReadFault::BlockLayout);
    // Never allocate for bytes the file does not have.
    if (file->Remaining() < entry.memSize)
        return Fail(ReadFault::ShortBlock);
    LargeBlock block = TakeBlock(entry.memSize);
    if (!block) {
        observer_->Warn(L"Quillstream - ReadFrameArrays: Out of Memory!\n");
        return 0;
    }
    if (!file->Read(block.get(), entry.memSize)) {
        KeepSpare(std::move(block), entry.memSize);
        return Fail(ReadFault::ShortBlock);
    }
    return HoldBlock(entry, std::move(block), entry.memSize, 0) ? 1 : 0;
}

// Gives `entry` the arrays in `block` (of `size` bytes), which start `arraysAt` bytes into it:
// the arrays are the block's bytes in place (see Format.h on the record arrays).
bool CacheHolder::HoldBlock(CacheEntry& entry, LargeBlock block, std::uint64_t size,
                            std::uint64_t arraysAt) {
    std::unique_ptr<HeldArrays> held(new (std::nothrow) HeldArrays);
    if (!held) {
        KeepSpare(std::move(block), size);
        observer_->Warn(L"Quillstream - ReadFrameArrays: Out of Memory!\n");
        return false;
    }
    PointArrays(entry, block.get() + arraysAt, *held);
    held->block = std::move(block);
    held->blockSize = size;
    entry.held = std::move(held);
    return true;
}

// Once every record of a single file is known: the sharing rules, then the version 4 boxes
// that come from the sample whose vertices are shared. A multi-file set's samples arrive frame
// by frame, long after the load; whoever builds from a sample checks its counts against the
// arrays it borrows.
ReadFault CacheHolder::ResolveSharing(int version) {
    if (multiFile_)
        return ReadFault::None;
    const int count = EntryCount();
    auto find = [&](std::int32_t i) -> const CacheEntry* {
        return i >= 0 && i < count && entries_[i].valid ? &entries_[i] : nullptr;
    };
    for (int i = 0; i < count; ++i) {
        if (!entries_[i].valid)
            continue;
        if (const hmf::SharingFinding f = hmf::CheckSharing(i, entries_[i], find);
            f.fault != ReadFault::None)
            return f.fault;
    }
    if (version == hmf::kEagerArraysVersion) {
        for (CacheEntry& e : entries_)
            if (e.valid && e.vertIndex != hmf::kOwnArray)
                e.bounds = entries_[e.vertIndex].bounds;
    }
    return ReadFault::None;
}

// --- on demand ---

CacheEntry* CacheHolder::GetEntry(int index) {
    if (index < 0 || index >= EntryCount())
        return nullptr;
    CacheEntry& e = entries_[index];
    if (!e.deferred)
        return &e;
    if (!multiFile_ && e.memSize == 0)
        return &e;

    lastFault_ = ReadFault::None;
    if (multiFile_) {
        if (!ReadFrameFile(index))
            return nullptr;
        // The frame file may not have held this sample after all.
        return entries_[index].deferred ? nullptr : &entries_[index];
    }

    if (!OpenSingleFile())
        return nullptr;
    if (!ReadSingleFileSample(e)) {
        // Reopen on the next request: the file may be back in its place by then.
        CloseReadHandle();
        return nullptr;
    }
    MarkHeld(index, e);
    ReadAheadFrom(index);
    return &e;
}

// A handle opened again must read the file that was loaded: a name that now holds another
// file (replaced, rewritten) is not read from.
bool CacheHolder::OpenSingleFile() {
    if (readHandle_)
        return true;
    readHandle_ = OpenOrResolve(filePath_);
    return readHandle_ && FileStillLoaded();
}

// Whether the file the read handle reads is still the one the load read: the same file, its
// size and time of writing unchanged (a file kept from a load that failed part way may have
// grown since: it is still being written). Compared after a sample's read too, which is then
// discarded: the format holds no checksum, and a file cut or rewritten in place while its
// handle is kept would otherwise give a mesh part one version and part another. Reported on
// one line and the handle closed; Reload reads the file as it is now.
bool CacheHolder::FileStillLoaded() {
    FileIdentity now;
    if (!loadedFile_ || !readHandle_ || !readHandle_->Identify(now))
        return true;
    const FileIdentity& seen = *loadedFile_;
    const bool same =
        keptPart_ ? now.volume == seen.volume && now.file == seen.file && now.size >= seen.size
                  : now == seen;
    if (same)
        return true;
    observer_->Warn(FormatText(
        L"Quillstream: %s has changed since it was loaded; Reload reads it again.\n", filePath_));
    CloseReadHandle();
    return Fail(ReadFault::FileChanged);
}

// A file at its stored path, or where the host's asset folders find it now (a scene whose
// caches moved plays them from there: single files and every frame file of a set alike).
std::unique_ptr<ByteSource> CacheHolder::OpenOrResolve(const std::wstring& path) {
    if (std::unique_ptr<ByteSource> file = openFile_(path))
        return file;
    const std::wstring moved =
        IFileResolutionManager::GetInstance()->GetFullFilePath(path, kAssetTypeOther);
    return moved.empty() ? nullptr : openFile_(moved);
}

// The sample's record and its block in one call, into one block that keeps the record ahead of
// the arrays; the arrays are the entry's once the record still says what the load read there.
// A file that no longer holds the whole sample is read as before, record first, to say how it
// changed.
bool CacheHolder::ReadSingleFileSample(CacheEntry& e) {
    if (e.memSize != hmf::LayoutLength(e.faceIndex, e.vertIndex, e.tvertIndex, e.numFaces,
                                       e.numVerts, e.numTVerts))
        return Fail(ReadFault::BlockLayout);
    const std::uint64_t total = hmf::kRecordSize + e.memSize;
    if (!readHandle_->SeekTo(e.recordOffset) || readHandle_->Remaining() < total) {
        if (!FileStillLoaded())
            return false;
        return SeekToCheckedBlock(e) && ReadFrameArrays(readHandle_.get(), e) != 0;
    }
    LargeBlock block = TakeBlock(total);
    if (!block) {
        observer_->Warn(L"Quillstream - ReadFrameArrays: Out of Memory!\n");
        return false;
    }
    const bool read = readHandle_->Read(block.get(), total);
    if (!FileStillLoaded()) {
        KeepSpare(std::move(block), total);
        return false;
    }
    if (!read) {
        KeepSpare(std::move(block), total);
        return FailShortSample(e);
    }
    if (!RecordStillSays(e, block.get())) {
        KeepSpare(std::move(block), total);
        ReportChangedFile();
        return Fail(ReadFault::BlockLayout);
    }
    return HoldBlock(e, std::move(block), total, hmf::kRecordSize);
}

// A read of a sample that came short: the file was cut since it was opened. Cut inside the
// record, it has changed as any changed file; inside the block, the read failed.
bool CacheHolder::FailShortSample(const CacheEntry& e) {
    if (readHandle_->SizeNow() < e.recordOffset + static_cast<std::int64_t>(hmf::kRecordSize)) {
        ReportChangedFile();
        return Fail(ReadFault::ShortRecord);
    }
    return Fail(ReadFault::ShortBlock);
}

// Leaves the read handle at the entry's block once the record before it still says what the
// load read there and the file still holds the whole block.
bool CacheHolder::SeekToCheckedBlock(const CacheEntry& e) {
    unsigned char bytes[hmf::kRecordSize];
    if (!readHandle_->SeekTo(e.recordOffset) || !readHandle_->Read(bytes, sizeof bytes)) {
        ReportChangedFile();
        return Fail(ReadFault::ShortRecord);
    }
    const bool same = RecordStillSays(e, bytes);
    if (!same || readHandle_->Remaining() < e.memSize) {
        ReportChangedFile();
        return Fail(same ? ReadFault::ShortBlock : ReadFault::BlockLayout);
    }
    return true;
}

int CacheHolder::ReadArraysInto(int index, const PlaceArrays& place, CornerLimits& limits) {
    if (index < 0 || index >= EntryCount() || multiFile_)
        return 0;
    const CacheEntry& e = entries_[index];
    if (!e.deferred || e.memSize == 0)
        return 0;
    lastFault_ = ReadFault::None;
    if (e.memSize != hmf::LayoutLength(e.faceIndex, e.vertIndex, e.tvertIndex, e.numFaces,
                                       e.numVerts, e.numTVerts))
        return Fail(ReadFault::BlockLayout);
    if (!OpenSingleFile())
        return 0;
    const std::uint64_t total = hmf::kRecordSize + e.memSize;
    const bool staged = total <= kStagedSampleBytes && readHandle_->SeekTo(e.recordOffset) &&
                        readHandle_->Remaining() >= total;
    if (!(staged ? ReadStaged(e, place, limits) : ReadInPlace(e, place, limits)))
        return 0;
    // Samples read straight into their places need no blocks: released ones kept to read
    // into (the sample that held the topology, say) would only add to the peak.
    spares_.clear();
    // A sample was loaded for this rendered frame: the samples held for earlier frames go
    // after it, as they do after any frame that loads one.
    if (renderTracking_)
        renderLoaded_ = 1;
    ReadAheadFrom(index);
    return 1;
}

// The places are overwritten only when the whole block is there: a read that fails half way
// would leave them holding no sample's data.
bool CacheHolder::ReadInPlace(const CacheEntry& e, const PlaceArrays& place, CornerLimits& limits) {
    if (!FileStillLoaded() || !SeekToCheckedBlock(e)) {
        CloseReadHandle();
        return false;
    }
    if (readHandle_->SizeNow() < readHandle_->Position() + static_cast<std::int64_t>(e.memSize)) {
        CloseReadHandle();
        return Fail(ReadFault::ShortBlock);
    }
    ArrayTargets into;
    if (!place(e, into))
        return false;
    const bool read = ReadOwnArrays(*readHandle_, e, into, limits);
    if (!FileStillLoaded())
        return false;
    if (!read) {
        CloseReadHandle();
        return Fail(ReadFault::ShortBlock);
    }
    return true;
}

// A small sample with its record into the staging buffer (the read handle stands at the record),
// checked there, then copied to its places.
bool CacheHolder::ReadStaged(const CacheEntry& e, const PlaceArrays& place, CornerLimits& limits) {
    const std::uint64_t total = hmf::kRecordSize + e.memSize;
    std::vector<unsigned char>& staging = StagingBuffer();
    staging.resize(static_cast<size_t>(total));
    const bool read = readHandle_->Read(staging.data(), total);
    if (!FileStillLoaded())
        return false;
    if (!read) {
        FailShortSample(e);
        CloseReadHandle();
        return false;
    }
    if (!RecordStillSays(e, staging.data())) {
        ReportChangedFile();
        CloseReadHandle();
        return Fail(ReadFault::BlockLayout);
    }
    ArrayTargets into;
    if (!place(e, into))
        return false;
    MemorySource block(std::span<const unsigned char>(staging).subspan(hmf::kRecordSize));
    return ReadOwnArrays(block, e, into, limits) || Fail(ReadFault::ShortBlock);
}

// --- read-ahead ---

// Playback reads the samples of a single file one after another, forward or backward: once two
// reads in a row were a sample apart, the system is asked to start reading the next samples'
// records and blocks now (advice only: the library starts no threads), so that they are in the
// file cache when they are asked for, from a cold disk too. Scrubbing at random asks nothing.
void CacheHolder::ReadAheadFrom(int index) {
    std::erase_if(readAhead_, [index](const ReadAheadRange& r) { return r.index == index; });
    const int step = index - lastRead_;
    const bool followsRead = lastRead_ >= 0 && (step == 1 || step == -1);
    lastRead_ = index;
    if (!followsRead || !readHandle_)
        return;
    for (int k = 1; k <= kReadAheadSamples; ++k) {
        const int next = index + k * step;
        if (next < 0 || next >= EntryCount())
            break;
        const CacheEntry& e = entries_[next];
        const bool asked = std::any_of(readAhead_.begin(), readAhead_.end(),
                                       [next](const ReadAheadRange& r) { return r.index == next; });
        if (asked || !e.valid || !e.deferred || e.memSize == 0)
            continue;
        if (step == 1 && hmf::kRecordSize + e.memSize <= kSystemReadAheadBytes)
            continue;
        // Playback went elsewhere: the oldest request is forgotten, not withdrawn. Its pages are
        // the system's cache like any file's, reclaimed first when memory runs short; dropping
        // them would also evict what a warm file held before we asked, and scrubbing back to
        // those samples would then read them from the disk again.
        if (readAhead_.size() == static_cast<size_t>(kReadAheadSamples))
            readAhead_.erase(readAhead_.begin());
        const ReadAheadRange range{next, e.recordOffset, hmf::kRecordSize + e.memSize};
        readHandle_->ReadAhead(range.offset, range.bytes);
        readAhead_.push_back(range);
    }
}

// Withdraws the request for sample `index`, if there is one, giving the system's memory for
// its bytes back (through a handle of its own when the cache keeps none open).
void CacheHolder::DropReadAhead(int index) {
    auto it = std::find_if(readAhead_.begin(), readAhead_.end(),
                           [index](const ReadAheadRange& r) { return r.index == index; });
    if (it == readAhead_.end())
        return;
    const ReadAheadRange range = *it;
    readAhead_.erase(it);
    std::unique_ptr<ByteSource> own = readHandle_ ? nullptr : openFile_(filePath_);
    if (ByteSource* file = readHandle_ ? readHandle_.get() : own.get())
        file->DropReadAhead(range.offset, range.bytes);
}

void CacheHolder::DropAllReadAhead() {
    while (!readAhead_.empty())
        DropReadAhead(readAhead_.front().index);
}

std::uint64_t CacheHolder::ReadAheadBytes() const {
    std::uint64_t sum = 0;
    for (const ReadAheadRange& r : readAhead_)
        sum += r.bytes;
    return sum;
}

void CacheHolder::ReportChangedFile() {
    observer_->LogError(L"Quillstream - Mesh File Error",
                        FormatText(L"Defered File: %s has changed, cache corrupt.\n", filePath_));
}

bool CacheHolder::ReadFrameFile(int index) {
    CloseReadHandle();
    const std::wstring framePath = FramePath(index);
    readHandle_ = OpenOrResolve(framePath);
    if (!readHandle_) {
        observer_->Warn(
            FormatText(L"Quillstream: Can't retrieve frame %d (%s)\n", index, framePath));
        return Fail(ReadFault::MissingFrameFile);
    }
    auto fail = [&](const wchar_t* reason, ReadFault fault) {
        if (reason)
            observer_->Warn(reason);
        observer_->Warn(FormatText(L"Quillstream. File Read Error: %s\n", framePath));
        return Fail(fault);
    };

    hmf::ChunkWalker walk(*readHandle_);
    const ReadFault headerFault = walk.ReadHeader();
    if (headerFault == ReadFault::IncompatibleVersion)
        return fail(L"Quillstream. Quillstream HMF Read Error - Incompatible file version\n",
                    headerFault);
    if (headerFault == ReadFault::ShortHeader || headerFault == ReadFault::NotACacheFile)
        return fail(nullptr, headerFault);
    if (headerFault != ReadFault::None || walk.Next() != hmf::ChunkWalker::Chunk::Head) {
        const ReadFault f = headerFault != ReadFault::None ? headerFault : walk.Fault();
        return fail(L"Quillstream. Quillstream HMF Read Error - File Corrupt\n",
                    f != ReadFault::None ? f : ReadFault::FrameFileShort);
    }
    return ReadFrameRecords(walk, index);
}

// The `steps` records of the frame that holds sample `index`.
bool CacheHolder::ReadFrameRecords(hmf::ChunkWalker& walk, int index) {
    frameFirst_ = index / steps_ * steps_;
    frameLast_ = std::min(frameFirst_ + steps_ - 1, EntryCount() - 1);
    bool ok = true;
    for (int s = 0; s < steps_ && ok; ++s) {
        const hmf::ChunkWalker::Chunk chunk = walk.Next();
        if (chunk != hmf::ChunkWalker::Chunk::Record)
            ok = Fail(chunk == hmf::ChunkWalker::Chunk::Fault ? walk.Fault()
                                                              : ReadFault::FrameFileShort);
        else
            ok = StoreRecord(walk, false);
    }
    frameFirst_ = 0;
    frameLast_ = -1;
    return ok;
}

void CacheHolder::MarkHeld(int index, CacheEntry& entry) {
    entry.deferred = 0;
    if (renderTracking_) {
        renderLoaded_ = 1;
        if (!entry.renderLoaded)
            renderHeld_.push_back(index);
        entry.renderLoaded = 1;
        entry.renderPass = renderPass_;
    }
    loadedMemory_ += entry.memSize;
}

std::uint64_t CacheHolder::SpareMemory() const {
    std::uint64_t sum = 0;
    for (const SpareBlock& s : spares_)
        sum += s.size;
    return sum;
}

LargeBlock CacheHolder::TakeBlock(std::uint64_t size) {
    for (SpareBlock& s : spares_) {
        if (s.size == size) {
            LargeBlock block = std::move(s.bytes);
            std::swap(s, spares_.back());
            spares_.pop_back();
            return block;
        }
    }
    // Spares of another size are of samples no longer played: they go before anything new
    // is allocated.
    spares_.clear();
    return AllocateBlock(size);
}

// Only spares of the newest size are kept: the size the playback reads now. (The sample that
// holds the topology, read once at the start, is not kept once the samples after it are.)
void CacheHolder::KeepSpare(LargeBlock block, std::uint64_t size) {
    if (!block || kSpareBlocks == 0)
        return;
    std::erase_if(spares_, [size](const SpareBlock& s) { return s.size != size; });
    if (spares_.size() == kSpareBlocks)
        spares_.erase(spares_.begin());
    spares_.push_back({size, std::move(block)});
}

int CacheHolder::ReleaseEntry(CacheEntry& entry) {
    if (!readAhead_.empty() && EntryCount() > 0) {
        const std::ptrdiff_t index = &entry - &entries_[0];
        if (index >= 0 && index < EntryCount())
            DropReadAhead(static_cast<int>(index));
    }
    std::int32_t wasDeferred = entry.deferred;
    entry.deferred = 1;
    if (entry.memSize == 0)
        return 0;
    if (entry.held)
        KeepSpare(std::move(entry.held->block), entry.held->blockSize);
    entry.FreeArrays();
    if (wasDeferred)
        return 0;
    loadedMemory_ -= entry.memSize;
    return 1;
}

// --- rendering ---

void CacheHolder::OnPreRender() {
    renderTracking_ = 1;
    renderPass_ = 0;
}

void CacheHolder::OnPostRenderFrame() {
    if (!renderLoaded_)
        return;
    ReleaseRenderLoaded(true);
    renderLoaded_ = 0;
    renderPass_ = (renderPass_ + 1) % CacheEntry::kRenderPasses;
}

void CacheHolder::OnPostRender() {
    renderTracking_ = 0;
    // Every sample decoded during the render goes, including those of the last frame, whose
    // rendered-frame notification already cleared the cache's flag.
    ReleaseRenderLoaded(false);
    renderLoaded_ = 0;
}

void CacheHolder::ReleaseRenderLoaded(bool onlyEarlierPasses) {
    std::erase_if(renderHeld_, [&](std::int32_t i) {
        if (i >= EntryCount() || !entries_[i].renderLoaded)
            return true;
        CacheEntry& e = entries_[i];
        if (onlyEarlierPasses && e.renderPass == renderPass_)
            return false;
        ReleaseEntry(e);
        e.renderLoaded = 0;
        return true;
    });
}
