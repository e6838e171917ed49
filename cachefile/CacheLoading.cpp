// Loading a cache file's records into the entry table: the header, the HEAD chunk's range and
// rate, every sample record, and the sharing among the samples once all are known.
#include "CacheHolder.h"

#include <algorithm>
#include <cmath>

#include "ByteSource.h"
#include "ReadObserver.h"
#include "host/FormatText.h"

using hmf::ReadFault;

namespace {

std::int32_t Wrap32(std::int64_t v) {
    return static_cast<std::int32_t>(v);
}

int ClampInt(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// The load reports its progress in tenths: 0% to 90%.
constexpr int kLastProgressTenth = 9;

}  // namespace

struct CacheHolder::LoadState {
    bool maintainFrameRate = true;
    bool sizedFromRecords = false;
    std::int64_t headStart = 0;
    int framChunks = 0;
};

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

// Room for the records the rest of the file holds at the rate of those read so far (the table
// of a file whose HEAD never said its end is otherwise moved, and fresh memory faulted in for it,
// once for every doubling), and at least twice what the table had, in whole hundreds. Never
// more than one record's bytes for every byte left in the file: a few large records first do
// not reserve room for many.
bool CacheHolder::GrowFor(std::int32_t index, std::int64_t recordOffset, std::int64_t fileSize) {
    const int newCount = index + 1;
    if (newCount > entries_.Capacity()) {
        std::int64_t room = std::max<std::int64_t>(newCount, std::int64_t{entries_.Capacity()} * 2);
        if (entries_.Capacity() > 0 && recordOffset > 0 && fileSize > recordOffset) {
            const double rate = static_cast<double>(newCount) / static_cast<double>(recordOffset);
            const auto atRate =
                static_cast<std::int64_t>(rate * static_cast<double>(fileSize) * 1.05);
            const std::int64_t most =
                newCount + (fileSize - recordOffset) / static_cast<std::int64_t>(hmf::kRecordSize);
            room = std::max(room, std::min(atRate, most));
        }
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
        GrowFor(r.index, walk.RecordOffset(), walk.Source().Size());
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
