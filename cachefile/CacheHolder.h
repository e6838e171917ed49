// One cache file in memory: the entry table of its samples, read from the file's records at
// load time, with each sample's arrays read from disk when first asked for and released again
// on request or after rendered frames. One holder serves every object playing the same file;
// the registry knows which objects those are, and tells it of renders.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CacheEntry.h"
#include "ChunkWalker.h"
#include "Format.h"
#include "host/BinaryFile.h"
#include "host/Tab.h"
#include "host/Time.h"

class ByteSource;
class ReadObserver;

// What a load asks of the file: the name the cache takes, and whether the file's frame rate is
// kept (the samples fall at the file's frames) or the scene's is taken for it.
struct LoadRequest {
    std::wstring path;
    bool maintainFrameRate = true;
};

class CacheHolder {
public:
    // How the holder opens a cache or frame file by path for its on-demand reads; null when it
    // cannot. Files on disk by default; tests and the fuzzer hand it bytes they hold.
    using FileOpener = std::function<std::unique_ptr<ByteSource>(const std::wstring& path)>;

    CacheHolder();
    ~CacheHolder();
    CacheHolder(const CacheHolder&) = delete;
    CacheHolder& operator=(const CacheHolder&) = delete;

    // Reads the header and every sample record of `file` (positioned at its start; not kept),
    // leaving array data on disk from version 5 on. Progress, ESC and what goes wrong are
    // reported to `observer`, which also hears of the cache's later on-demand reads and must
    // outlive the cache or its next load. 0 on failure (LastFault() says why), the cache then
    // holding what it held before, under its old name; non-zero when the file was read to its
    // end or the user cancelled with ESC (FileInfo() then holds the file's information
    // block). Without a file the cache only takes the name. A cache that held no samples keeps
    // what a failed load of a single file read before its fault (a file still being written):
    // its samples, information block and name (LoadKeptPart() then says so); the load still
    // fails.
    int LoadFile(ByteSource* file, const LoadRequest& request, ReadObserver& observer);
    // Why the last load or on-demand read failed; None after a success.
    hmf::ReadFault LastFault() const { return lastFault_; }
    // The last load failed and the cache kept the samples it read before the fault.
    bool LoadKeptPart() const { return keptPart_; }

    int EntryCount() const { return entries_.Count(); }
    // The entry at `index` without reading anything; outside the table: TabIndexError.
    CacheEntry& EntryAt(int index) { return entries_[index]; }
    const CacheEntry& EntryAt(int index) const { return entries_[index]; }

    // The entry with its arrays in memory, read from disk when needed; null when `index` is
    // outside the table or the read fails (a later call tries again).
    CacheEntry* GetEntry(int index);
    // Frees the entry's arrays, marks it on disk and takes its size off the loaded memory.
    // 1 when it held them before.
    int ReleaseEntry(CacheEntry& entry);

    // Frees every entry's arrays, empties the table and the sample times, closes the read
    // handle, zeroes the memory totals. Path, rate, steps, multi-file flag and info stay.
    void Clear();
    void CloseReadHandle();
    bool HasReadHandle() const { return readHandle_ != nullptr; }
    void SetFileOpener(FileOpener opener);

    // A render begins, has finished a frame (not one of the material editor's previews), or
    // ends: the samples read for earlier frames, and at the end all it read, are released.
    void OnPreRender();
    void OnPostRender();
    void OnPostRenderFrame();
    bool RenderTracking() const { return renderTracking_ != 0; }

    // Reads an entry's array block from `file`, which stands at the block.
    int ReadFrameArrays(ByteSource* file, CacheEntry& entry);

    // Where the own arrays of a sample go when they are read straight into their final place
    // (a mesh's arrays) instead of into a block the cache holds: each pointer has room for the
    // whole array of its kind; a null one skips its array.
    struct ArrayTargets {
        MeshFace* faces = nullptr;
        TVFace* tvFaces = nullptr;
        Point3* verts = nullptr;
        Point3* tverts = nullptr;
    };
    // The largest corners of the faces and texture faces read (as CacheEntry's limits).
    struct CornerLimits {
        std::uint64_t faceVertLimit = 0;
        std::uint64_t tvFaceVertLimit = 0;
    };
    // Gives the places for the sample's arrays once its record was checked against the file;
    // false stops the read.
    using PlaceArrays = std::function<bool(const CacheEntry& entry, ArrayTargets& into)>;
    // Reads the own arrays of sample `index` of a single file, which the cache does not hold,
    // into the places `place` gives, without holding them: the entry stays on disk and
    // LoadedMemory does not change. 0 when the sample is held, of a multi-file set, or cannot
    // be read (LastFault() says why; when `place` was called the places hold a partial read).
    int ReadArraysInto(int index, const PlaceArrays& place, CornerLimits& limits);

    bool HasSampleRange() const { return sampleTimes_.has_value(); }
    const std::vector<TimeValue>* SampleTimes() const {
        return sampleTimes_ ? &*sampleTimes_ : nullptr;
    }
    std::int32_t Steps() const { return steps_; }
    std::int32_t Fps() const { return fps_; }
    std::int32_t TicksPerFrame() const { return ticksPerFrame_; }
    bool IsMultiFile() const { return multiFile_ != 0; }
    // The frame file that holds sample `index` of a multi-file set.
    std::wstring FramePath(int index) const;
    const std::wstring& FilePath() const { return filePath_; }
    const hmf::InfoBlock& FileInfo() const { return fileInfo_; }
    // Bytes of the arrays of samples read on demand and still held.
    std::uint64_t LoadedMemory() const { return loadedMemory_; }
    // Bytes of the arrays of all valid samples, as the statistics last counted them.
    std::uint64_t TotalMemory() const { return totalMemory_; }
    void SetTotalMemory(std::uint64_t bytes) { totalMemory_ = bytes; }
    // Bytes of released sample blocks kept to read the next sample into (not part of
    // LoadedMemory): at most kSpareBlocks blocks, returned by Clear and the destructor.
    std::uint64_t SpareMemory() const;
    static constexpr size_t kSpareBlocks = 2;
    // Bytes of the samples the system was asked to read ahead that have not been read since:
    // at most kReadAheadSamples samples and ReadAheadBudget() bytes (the last sample asked for
    // may be asked for in part). Releasing such a sample (a flush) or clearing the cache
    // withdraws the request and gives the system's memory for them back.
    std::uint64_t ReadAheadBytes() const;
    static constexpr int kReadAheadSamples = 2;
    // The most bytes each cache asks the system to read ahead of playback: the environment's
    // QUILLSTREAM_READAHEAD_MB (whole megabytes, 0 for none) when it holds a number, else
    // kDefaultReadAheadBudget. Set for the whole process.
    static std::uint64_t ReadAheadBudget();
    static void SetReadAheadBudget(std::uint64_t bytes);
    static constexpr std::uint64_t kDefaultReadAheadBudget = std::uint64_t{16} << 20;

private:
    struct LoadState;

    int ReadFile(ByteSource& file, const LoadRequest& request);
    bool ReadChunks(hmf::ChunkWalker& walk, LoadState& load, bool& cancelled);
    void TakeLoaded(CacheHolder& read);
    bool ApplyHead(const hmf::ChunkWalker& walk, LoadState& load);
    void FillSampleTimes(std::int64_t start);
    bool StoreRecord(hmf::ChunkWalker& walk, bool defer);
    bool GrowFor(std::int32_t index, std::int64_t recordOffset, std::int64_t fileSize);
    hmf::ReadFault ResolveSharing(int version);
    bool ReadSingleFileSample(CacheEntry& entry);
    bool FailShortSample(const CacheEntry& entry);
    bool HoldBlock(CacheEntry& entry, LargeBlock block, std::uint64_t size, std::uint64_t arraysAt);
    bool ReadInPlace(const CacheEntry& entry, const PlaceArrays& place, CornerLimits& limits);
    bool ReadStaged(const CacheEntry& entry, const PlaceArrays& place, CornerLimits& limits);
    bool SeekToCheckedBlock(const CacheEntry& entry);
    bool KeepReadSoFar();
    bool FileStillLoaded();
    void ReportChangedFile();
    bool OpenSingleFile();
    std::unique_ptr<ByteSource> OpenOrResolve(const std::wstring& path);
    bool ReadFrameFile(int index);
    bool ReadFrameRecords(hmf::ChunkWalker& walk, int index);
    void MarkHeld(int index, CacheEntry& entry);
    void ReadAheadFrom(int index);
    void AskBeforeReading(int index);
    void DropReadAhead(int index);
    void DropAllReadAhead();
    void ReleaseRenderLoaded(bool onlyEarlierPasses);
    LargeBlock TakeBlock(std::uint64_t size);
    void KeepSpare(LargeBlock block, std::uint64_t size);
    bool Fail(hmf::ReadFault fault) {
        lastFault_ = fault;
        return false;
    }

    Tab<CacheEntry> entries_;
    std::optional<std::vector<TimeValue>> sampleTimes_;
    std::int32_t steps_ = 1;
    std::int32_t fps_ = 30;
    std::int32_t ticksPerFrame_ = 160;
    std::int32_t multiFile_ = 0;
    std::wstring filePath_;
    hmf::InfoBlock fileInfo_{};
    std::unique_ptr<ByteSource> readHandle_;
    // The file as the load saw it: every later read checks that the file it reads is still
    // that one (not replaced, cut or rewritten) before its bytes are used.
    std::optional<FileIdentity> loadedFile_;
    bool keptPart_ = false;
    ReadObserver* observer_;
    FileOpener openFile_;
    std::uint32_t renderPass_ = 0;
    std::uint32_t renderTracking_ = 0;
    std::uint32_t renderLoaded_ = 0;
    // The samples read during a render and not released since, to release after their frame
    // without a walk over the whole table.
    std::vector<std::int32_t> renderHeld_;
    std::uint64_t totalMemory_ = 0;
    std::uint64_t loadedMemory_ = 0;
    hmf::ReadFault lastFault_ = hmf::ReadFault::None;
    // Playback reads one sample after another of the same size and releases the earlier ones:
    // reading into a released block spares the system handing out (and the process faulting
    // in) fresh pages for every sample, which costs more than the read itself.
    struct SpareBlock {
        std::uint64_t size = 0;
        LargeBlock bytes;
    };
    std::vector<SpareBlock> spares_;
    // Samples the system was asked to read ahead, not read since, oldest first.
    struct ReadAheadRange {
        int index = 0;
        std::int64_t offset = 0;
        std::uint64_t bytes = 0;
    };
    std::vector<ReadAheadRange> readAhead_;
    // The sample read from the file last, for the direction of playback.
    int lastRead_ = -1;

    // While a frame file is read: the entries its records may fill.
    int frameFirst_ = 0;
    int frameLast_ = -1;
};
