// `quillstream eval`: one scene time mapped to an entry and the mesh built for it, and the
// evaluation options eval shares with play.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cachewriter/CacheWriter.h"
#include "host/Box3.h"
#include "host/Point3.h"
#include "tests/support/ToolProcess.h"

using namespace qs_test;

namespace {

// FNV-1a 64 over the little-endian bytes of 32-bit words, as the hashes are defined.
std::string Fnv1aHex(const std::vector<std::uint32_t>& words) {
    // Starts from the FNV-1a 64 offset basis and folds in each word's four bytes, lowest byte
    // first. With no words the loop never runs and the result is the basis itself, which is why
    // kEmptyHash equals it.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            h = (h ^ ((w >> (8 * i)) & 0xffu)) * 0x100000001b3ull;
    // Sixteen hex digits plus the terminator. %016llx zero-pads, so every hash is sixteen
    // lowercase characters and compares as a plain string with the tool's JSON.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// Emits three words per point in x, y, z order, each the raw bit pattern of the float copied with
// memcpy. The hash therefore tracks exact float bits: nine points give 27 words.
std::vector<std::uint32_t> PointWords(const std::vector<Point3>& points) {
    std::vector<std::uint32_t> words;
    for (const Point3& p : points)
        for (float f : {p.x, p.y, p.z}) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &f, sizeof bits);
            words.push_back(bits);
        }
    return words;
}

// Each JSON element is read as a three-number array of floats. The tests compare the result with
// == against the writer's Point3 values, so the tool's JSON must read back to the very same
// floats.
std::vector<Point3> JsonPoints(const nlohmann::json& array) {
    std::vector<Point3> points;
    for (const auto& p : array)
        points.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
    return points;
}

// The hash of zero words. The tool reports it for any array the evaluated mesh leaves empty.
const char* const kEmptyHash = "cbf29ce484222325";

}  // namespace

TEST(EvalCommand, EvalMapsSceneTimeToAnEntryAndDescribesTheMesh) {
    const cachewriter::CacheDesc desc = SmallWave();
    const std::string file = WriteCache(desc, L"wave.hmf");
    struct Case {
        const char* args;
        int sceneTime, cacheTime, index;
        bool built;
    };
    // Scene frames here are 160 ticks, so frame 5 is 800 and frame-offset 2 moves the cache time
    // back two frames to 480, entry 3. Scale 0.5 turns frame 6 (960) into 480. At 60 scene fps,
    // frame 10 is 80 ticks × 10 = 800. Trackview ignores --time and uses 1600 (entry 10). Offset 3
    // at frame 1 gives -320 (entry -2), which is hidden unless --in hold clamps it to entry 0.
    // Repeat wraps entry 14 to 2 in the twelve-sample cache, while --viewport reports 14 and
    // builds nothing.
    const Case cases[] = {
        {"--frame 5", 800, 800, 5, true},
        {"--frame 5 --frame-offset 2", 800, 480, 3, true},
        {"--frame 6 --time-type scale --frame-scale 0.5", 960, 480, 3, true},
        {"--frame 10 --scene-fps 60", 800, 800, 5, true},
        {"--time 100 --time-type trackview --trackview-time 1600", 100, 1600, 10, true},
        {"--frame 1 --frame-offset 3", 160, -320, -2, false},  // before the cache, Hide
        {"--frame 1 --frame-offset 3 --in hold", 160, -320, 0, true},
        {"--frame 14 --out repeat", 2240, 2240, 2, true},
        {"--frame 14 --viewport", 2240, 2240, 14, false},
    };
    for (const Case& c : cases) {
        ToolRun r = Quillstream("eval " + file + " --json " + c.args);
        ASSERT_EQ(r.code, 0) << c.args << r.err;
        const nlohmann::json j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["sceneTime"], c.sceneTime) << c.args;
        EXPECT_EQ(j["cacheTime"], c.cacheTime) << c.args;
        EXPECT_EQ(j["index"], c.index) << c.args;
        EXPECT_EQ(j["built"], c.built) << c.args;
        // A built mesh of this cache always has 9 vertices and 8 faces, and an unbuilt one reports
        // zero of each. The cache carries no texture vertices, so those counts and hashes stay
        // empty in every case.
        EXPECT_EQ(j["numVerts"], c.built ? 9 : 0) << c.args;
        EXPECT_EQ(j["numFaces"], c.built ? 8 : 0) << c.args;
        EXPECT_EQ(j["numTVerts"], 0) << c.args;
        EXPECT_EQ(j["hash"]["tverts"], kEmptyHash) << c.args;
        EXPECT_EQ(j["hash"]["tvFaces"], kEmptyHash) << c.args;
        if (c.built) {
            // The expected hash comes from the writer's sample at the reported index. This checks
            // that held and wrapped entries build from the sample the index names.
            EXPECT_EQ(j["hash"]["verts"], Fnv1aHex(PointWords(desc.samples[c.index].verts)))
                << c.args;
        } else {
            // An unbuilt entry leaves both arrays empty, so both hashes are the empty hash.
            EXPECT_EQ(j["hash"]["verts"], kEmptyHash) << c.args;
            EXPECT_EQ(j["hash"]["faces"], kEmptyHash) << c.args;
        }
        // Without --dump-verts the JSON has no vertex array, only its hash.
        EXPECT_FALSE(j.contains("verts")) << c.args;
    }

    // The whole object: frame 5 holds from its own start to the next sample's.
    const nlohmann::json j =
        nlohmann::json::parse(Quillstream("eval " + file + " --json --frame 5").out);
    // Eleven keys in all. Any key added to or dropped from eval's JSON fails here.
    EXPECT_EQ(j.size(), 11u);
    EXPECT_EQ(j["failed"], false);
    // Frame 5 starts at 800, and the next sample starts at 6 × 160 = 960. The validity interval
    // therefore ends one tick earlier, at 959.
    EXPECT_EQ(j["validity"], nlohmann::json::array({800, 959}));
    std::vector<std::uint32_t> faceWords;
    // Each face hashes as five words: three vertex indices, the smoothing group, then the flags.
    // The faces are taken from sample 0 while frame 5 is evaluated, so this relies on the samples
    // sharing one face list.
    for (const cachewriter::FaceRecord& f : desc.samples[0].faces)
        faceWords.insert(faceWords.end(), {f.v[0], f.v[1], f.v[2], f.smGroup, f.flags});
    EXPECT_EQ(j["hash"]["faces"], Fnv1aHex(faceWords));
    Box3 box;
    // The expected bounds are the box around sample 5's points. They go through JsonPoints on both
    // sides so the comparison is float-exact.
    for (const Point3& p : desc.samples[5].verts)
        box += p;
    EXPECT_EQ(JsonPoints(nlohmann::json::array({j["bounds"]["min"], j["bounds"]["max"]})),
              (std::vector<Point3>{box.pmin, box.pmax}));

    // A 24 fps cache keeps its rate (200 ticks a frame) unless told to play at the scene's.
    const std::string at24 = WriteCache(SmallWave(24), L"wave24.hmf");
    // Scene frame 5 is 800 ticks, which is cache frame 4 at the 24 fps cache's 200 ticks a frame.
    // With --no-maintain-frame-rate the cache plays at scene rate and frame 5 maps to entry 5.
    EXPECT_EQ(nlohmann::json::parse(Quillstream("eval " + at24 + " --json --frame 5").out)["index"],
              4);
    EXPECT_EQ(nlohmann::json::parse(
                  Quillstream("eval " + at24 + " --json --frame 5 --no-maintain-frame-rate")
                      .out)["index"],
              5);

    // Without --json the same facts are printed as text lines. The test finds them by substring.
    ToolRun text = Quillstream("eval " + file + " --frame 5");
    EXPECT_EQ(text.code, 0);
    EXPECT_NE(text.out.find("Entry: 5 (the mesh was built from its sample)\n"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("Valid: 800 to 959\n"), std::string::npos) << text.out;
}

TEST(EvalCommand, EvalDumpsTheWritersVerticesThroughStrengthAndInterpolation) {
    const cachewriter::CacheDesc desc = SmallWave();
    const std::string file = WriteCache(desc, L"wave.hmf");
    // Time 880 lies halfway between sample 5 (800) and sample 6 (960), so interpolation should
    // give the average of a and b. Strength 2 scales sample 5's points by two.
    const std::vector<Point3>& a = desc.samples[5].verts;
    const std::vector<Point3>& b = desc.samples[6].verts;
    std::vector<Point3> doubled, halfway;
    for (size_t i = 0; i < a.size(); ++i) {
        doubled.push_back(a[i] * 2.0f);
        // Equality below is exact, so these expected points must come out as the same floats the
        // tool writes.
        halfway.push_back(Point3(0.5f * a[i].x + 0.5f * b[i].x, 0.5f * a[i].y + 0.5f * b[i].y,
                                 0.5f * a[i].z + 0.5f * b[i].z));
    }
    struct Case {
        const char* args;
        const std::vector<Point3>* verts;
    };
    const Case cases[] = {
        {"--frame 5", &a},
        {"--frame 5 --strength 2", &doubled},
        {"--time 880 --interpolate", &halfway},
        {"--time 880 --interpolate --viewport", &halfway},
        {"--time 880", &a},  // no interpolation: the sample at or before the time
    };
    for (const Case& c : cases) {
        ToolRun r = Quillstream("eval " + file + " --json --dump-verts " + c.args);
        ASSERT_EQ(r.code, 0) << c.args << r.err;
        const nlohmann::json j = nlohmann::json::parse(r.out);
        EXPECT_EQ(JsonPoints(j["verts"]), *c.verts) << c.args;
        EXPECT_EQ(j["hash"]["verts"], Fnv1aHex(PointWords(*c.verts))) << c.args;
    }
}

TEST(EvalCommand, EvalAndPlayUsageErrorsAndMissingFiles) {
    const std::string file = WriteCache(SmallWave(), L"wave.hmf");
    // Each of these command lines must exit 2, print a message on stderr and print nothing on
    // stdout. This keeps usage errors apart from file errors, which exit 1.
    const std::vector<std::string> usage = {"eval",
                                            "eval " + file,
                                            "eval " + file + " --time 0 --frame 0",
                                            "eval " + file + " --time x",
                                            "eval " + file + " --time 0 --in sideways",
                                            "eval " + file + " --time 0 --frame-scale 200",
                                            "eval " + file + " --time 0 --skip 3",
                                            "eval " + file + " --frame 99999999",
                                            "eval " + file + " --time 0 --scene-fps 0",
                                            "play " + file + " --from 5 --to 2",
                                            "play " + file + " --from 20",
                                            "play " + file + " --json",
                                            "play " + file + " --dump-verts"};
    for (const std::string& args : usage) {
        ToolRun r = Quillstream(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.err, "") << args;
        EXPECT_EQ(r.out, "") << args;
    }
    const std::string missing = Quote(Scratch(L"missing.hmf"));
    // A missing file is a file error, exit 1, not a usage error. It is named in the open failure
    // message.
    for (const std::string& args : {"eval " + missing + " --time 0", "play " + missing}) {
        ToolRun r = Quillstream(args);
        EXPECT_EQ(r.code, 1) << args;
        EXPECT_NE(r.err.find("could not be opened for reading"), std::string::npos) << args;
    }
    const std::string text = Scratch(L"notes.hmf");
    // A readable file that is not a cache also exits 1.
    std::ofstream(text) << "just some text, not a cache\n";
    EXPECT_EQ(Quillstream("eval " + Quote(text) + " --time 0").code, 1);
}

// A time option the chosen time type never reads is a wrong command line.
TEST(EvalCommand, TimeOptionsTheTimeTypeIgnoresAreRefused) {
    const std::string file = WriteCache(SmallWave(), L"wave.hmf");
    struct Case {
        std::string args;
        int code;
        std::string error;
    };
    // The refused cases exit 2 with exactly one error line naming the command that refused. Export
    // applies the same rule. The accepted cases pair each option with the time type that reads it,
    // and offset is the default, so --frame-offset alone passes.
    const Case cases[] = {
        {"eval " + file + " --frame 0 --frame-scale 2", 2,
         "quillstream eval: --frame-scale applies only with --time-type scale"},
        {"play " + file + " --time-type offset --trackview-time 160", 2,
         "quillstream play: --trackview-time applies only with --time-type trackview"},
        {"play " + file + " --time-type scale --frame-offset 3", 2,
         "quillstream play: --frame-offset applies only with --time-type offset (the default)"},
        {"export " + file + " --format pc2 -o x.pc2 --time-type trackview --frame-scale 2", 2,
         "quillstream export: --frame-scale applies only with --time-type scale"},
        {"eval " + file + " --frame 0 --time-type scale --frame-scale 2", 0, ""},
        {"eval " + file + " --frame 0 --time-type trackview --trackview-time 160", 0, ""},
        {"eval " + file + " --frame 0 --frame-offset 3", 0, ""},
    };
    for (const Case& c : cases) {
        ToolRun r = Quillstream(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << r.err;
        if (c.code != 0) {
            EXPECT_TRUE(OneErrorLine(r, c.error)) << c.args;
        }
    }
}
