// Static spans and the validity of a non-interpolated build. Besides the tables, every
// validity is checked against the time mapping itself: over the whole interval the played
// sample must show the same vertices as at the requested time.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "evaluation/StaticSpans.h"
#include "evaluation/TimeMapping.h"
#include "tests/evaluation/EvalFixture.h"
#include "tests/support/CacheFixtures.h"
#include "tests/support/TestHost.h"

using cachewriter::CacheDesc;
using qs_test::EvalParts;
using qs_test::SharedVertsCache;
using qs_test::TriangleCache;

namespace {

constexpr TimeValue kNeg = TIME_NegInfinity;
constexpr TimeValue kPos = TIME_PosInfinity;

// Every sample repeats sample 0's vertices.
CacheDesc AllSharedCache(int frames, int steps = 1) {
    CacheDesc d = TriangleCache(frames, steps);
    for (size_t i = 1; i < d.samples.size(); ++i)
        d.samples[i].vertIndex = 0;
    return d;
}

class StaticSpans : public qs_test::EvalTest {
protected:
    void Types(int in, int out) { obj->Types(in, out); }
    std::vector<Interval> Spans() const {
        return {obj->memo.staticSpans.begin(), obj->memo.staticSpans.end()};
    }
    Interval Validity(TimeValue cacheTime, TimeValue sceneTime, int timeType = kTimeOffset) {
        return SampleValidity(obj->memo, obj->Cache(), cacheTime, sceneTime, timeType);
    }

    // Which vertices the mesh shows at a cache time: the entry that holds the played entry's
    // vertices, -1 for none.
    int Shown(TimeValue cacheTime) {
        const CacheHolder& cache = *obj->Cache();
        const int index = CacheTimeToIndex(&cache, cacheTime, obj->memo);
        if (index < 0 || index >= cache.EntryCount() || !cache.EntryAt(index).valid)
            return -1;
        const int source = cache.EntryAt(index).vertIndex;
        return source == -1 ? index : source;
    }

    // Every validity around cache times in [from, to] contains its scene time and shows one
    // thing throughout (checked within `window` ticks of the requested time).
    void CheckValidities(TimeValue from, TimeValue to, TimeValue step, TimeValue shift) {
        const TimeValue window = 1200;
        for (TimeValue c = from; c <= to; c += step) {
            const TimeValue scene = c + shift;
            const Interval v = Validity(c, scene);
            ASSERT_TRUE(v.InInterval(scene)) << "cache time " << c;
            const int shown = Shown(c);
            const TimeValue lo = std::max(v.Start(), scene - window);
            const TimeValue hi = std::min(v.End(), scene + window);
            for (TimeValue u = lo; u <= hi; ++u)
                ASSERT_EQ(Shown(u - shift), shown)
                    << "cache time " << c << ", valid " << v.Start() << ".." << v.End()
                    << ", differs at scene time " << u;
        }
    }

};

TEST_F(StaticSpans, SamplesShowingTheVerticesBeforeThemExtendTheSpan) {
    ASSERT_NE(obj->Load(SharedVertsCache()), 0);
    struct Case {
        int in, out;
        std::vector<Interval> spans;
    };
    const Case cases[] = {
        {kRangeHide, kRangeHide, {{0, 319}, {320, 479}, {480, 639}}},
        {kRangeHold, kRangeRepeat, {{kNeg, 319}, {320, 479}, {480, 639}}},
        {kRangeRepeat, kRangeHold, {{0, 319}, {320, 479}, {480, kPos}}},
    };
    for (const Case& c : cases) {
        Types(c.in, c.out);
        EXPECT_EQ(Spans(), c.spans) << c.in << " " << c.out;
    }
}

TEST_F(StaticSpans, ACacheWithoutEntriesHasOneSpanOverAllTime) {
    ComputeStaticSpans(obj->memo, obj->Cache());
    EXPECT_EQ(Spans(), std::vector<Interval>{FOREVER});
    EXPECT_EQ(Validity(100, 5000), FOREVER);

    // No cache at all.
    ComputeStaticSpans(obj->memo, nullptr);
    EXPECT_EQ(Spans(), std::vector<Interval>{FOREVER});
}

TEST_F(StaticSpans, ValidityTable) {
    ASSERT_NE(obj->Load(SharedVertsCache()), 0);
    struct Case {
        int in, out;
        TimeValue cacheTime, sceneTime;
        Interval expected;
    };
    const Case cases[] = {
        // Inside: the span of the played sample, in scene time.
        {kRangeHide, kRangeHide, 200, 200, {0, 319}},
        {kRangeHide, kRangeHide, 200, 1200, {1000, 1319}},
        {kRangeHide, kRangeHide, 400, 400, {320, 479}},
        // Less than a sample before the first sample it already shows.
        {kRangeHide, kRangeHide, -100, -100, {-159, 319}},
        // Before with Hide: nothing until the first sample shows, a sample interval early.
        {kRangeHide, kRangeHide, -160, -160, {kNeg, -160}},
        {kRangeHide, kRangeHide, -5000, 0, {kNeg, 4840}},
        // Before with Hold: the first span reaches back forever.
        {kRangeHold, kRangeHide, -5000, -5000, {kNeg, 319}},
        // After with Hide and Hold.
        {kRangeHide, kRangeHide, 700, 700, {640, kPos}},
        {kRangeHide, kRangeHold, 900, 1900, {1480, kPos}},
        // Repeat after: the loop of 640 ticks folds back onto the spans.
        {kRangeHide, kRangeRepeat, 700, 700, {640, 959}},
        {kRangeHide, kRangeRepeat, 1000, 1000, {960, 1119}},
        // Repeat before: a sample shows for the interval that ends at its time.
        {kRangeRepeat, kRangeHide, -200, -200, {-319, -160}},
        {kRangeRepeat, kRangeHide, -400, -400, {-479, -320}},
    };
    for (const Case& c : cases) {
        Types(c.in, c.out);
        const Interval v = Validity(c.cacheTime, c.sceneTime);
        EXPECT_EQ(v, c.expected) << c.in << " " << c.out << " at " << c.cacheTime << ": "
                                 << v.Start() << ".." << v.End();
    }
}

TEST_F(StaticSpans, ValidityNeverOutlastsThePlayedSample) {
    struct Cache {
        const char* name;
        CacheDesc desc;
    };
    const Cache caches[] = {
        {"one shared sample", SharedVertsCache()},
        {"all shared", AllSharedCache(4)},
        {"one sample", TriangleCache(1)},
        {"two steps per frame",
         [] {
             CacheDesc d = TriangleCache(3, 2);
             d.samples[1].vertIndex = 0;
             return d;
         }()},
        {"two steps, all shared", AllSharedCache(3, 2)},
        // 4800 is not a multiple of 30 x 3: entry times (53 ticks apart) fall short of the
        // mapping's boundaries (a new sample every 53 1/3 ticks).
        {"three steps at 30 fps", TriangleCache(4, 3)},
        {"three steps, some shared",
         [] {
             CacheDesc d = TriangleCache(4, 3);
             for (int i : {1, 2, 5})
                 d.samples[i].vertIndex = i - 1 - (i == 2);
             return d;
         }()},
    };
    const int types[] = {kRangeHide, kRangeHold, kRangeRepeat};
    for (const Cache& cache : caches) {
        obj = std::make_unique<EvalParts>();
        ASSERT_NE(obj->Load(cache.desc), 0);
        for (int in : types) {
            for (int out : types) {
                SCOPED_TRACE(testing::Message() << cache.name << ", in " << in << ", out " << out);
                Types(in, out);
                CheckValidities(-1500, 1500, 37, 0);
                CheckValidities(-700, 700, 101, 2000);
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

// A multi-file set loaded through a later frame file knows that file's samples only; there the
// last step shares the vertices of frame 0, not of the step before it. Before: the last
// step's validity reached back over the step before, whose vertices differ.
TEST_F(StaticSpans, ASampleSharingAnotherFramesVerticesStartsASpan) {
    CacheDesc desc = TriangleCache(3, 2);
    desc.multiFile = true;
    desc.samples[5].vertIndex = 0;
    const std::vector<std::wstring> files =
        cachewriter::WriteFrameFiles(desc, qs_test::ScratchPath(L"set"));
    ASSERT_EQ(files.size(), 3u);
    const int types[] = {kRangeHide, kRangeHold, kRangeRepeat};
    for (int type : types) {
        SCOPED_TRACE(testing::Message() << "in and out " << type);
        obj = std::make_unique<EvalParts>();
        ASSERT_NE(obj->LoadFile(files[2]), 0);
        Types(type, type);
        if (type == kRangeHide) {
            EXPECT_EQ(Spans(),
                      (std::vector<Interval>{
                          {0, 79}, {80, 159}, {160, 239}, {240, 319}, {320, 399}, {400, 479}}));
        }
        // The spans stay those of the load; what each sample shows is known once every frame
        // file was read.
        for (int i = 0; i < obj->Cache()->EntryCount(); ++i)
            ASSERT_NE(obj->Cache()->GetEntry(i), nullptr) << i;
        CheckValidities(-200, 700, 1, 0);
        if (HasFatalFailure())
            return;
    }
}

// A file may share a sample's vertices and give it other faces or texture vertices (the
// project's writer forced to share so here). Before: the spans followed the vertices alone,
// and the mesh built for frame 0 was kept as valid over frame 1, whose faces differ.
TEST_F(StaticSpans, ASampleWithOtherFacesOrTextureVerticesStartsASpan) {
    struct Case {
        const char* what;
        void (*edit)(cachewriter::SampleDesc&);
    };
    const Case cases[] = {
        {"own faces",
         [](cachewriter::SampleDesc& s) {
             s.faceIndex = hmf::kOwnArray;
             s.faces = {cachewriter::FaceRecord{{0, 2, 1}, 1, 7}};
             s.tvFaces = {cachewriter::TVFaceRecord{{0, 2, 1}}};
         }},
        {"no faces",
         [](cachewriter::SampleDesc& s) {
             s.faceIndex = hmf::kOwnArray;
             s.tvertIndex = hmf::kOwnArray;
         }},
        {"own texture vertices",
         [](cachewriter::SampleDesc& s) {
             s.tvertIndex = hmf::kOwnArray;
             s.tverts = {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CacheDesc desc = AllSharedCache(3);
        desc.samples[1].verts.clear();
        c.edit(desc.samples[1]);
        obj = std::make_unique<EvalParts>();
        ASSERT_NE(obj->Load(desc), 0);
        Types(kRangeHide, kRangeHide);
        EXPECT_EQ(Spans(), (std::vector<Interval>{{0, 159}, {160, 319}, {320, 479}}));
        EXPECT_EQ(Validity(0, 0), Interval(0, 159));
    }
    // Samples that share everything still make one span.
    obj = std::make_unique<EvalParts>();
    ASSERT_NE(obj->Load(AllSharedCache(3)), 0);
    Types(kRangeHide, kRangeHide);
    EXPECT_EQ(Spans(), (std::vector<Interval>{{0, 479}}));
}

// The lookup starts at the span found last: whatever that was (playback forward, backward or
// jumping, the spans recomputed for other in and out types), the answer is the full search's.
TEST_F(StaticSpans, ValidityDoesNotDependOnTheSpanFoundLast) {
    ASSERT_NE(obj->Load(TriangleCache(6)), 0);
    const int types[] = {kRangeHide, kRangeHold, kRangeRepeat};
    for (int in : types) {
        for (int out : types) {
            SCOPED_TRACE(testing::Message() << "in " << in << ", out " << out);
            Types(in, out);
            const int spans = obj->memo.staticSpans.Count();
            for (TimeValue c = -400; c <= 1400; ++c) {
                obj->memo.spanHint = spans;  // out of range: the full search
                const Interval expected = Validity(c, c + 7);
                for (int hint = 0; hint < spans; ++hint) {
                    obj->memo.spanHint = hint;
                    ASSERT_EQ(Validity(c, c + 7), expected) << "at " << c << ", hint " << hint;
                }
            }
        }
    }
}

TEST_F(StaticSpans, AnAnimatedTimeMappingGetsTheRequestedInstantOnly) {
    ASSERT_NE(obj->Load(SharedVertsCache()), 0);
    EXPECT_EQ(Validity(200, 100, kTimeScale), Interval(100, 100));
    EXPECT_EQ(Validity(700, 0, kTimeTrackview), Interval(0, 0));
}

}  // namespace
