// `quillstream play`: frames played in a range, orders and several files, and the summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cachewriter/CacheWriter.h"
#include "tests/support/CacheFixtures.h"
#include "tests/support/ToolProcess.h"

using namespace qs_test;

namespace {

// The JSON lines of a play run: its frames' reports, then the summary.
std::vector<nlohmann::json> JsonLines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// The scene times of a run's frames, in the order played.
std::vector<int> PlayedTimes(const ToolRun& r) {
    std::vector<int> times;
    for (const nlohmann::json& j : JsonLines(r.out))
        if (j.contains("sceneTime"))
            times.push_back(j["sceneTime"].get<int>());
    return times;
}

nlohmann::json PlaySummaryOf(const ToolRun& r) {
    const std::vector<nlohmann::json> lines = JsonLines(r.out);
    return lines.empty() ? nlohmann::json() : lines.back()["summary"];
}

}  // namespace

// A missing frame file fails its own frame; the intact files after it play, and the run fails
// at its end naming the frame and the reader's reason.
TEST(PlayCommand, PlayBuildsTheFramesAfterAMissingFrameFile) {
    const std::string base = Scratch(L"gap");
    ASSERT_EQ(
        Quillstream("make " + Quote(base + ".hmf") + " --multi-file --frames 6 --grid 3").code, 0);
    std::filesystem::remove(base + "0003.hmf");
    ToolRun r = Quillstream("play " + Quote(base + "0000.hmf") + " --json-lines");
    ASSERT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("quillstream play: 1 of 6 frames could not be built (3): the sample of "
                         "entry 3 could not be read: a frame file of the set is missing\n"),
              std::string::npos)
        << r.err;
    std::vector<nlohmann::json> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("{"))
            lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 7u) << r.out;
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(lines[f]["built"], f != 3) << f;
        EXPECT_EQ(lines[f]["failed"], f == 3) << f;
    }
    EXPECT_EQ(lines[6]["summary"]["failedFrames"], 1);
}

TEST(PlayCommand, PlayReusesWhatTheMeshHoldsAndReportsEachFrame) {
    // Sample 1 repeats sample 0's vertices: the mesh built at frame 0 holds through frame 1.
    cachewriter::CacheDesc desc = qs_test::TriangleCache(4);
    desc.samples[1].vertIndex = 0;
    const std::string file = WriteCache(desc, L"tri.hmf");

    ToolRun r = Quillstream("play " + file + " --json-lines");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");  // no progress bar when stderr is not a terminal
    std::vector<nlohmann::json> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 5u);
    const bool changed[4][2] = {{true, true}, {false, false}, {true, false}, {true, false}};
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(lines[f]["sceneTime"], 160 * f);
        EXPECT_EQ(lines[f]["index"], f);
        EXPECT_EQ(lines[f]["built"], true);
        EXPECT_EQ(lines[f]["changed"]["verts"], changed[f][0]) << f;
        EXPECT_EQ(lines[f]["changed"]["faces"], changed[f][1]) << f;
    }
    EXPECT_EQ(lines[1]["validity"], nlohmann::json::array({0, 319}));
    EXPECT_TRUE(lines[0].contains("hash"));
    ASSERT_EQ(lines[4].size(), 1u);
    const nlohmann::json& summary = lines[4]["summary"];
    EXPECT_EQ(summary["frames"], 4);
    for (const char* key : {"msPerFrame", "msPerFrameMedian", "msPerFrameP90", "wallMsPerFrame"})
        EXPECT_TRUE(summary[key].is_number()) << key;
    EXPECT_LE(summary["msPerFrameMedian"].get<double>(), summary["msPerFrameP90"].get<double>());
    // A render of one object reads each sample straight into the mesh: the cache holds none.
    EXPECT_EQ(summary["memoryAtMost"].get<std::uint64_t>(), 0u);
    EXPECT_EQ(summary["memoryAtEnd"].get<std::uint64_t>(), 0u);
    // The viewport keeps what it reads.
    ToolRun viewport = Quillstream("play " + file + " --json-lines --no-hash --viewport");
    ASSERT_EQ(viewport.code, 0) << viewport.err;
    const nlohmann::json held =
        nlohmann::json::parse(viewport.out.substr(viewport.out.rfind("{\"summary\"")))["summary"];
    EXPECT_GT(held["memoryAtMost"].get<std::uint64_t>(), 0u);
    EXPECT_LE(held["memoryAtEnd"].get<std::uint64_t>(), held["memoryAtMost"].get<std::uint64_t>());

    // Without hashes, the lines are the same otherwise.
    ToolRun bare = Quillstream("play " + file + " --json-lines --no-hash");
    std::istringstream bin(bare.out);
    std::string firstBare;
    std::getline(bin, firstBare);
    const nlohmann::json noHash = nlohmann::json::parse(firstBare);
    EXPECT_FALSE(noHash.contains("hash"));
    EXPECT_EQ(noHash["validity"], lines[0]["validity"]);

    // Past the end with Hide the mesh empties once and then holds.
    ToolRun tail = Quillstream("play " + file + " --json-lines --from 3 --to 5");
    std::istringstream tin(tail.out);
    std::vector<nlohmann::json> t;
    for (std::string line; std::getline(tin, line);)
        t.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[1]["built"], false);
    EXPECT_EQ(t[1]["changed"]["faces"], true);
    EXPECT_EQ(t[2]["built"], false);
    EXPECT_EQ(t[2]["changed"]["verts"], false);
    EXPECT_EQ(t[3]["summary"]["frames"], 3);

    // The README's first command ends by playing the bundled example.
    ToolRun example = Quillstream("play " + Quote(QS_EXAMPLES_DIR "/wave.hmf"));
    EXPECT_EQ(example.code, 0) << example.err;
    EXPECT_NE(example.out.find(" ms per frame of wall time\nMemory held by the cache: "),
              std::string::npos)
        << example.out;
    EXPECT_NE(example.out.find("48 frames, "), std::string::npos) << example.out;
    EXPECT_NE(example.out.find("90th percentile"), std::string::npos) << example.out;
}

// Several files play as one scene, an object each: every frame reports each object in the
// order given, the default range spans them all, and a cache that ends early hides its object
// without failing the run.
TEST(PlayCommand, PlayPlaysSeveralFilesAsOneScene) {
    const std::string tri = WriteCache(qs_test::TriangleCache(4), L"crowd-tri.hmf");
    const std::string wave = WriteCache(SmallWave(), L"crowd-wave.hmf");

    ToolRun r = Quillstream("play " + tri + " " + wave + " --json-lines --no-hash");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<nlohmann::json> lines = JsonLines(r.out);
    ASSERT_EQ(lines.size(), 2u * 12 + 1) << r.out;
    for (int f = 0; f < 12; ++f) {
        const nlohmann::json& a = lines[2 * f];
        const nlohmann::json& b = lines[2 * f + 1];
        EXPECT_EQ(a["object"], 1) << f;
        EXPECT_EQ(b["object"], 2) << f;
        EXPECT_EQ(a["sceneTime"], 160 * f);
        EXPECT_EQ(b["sceneTime"], 160 * f);
        EXPECT_EQ(a["built"], f < 4) << f;
        EXPECT_EQ(a["failed"], false) << f;
        EXPECT_EQ(b["built"], true) << f;
        EXPECT_EQ(b["numVerts"], 9) << f;
    }
    EXPECT_EQ(lines[0]["numVerts"], 3);
    const nlohmann::json summary = lines.back()["summary"];
    EXPECT_EQ(summary["objects"], 2);
    EXPECT_EQ(summary["frames"], 12);
    EXPECT_EQ(summary["failedFrames"], 0);

    // The same file twice shares its cache: its memory is counted once (a viewport holds the
    // samples it shows; a render of one object alone reads them straight into its mesh).
    const nlohmann::json once =
        PlaySummaryOf(Quillstream("play " + wave + " --viewport --json-lines --no-hash"));
    const nlohmann::json twice = PlaySummaryOf(
        Quillstream("play " + wave + " " + wave + " --viewport --json-lines --no-hash"));
    EXPECT_GT(once["memoryAtMost"], 0);
    EXPECT_EQ(twice["memoryAtMost"], once["memoryAtMost"]);

    ToolRun text = Quillstream("play " + tri + " " + wave + " --to 1");
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_EQ(text.out.rfind("object  frame  scene time", 0), 0u) << text.out;
    EXPECT_NE(text.out.find("\n     2      1         160"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("2 frames of 2 objects, the first "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Memory held by the caches: "), std::string::npos) << text.out;

    // A file that cannot be opened fails the whole scene, named.
    const std::string missing = Scratch(L"crowd-missing.hmf");
    ToolRun bad = Quillstream("play " + tri + " " + Quote(missing));
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(OneErrorLine(bad, "quillstream play: " + missing)) << bad.err;
}

// --order plays the range backwards or shuffled; a seed repeats a shuffle exactly, and a run
// without one names the seed that repeats it.
TEST(PlayCommand, PlayOrderScrubsTheRange) {
    const std::string file = WriteCache(SmallWave(), L"order.hmf");
    const std::string play = "play " + file + " --json-lines --no-hash --order ";
    std::vector<int> forward;
    for (int f = 0; f < 12; ++f)
        forward.push_back(160 * f);

    const std::vector<int> reverse = PlayedTimes(Quillstream(play + "reverse"));
    EXPECT_EQ(reverse, std::vector<int>(forward.rbegin(), forward.rend()));

    ToolRun seeded = Quillstream(play + "random:42");
    ASSERT_EQ(seeded.code, 0) << seeded.err;
    std::vector<int> shuffled = PlayedTimes(seeded);
    EXPECT_EQ(PlayedTimes(Quillstream(play + "random:42")), shuffled);
    EXPECT_NE(PlayedTimes(Quillstream(play + "random:43")), shuffled);
    EXPECT_EQ(PlaySummaryOf(seeded)["order"], "random:42");
    EXPECT_NE(shuffled, forward);
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, forward);  // every frame once

    ToolRun unseeded = Quillstream(play + "random");
    ASSERT_EQ(unseeded.code, 0) << unseeded.err;
    const std::string order = PlaySummaryOf(unseeded)["order"].get<std::string>();
    ASSERT_EQ(order.rfind("random:", 0), 0u) << order;
    EXPECT_EQ(PlayedTimes(Quillstream(play + order)), PlayedTimes(unseeded));

    for (const char* bad : {"sideways", "random:", "random:x", "random:-1", "random:1x",
                            "random:99999999999999999999", "Forward"}) {
        ToolRun r = Quillstream(play + bad);
        EXPECT_EQ(r.code, 2) << bad;
        EXPECT_EQ(r.out, "") << bad;
        EXPECT_TRUE(OneErrorLine(r, "quillstream play: --order")) << bad;
    }
}

// The summary gives the first frame (the load and its build) apart from the frames after it;
// a single frame has no steady figures.
TEST(PlayCommand, PlaySummaryGivesTheFirstFrameApart) {
    const std::string file = WriteCache(SmallWave(), L"first.hmf");
    const nlohmann::json all = PlaySummaryOf(Quillstream("play " + file + " --json-lines"));
    EXPECT_EQ(all["order"], "forward");
    EXPECT_GT(all["msLoad"].get<double>(), 0.0);
    EXPECT_GT(all["msFirstFrame"].get<double>(), all["msLoad"].get<double>());
    for (const char* key : {"msPerFrame", "msPerFrameMedian", "msPerFrameP90"})
        EXPECT_TRUE(all[key].is_number()) << key;

    ToolRun one = Quillstream("play " + file + " --json-lines --to 0");
    const nlohmann::json single = PlaySummaryOf(one);
    EXPECT_EQ(single["frames"], 1);
    EXPECT_TRUE(single["msFirstFrame"].is_number());
    for (const char* key : {"msPerFrame", "msPerFrameMedian", "msPerFrameP90"})
        EXPECT_TRUE(single[key].is_null()) << key;

    ToolRun text = Quillstream("play " + file + " --to 0");
    EXPECT_NE(text.out.find("1 frame, the first "), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find(", then "), std::string::npos) << text.out;
}

// The default range of play holds every scene frame that shows a sample and no other, whatever
// the scene's rate and the mapping from scene to cache time.
TEST(PlayCommand, PlaysEveryFrameThatShowsASampleByDefault) {
    const std::string example = Quote(QS_EXAMPLES_DIR "/wave.hmf");  // 48 frames at 30 fps
    struct Case {
        std::string options;
        int fps;
        std::int64_t last;
    };
    const Case cases[] = {
        {"", 30, 47},
        {"", 24, 38},  // frame 38 (7,600 ticks) still shows the last sample
        {"", 60, 95},
        {"--frame-offset 5", 24, 43},
        {"--time-type scale --frame-scale 2", 30, 23},
        {"--time-type scale --frame-scale 0.7", 24, 54},
    };
    for (Case c : cases) {
        c.options += " --scene-fps " + std::to_string(c.fps);
        ToolRun r = Quillstream("play " + example + " --json-lines --no-hash " + c.options);
        ASSERT_EQ(r.code, 0) << c.options << r.err;
        std::vector<nlohmann::json> lines;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        ASSERT_GE(lines.size(), 2u) << c.options;
        lines.pop_back();  // the summary
        const std::int64_t tpf = 4800 / c.fps;
        const std::int64_t first = lines.front()["sceneTime"].get<std::int64_t>() / tpf;
        EXPECT_EQ(lines.back()["sceneTime"], c.last * tpf) << c.options;
        for (const nlohmann::json& line : lines)
            EXPECT_EQ(line["built"], true) << c.options << " " << line["sceneTime"];
        // Every frame that shows a sample is there: the frames either side show nothing.
        for (const std::int64_t outside : {first - 1, c.last + 1}) {
            ToolRun e = Quillstream("eval " + example + " --json --frame " +
                                    std::to_string(outside) + " " + c.options);
            EXPECT_EQ(nlohmann::json::parse(e.out)["built"], false) << c.options << " " << outside;
        }
    }
}
