// One cache file in memory: the entry table of its samples, read from the file's records at
// load time, with each sample's arrays read from disk when first asked for and released again
// on request or after rendered frames. One holder serves every object playing the same file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CacheEntry.h"
#include "Format.h"
#include "host/Tab.h"
#include "host/Time.h"

class ByteSource;
class CacheLink;
struct NotifyInfo;

class CacheHolder {
public:
    CacheHolder();
    ~CacheHolder();
    CacheHolder(const CacheHolder&) = delete;
    CacheHolder& operator=(const CacheHolder&) = delete;

    // Reads the header and every sample record of `file` (positioned at its start; not kept),
    // leaving array data on disk from version 5 on. `info` (may be null) receives the file's
    // information block. 0 on failure; non-zero when the file was read to its end or the user
    // cancelled with ESC.
    int LoadFile(ByteSource* file, hmf::InfoBlock* info, const std::wstring& path,
                 int maintainFrameRate);

    // The entry at `index` without reading anything; outside the table: TabIndexError.
    CacheEntry& EntryAt(int index) { return entries[index]; }

    // The entry with its arrays in memory, read from disk when needed; null when `index` is
    // outside the table or the read fails (a later call tries again).
    CacheEntry* GetEntry(int index);
    // Frees the entry's arrays and marks it on disk. 1 when it held them before.
    // Callers subtract memSize from loadedMemory on 1.
    int ReleaseEntry(CacheEntry& entry);

    // Frees every entry's arrays, empties the table and the sample times, closes the read
    // handle, zeroes the memory totals. Path, rate, steps, multi-file flag and info stay.
    void Clear();
    void CloseReadHandle();

    // Instances: the objects that use this cache, in order.
    int IncrementInstances(CacheLink* link);
    int DecrementInstances(CacheLink* link);
    int InstanceCount() const { return instances.Count(); }

    // Render hooks (notification codes 20, 21, 23).
    void OnPreRender();
    void OnPostRender();
    void OnPostRenderFrame();

    // Reading a record and a block; also used for the frame files of a multi-file set.
    int ReadSampleRecord(ByteSource* file, int defer, int version);
    int ReadFrameArrays(ByteSource* file, CacheEntry& entry);

    bool HasSampleRange() const { return sampleTimes.has_value(); }

    Tab<CacheEntry> entries;
    std::optional<std::vector<TimeValue>> sampleTimes;
    std::int32_t steps = 1;
    std::int32_t entryCount = 0;
    std::int32_t fps = 30;
    std::int32_t ticksPerFrame = 160;
    std::int32_t multiFile = 0;
    std::wstring statsText;
    std::wstring filePath;
    hmf::InfoBlock fileInfo{};
    Tab<CacheLink*> instances;
    std::unique_ptr<ByteSource> readHandle;
    std::uint32_t renderPass = 0;
    std::uint32_t renderTracking = 0;
    std::uint32_t renderLoaded = 0;
    std::int32_t renderMaxIndex = -1;
    std::uint64_t totalMemory = 0;
    std::uint64_t loadedMemory = 0;

private:
    struct LoadState;
    enum class RecordScope { Load, FrameFile };

    bool ApplyHead(const hmf::HeadBody& head, LoadState& load, std::uint64_t remaining);
    void FillSampleTimes(std::int64_t start);
    bool ReadSingleFileSample(CacheEntry& entry);
    void ReportChangedFile();
    int ReadRecord(ByteSource* file, int defer, int version, RecordScope scope, LoadState* load);
    bool ReadFrameFile(int index);
    bool ValidateSharing();
    void MarkHeld(int index, CacheEntry& entry);
    void ReleaseRenderLoaded(bool onlyEarlierPasses);

    static void RenderNotify(void* param, NotifyInfo* info);

    // While a frame file is read: the entries its records may fill.
    int frameFirst_ = 0;
    int frameLast_ = -1;
    std::int64_t headStart_ = 0;
};
