// The statistics text and the listener dumps.
#include "CacheStats.h"

#include "CacheLinkOwner.h"
#include "CacheRegistry.h"
#include "HolderAccess.h"
#include "host/INode.h"
#include "host/Listener.h"

namespace {

// The bytes one element of each array takes. They only weigh each array's share of the cache's
// bytes in the statistics text: 1,000 verts at 12 bytes in a 120,000-byte cache show 10.0%.
constexpr std::uint64_t kVertBytes = 12;
constexpr std::uint64_t kFaceBytes = 20;
constexpr std::uint64_t kTVertBytes = 12;
constexpr std::uint64_t kTVFaceBytes = 12;

// Counted in 64 bits: 2,000 frames of 250,000 vertices wrap a 32-bit count.
struct ArrayCounts {
    std::uint64_t verts = 0;
    std::uint64_t faces = 0;
    std::uint64_t tverts = 0;
    std::uint64_t tvFaces = 0;
    std::uint64_t bytes = 0;
};

// An array is counted only at an entry whose index for it is -1, so an array that several entries
// share adds once. Every valid entry adds its memSize to the bytes, whatever it shares.
ArrayCounts CountArrays(const CacheHolder& cache) {
    ArrayCounts c;
    const int count = holder::EntryCount(cache);
    for (int i = 0; i < count; ++i) {
        const CacheEntry& e = holder::Entry(cache, i);
        if (!e.valid)
            continue;
        if (e.faceIndex == -1)
            c.faces += e.numFaces;
        if (e.vertIndex == -1)
            c.verts += e.numVerts;
        if (e.tvertIndex == -1) {
            c.tverts += e.numTVerts;
            // Texture faces have no count of their own. They take the entry's face count, and only
            // when that entry holds both its own faces and some texture vertices of its own.
            if (e.faceIndex == -1 && e.numTVerts != 0)
                c.tvFaces += e.numFaces;
        }
        c.bytes += e.memSize;
    }
    return c;
}

// Plain text goes through puts, so a percent sign in it is never read as a format.
void Print(const std::wstring& text) {
    the_listener->edit_stream->puts(text);
}

template <class... Args>
void Print(std::wstring_view format, const Args&... args) {
    the_listener->edit_stream->printf(format, args...);
}

}  // namespace

std::wstring BuildStatsText(CacheHolder& cache, int instances) {
    const std::wstring empty = L"Cache Is Empty";
    const int entryCount = holder::EntryCount(cache);
    const int steps = holder::Steps(cache);
    if (entryCount == 0)
        return empty;
    // A multi-file set is described from its entry table alone, and its total memory is left as it
    // is.
    if (holder::IsMultiFile(cache)) {
        return FormatText(
            L" Multifile Cache\n Frames: %d, Steps: %d\n Total Entries: %d\n"
            L" Instances: %d",
            entryCount / steps, steps, entryCount, instances);
    }

    const ArrayCounts c = CountArrays(cache);
    // The total memory is stored before the zero test, so a cache whose valid entries hold no
    // bytes records 0 and still shows the empty text.
    holder::SetTotalMemory(cache, c.bytes);
    if (c.bytes == 0)
        return empty;
    // Each percentage is n × element size × 100 / bytes. For example, 2,000 faces × 20 bytes in a
    // 160,000-byte cache give 25.0%.
    const float factor = 100.0f / static_cast<float>(c.bytes);
    auto percent = [factor](std::uint64_t n, std::uint64_t size) {
        return static_cast<float>(n * size) * factor;
    };
    // The size is divided by 1024 while it reaches 1024, stopping at GB: 3,145,728 bytes give 3072
    // KB, then 3.0 MB. The unit carries the line break before Instances.
    float size = static_cast<float>(c.bytes) / 1024.0f;
    const wchar_t* unit = L"KB\n";
    if (size >= 1024.0f) {
        size /= 1024.0f;
        unit = L"MB\n";
        if (size >= 1024.0f) {
            size /= 1024.0f;
            unit = L"GB\n";
        }
    }
    return FormatText(
        L" Frames: %d, Steps: %d\n FPS: %d, Entries: %d\n Verts: %d (%0.1f%%)\n"
        L" Faces: %d (%0.1f%%)\n TVerts: %d (%0.1f%%)\n TFaces: %d (%0.1f%%)\n"
        L" Cache Size: %0.1f %s Instances: %d",
        entryCount / steps, steps, holder::Fps(cache), entryCount, c.verts,
        percent(c.verts, kVertBytes), c.faces, percent(c.faces, kFaceBytes), c.tverts,
        percent(c.tverts, kTVertBytes), c.tvFaces, percent(c.tvFaces, kTVFaceBytes), size, unit,
        instances);
}

void SumTotalMemory(CacheHolder& cache) {
    if (!holder::IsMultiFile(cache))
        holder::SetTotalMemory(cache, CountArrays(cache).bytes);
}

int DumpEntry(const CacheEntry& e) {
    Print(L"\t\tValid: %d\tTime: %d\tMemSize: %d\n", e.valid, e.time, e.memSize);
    Print(L"\t\tVerts: %d\tFaces: %d\tTVerts: %d\n", e.numVerts, e.numFaces, e.numTVerts);
    Print(L"\t\tVIndex: %d\tFIndex: %d\tTVIndex: %d\n", e.vertIndex, e.faceIndex, e.tvertIndex);
    return 1;
}

int DumpCache(const CacheHolder& cache, const std::vector<CacheLink*>& instances) {
    const std::wstring& path = holder::FilePath(cache);
    const int count = static_cast<int>(instances.size());
    Print(L" Name: %s\n\t** Instance Detail **\n\tInstances: %d\n",
          path.empty() ? std::wstring(L"<Empty>") : path, count);
    for (int i = 0; i < count; ++i) {
        CacheLink* link = instances[static_cast<size_t>(i)];
        // An object that no node shows yet has no name to print.
        INode* node = link && link->owner ? link->owner->GetNode() : nullptr;
        const std::wstring name = node ? node->GetName() : L"";
        // The address's low 32 bits, as the format takes them.
        const auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(link));
        Print(L"\t%d - (%0X) %s\n", i, address, name);
    }
    const int entries = holder::EntryCount(cache);
    Print(L"\t ** Cache Detail **\n\tEntries: %d\n", entries);
    for (int i = 0; i < entries; ++i) {
        Print(L"\tEntry: %d\n", i);
        DumpEntry(holder::Entry(cache, i));
    }
    Print(std::wstring(L"\n"));
    return 1;
}

// An empty (null) slot prints a marker and still returns 1.
int DumpCacheIndex(const CacheRegistry& registry, int index) {
    Print(L" Cache: %d\n", index);
    const CacheHolder* cache = registry.CacheAt(index);
    if (!cache) {
        Print(std::wstring(L" <NULL>\n"));
        return 1;
    }
    return DumpCache(*cache, registry.LinksOf(index));
}

// Returns 0 only when the registry has no record for the link, or the record has no slot; the
// lookup refreshes linkHint.
int Dump(CacheRegistry& registry, CacheLink* link, std::int32_t& linkHint) {
    const LinkRecord* record = registry.FindLink(link, linkHint);
    if (record && record->cacheIndex >= 0)
        return DumpCacheIndex(registry, record->cacheIndex);
    Print(std::wstring(L"Quillstream - Internal Error\n"));
    return 0;
}

// Every slot is dumped, null ones included, so the numbers printed are the slots CacheAt takes.
int DumpAll(const CacheRegistry& registry) {
    Print(L"Quillstream Version: %d\n", kQuillstreamVersion);
    const int slots = registry.CacheSlotCount();
    Print(L"Number of Caches: %d\n", slots);
    for (int i = 0; i < slots; ++i)
        DumpCacheIndex(registry, i);
    return 1;
}
