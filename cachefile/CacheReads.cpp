// Reading the samples' arrays on demand: a single file's sample with its record in one call,
// checked against what the load read there; a sample straight into a mesh's arrays; a frame
// file of a multi-file set. And asking the system to read ahead of playback.
#include "CacheHolder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>

#include "BlockAllocation.h"
#include "ByteSource.h"
#include "ReadObserver.h"
#include "host/FileResolution.h"
#include "host/FormatText.h"

using hmf::ReadFault;

namespace {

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
    AskBeforeReading(index);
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
    AskBeforeReading(index);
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

// --- read-ahead ---

// Playback reads the samples of a single file one after another, forward or backward: once two
// reads in a row were a sample apart, the system is asked to start reading the next samples'
// records and blocks now (advice only: the library starts no threads), so that they are in the
// file cache when they are asked for, from a cold disk or a network share too (not while the
// file's reads come from the system's cache: asking would cost calls and read nothing). The
// nearer sample comes first and the requests stay within the budget: the last one asked for may
// be asked for in part, and the rest of it once the samples before it were read. Scrubbing at
// random asks nothing.
void CacheHolder::ReadAheadFrom(int index) {
    std::erase_if(readAhead_, [index](const ReadAheadRange& r) { return r.index == index; });
    const int step = index - lastRead_;
    const bool followsRead = lastRead_ >= 0 && (step == 1 || step == -1);
    lastRead_ = index;
    const std::uint64_t budget = ReadAheadBudget();
    if (!followsRead || !readHandle_ || budget == 0 || !readHandle_->ReadAheadPays())
        return;
    // Bytes asked for the samples from the one after `index` up to `next`, in playback's
    // direction.
    auto askedUpTo = [&](int next) {
        std::uint64_t sum = 0;
        for (const ReadAheadRange& r : readAhead_)
            if ((r.index - index) * step > 0 && (next - r.index) * step >= 0)
                sum += r.bytes;
        return sum;
    };
    for (int k = 1; k <= kReadAheadSamples; ++k) {
        const int next = index + k * step;
        if (next < 0 || next >= EntryCount())
            break;
        const CacheEntry& e = entries_[next];
        if (!e.valid || !e.deferred || e.memSize == 0)
            continue;
        const std::uint64_t sampleBytes = hmf::kRecordSize + e.memSize;
        if (step == 1 && sampleBytes <= kSystemReadAheadBytes)
            continue;
        const std::uint64_t nearer = askedUpTo(next - step);
        if (nearer >= budget)
            break;
        auto it = std::find_if(readAhead_.begin(), readAhead_.end(),
                               [next](const ReadAheadRange& r) { return r.index == next; });
        const std::uint64_t had = it != readAhead_.end() ? it->bytes : 0;
        const std::uint64_t want = std::min(sampleBytes, budget - nearer);
        if (want <= had)
            continue;
        // Playback went elsewhere: the oldest requests are forgotten, not withdrawn, until the
        // new one fits. Their pages are the system's cache like any file's, reclaimed first when
        // memory runs short; dropping them would also evict what a warm file held before we
        // asked, and scrubbing back to those samples would then read them from the disk again.
        for (auto old = readAhead_.begin(); old != readAhead_.end();) {
            const bool full =
                (had == 0 && readAhead_.size() >= static_cast<size_t>(kReadAheadSamples)) ||
                ReadAheadBytes() - had + want > budget;
            if (!full)
                break;
            const bool near = (old->index - index) * step > 0 && (next - old->index) * step >= 0;
            old = near ? old + 1 : readAhead_.erase(old);
        }
        it = std::find_if(readAhead_.begin(), readAhead_.end(),
                          [next](const ReadAheadRange& r) { return r.index == next; });
        readHandle_->ReadAhead(e.recordOffset + static_cast<std::int64_t>(had), want - had);
        if (it != readAhead_.end())
            it->bytes = want;
        else
            readAhead_.push_back({next, e.recordOffset, want});
    }
}

// A sample about to be read that was not asked for ahead, or only in part (the first frame, a
// jump, scrubbing at random): the rest of it is asked for now, in the pieces the system reads
// side by side, so that its read from a network share waits for about one round trip rather
// than one for each read-ahead window of the mount in turn. A sample within one window is read
// in one request anyway. Not a request kept: the read that follows settles it.
void CacheHolder::AskBeforeReading(int index) {
    const CacheEntry& e = entries_[index];
    const std::uint64_t total = hmf::kRecordSize + e.memSize;
    if (total <= kSystemReadAheadBytes || ReadAheadBudget() == 0 || !readHandle_->ReadAheadPays())
        return;
    auto it = std::find_if(readAhead_.begin(), readAhead_.end(),
                           [index](const ReadAheadRange& r) { return r.index == index; });
    const std::uint64_t had = it != readAhead_.end() ? it->bytes : 0;
    if (had < total)
        readHandle_->ReadAhead(e.recordOffset + static_cast<std::int64_t>(had), total - had);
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

namespace {

// The budget the environment sets; the default where it sets none or names no number.
std::uint64_t BudgetFromEnvironment() {
    const char* text = std::getenv("QUILLSTREAM_READAHEAD_MB");
    if (!text || !*text)
        return CacheHolder::kDefaultReadAheadBudget;
    char* end = nullptr;
    errno = 0;
    const unsigned long long mb = std::strtoull(text, &end, 10);
    if (*end != '\0' || errno != 0 || text[0] == '-' || mb > (std::uint64_t{1} << 20))
        return CacheHolder::kDefaultReadAheadBudget;
    return static_cast<std::uint64_t>(mb) << 20;
}

std::atomic<std::uint64_t>& Budget() {
    static std::atomic<std::uint64_t> budget{BudgetFromEnvironment()};
    return budget;
}

}  // namespace

std::uint64_t CacheHolder::ReadAheadBudget() {
    return Budget().load(std::memory_order_relaxed);
}

void CacheHolder::SetReadAheadBudget(std::uint64_t bytes) {
    Budget().store(bytes, std::memory_order_relaxed);
}

std::uint64_t CacheHolder::ReadAheadBytes() const {
    std::uint64_t sum = 0;
    for (const ReadAheadRange& r : readAhead_)
        sum += r.bytes;
    return sum;
}
