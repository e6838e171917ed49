// The frame and memory texts the statistics and cache rollouts show for the current time.
#include "FrameInfo.h"

#include "cachefile/CacheHolder.h"
#include "host/FormatText.h"
#include "plugin/Rollouts.h"
#include "plugin/ZirudadaVozaraObject.h"

namespace {

struct Size {
    float value;
    const wchar_t* unit;
};

// Divides by 1024 once, keeps the kilo unit while the result is under 1024, and otherwise divides
// again for the mega unit. For example, 3,145,728 bytes gives 3072 KB and so 3.0 MB, and 512 bytes
// gives 0.5 KB. Sizes under a kilobyte therefore show as a fraction of a KB, never as bytes.
Size InKiloOrMega(std::uint64_t bytes, const wchar_t* kilo, const wchar_t* mega) {
    float size = static_cast<float>(bytes) / 1024.0f;
    if (size < 1024.0f)
        return {size, kilo};
    return {size / 1024.0f, mega};
}

}  // namespace

std::wstring BuildFrameText(const CacheHolder* cache, TimeValue sceneTime, std::int32_t index) {
    if (!cache)
        return L" Cache Empty\n";
    // Integer ticks are divided by ticks per frame, so 4800 ticks at 160 per frame is frame 30. A
    // zero or negative ticks-per-frame gives frame 0 instead of dividing by it.
    const int frame = cache->TicksPerFrame() > 0 ? sceneTime / cache->TicksPerFrame() : 0;
    // An index outside the entries still reports the frame number, so the user sees which frame
    // has nothing to play.
    if (index < 0 || index >= cache->EntryCount())
        return FormatText(L" Frame: %d\n No Cache Entry\n", frame);
    const CacheEntry& e = cache->EntryAt(index);
    if (!e.valid)
        return FormatText(L" Frame: %d\n Invalid Entry\n", frame);
    // The unit strings carry the newline here, so the last line of the frame text ends like the
    // others.
    Size size = InKiloOrMega(e.memSize, L"KB\n", L"MB\n");
    // A shared vertex, face or texture-vertex index of -1 is shown as the entry's own index.
    return FormatText(
        L" Frame: %d\n Index: %d\n Vert Index: %d\n Face Index: %d\n TVertIndex: %d\n"
        L" Verts: %d\n Faces: %d\n TVerts: %d\n Frame Size: %0.1f %s",
        frame, index, e.vertIndex == -1 ? index : e.vertIndex,
        e.faceIndex == -1 ? index : e.faceIndex, e.tvertIndex == -1 ? index : e.tvertIndex,
        e.numVerts, e.numFaces, e.numTVerts, size.value, size.unit);
}

// A null cache gives an empty string, which blanks the memory text rather than leaving an old
// value.
std::wstring BuildMemoryText(const CacheHolder* cache) {
    if (!cache)
        return L"";
    return MemoryText(cache->LoadedMemory(), cache->TotalMemory(), cache->IsMultiFile());
}

// A multi-file set shows only the loaded amount, and a single file shows "loaded / total". For
// example, loaded 2048 bytes and total 3,145,728 gives " 2.0KB / 3.0MB". These units carry no
// newline, unlike the frame text's.
std::wstring MemoryText(std::uint64_t loaded, std::uint64_t total, bool multiFile) {
    Size used = InKiloOrMega(loaded, L"KB", L"MB");
    if (multiFile)
        return FormatText(L" %0.1f%s", used.value, used.unit);
    Size totalSize = InKiloOrMega(total, L"KB", L"MB");
    return FormatText(L" %0.1f%s / %0.1f%s", used.value, used.unit, totalSize.value,
                      totalSize.unit);
}

FrameInfoTexts BuildFrameInfoTexts(const CacheHolder* cache, TimeValue t, std::int32_t index) {
    return {BuildFrameText(cache, t, index), BuildMemoryText(cache)};
}

bool FrameInfoShown(const ZirudadaVozaraObject& object) {
    return object.RolloutHWnd(kAboutRollout) || object.RolloutHWnd(kCacheRollout);
}

void UpdateFrameInfo(ZirudadaVozaraObject& object, const CacheHolder* cache, TimeValue t,
                     std::int32_t index) {
    // Both texts are formatted only while a rollout that shows them is open, so closed rollouts
    // cost nothing per time change.
    if (FrameInfoShown(object))
        ShowFrameInfoTexts(object, BuildFrameInfoTexts(cache, t, index));
}
