// Diagnostics of an object, for host-side tools.
#include "ObjectDiagnostics.h"

#include <algorithm>

#include "cachefile/CacheHolder.h"
#include "evaluation/TimeMapping.h"
#include "plugin/CacheCommands.h"
#include "plugin/QuillstreamDiagnostics.h"
#include "plugin/ZirudadaVozaraObject.h"

namespace {

// Answers diagnostics queries from the wrapped object's state and cache at the time of each call;
// it holds only a reference, so the object must outlive it.
class ObjectDiagnostics final : public IQuillstreamDiagnostics {
public:
    explicit ObjectDiagnostics(ZirudadaVozaraObject& object) : object_(object) {}

    int UpdateFile() override { return object_.UpdateFile(); }

    QuillstreamEvalInfo EvalInfo(TimeValue t) override {
        QuillstreamEvalInfo info;
        // The call needs a validity interval, but this one is not used.
        Interval ignored = FOREVER;
        info.cacheTime = SceneToCacheTime(object_.TimeMapAt(t), t, ignored);
        // A viewport shows every n-th tick of cache time only.
        TimeValue shown = info.cacheTime;
        const int n = object_.Mirror().showEveryNFrames;
        // With n = 4, cache tick 10 shows as 8; a render uses the exact tick.
        if (!object_.EvalState().rendering && n > 1)
            shown = (shown / n) * n;
        if (CacheHolder* cache = Cache()) {
            info.index = CacheTimeToIndex(cache, shown, object_.Memo());
            info.entries = cache->EntryCount();
            // Repeats the lookup with kRangeHide for both range arguments and counts the time as
            // cached only when that index lies in 0 to entries - 1.
            const std::int32_t own = CacheTimeToIndex(*cache, shown, kRangeHide, kRangeHide);
            info.inCache = own >= 0 && own < info.entries;
        }
        return info;
    }

    bool LastBuildFilled() override { return object_.LastBuildFilled(); }
    Box3 MeshBounds() override { return object_.EvalState().meshBounds; }

    std::wstring StatsText() override { return CacheStatsText(object_); }

    std::uint64_t LoadedMemory() override {
        CacheHolder* cache = Cache();
        return cache ? cache->LoadedMemory() : 0;
    }

    bool CacheTimeRange(TimeValue& first, TimeValue& last) override {
        CacheHolder* cache = Cache();
        // An empty or absent cache reports no range and leaves first and last unchanged.
        if (!cache || cache->EntryCount() == 0)
            return false;
        first = cache->EntryAt(0).time;
        // The last entry plays until the time an entry after it would start.
        const std::int64_t end = IndexStartTime(*cache, cache->EntryCount()) - 1;
        // Clamping keeps last at or after first and within TimeValue's range; with entries at 0
        // and 160 and a next start of 320, last is 319.
        last = static_cast<TimeValue>(std::clamp<std::int64_t>(end, first, TIME_PosInfinity));
        return true;
    }

    bool SceneTimeRange(std::int64_t& first, std::int64_t& last) override {
        TimeValue cacheFirst = 0;
        TimeValue cacheLast = 0;
        if (!CacheTimeRange(cacheFirst, cacheLast))
            return false;
        // Uses the time mapping in effect at scene time 0.
        CacheToSceneSpan(object_.TimeMapAt(0), cacheFirst, cacheLast, first, last);
        return true;
    }

    void SetViewportReduction(int skip, bool verticesOnly) override {
        AdaptiveState& adaptive = object_.EvalState().adaptive;
        // A skip of 0 or below becomes 1.
        adaptive.skipFactor = skip < 1 ? 1 : skip;
        adaptive.vertexMode = verticesOnly ? 1 : 0;
    }

private:
    CacheHolder* Cache() { return object_.Cache(); }

    ZirudadaVozaraObject& object_;
};

}  // namespace

std::unique_ptr<IQuillstreamDiagnostics> MakeDiagnostics(ZirudadaVozaraObject& object) {
    // The caller owns the result, which refers to the object without owning it.
    return std::make_unique<ObjectDiagnostics>(object);
}
