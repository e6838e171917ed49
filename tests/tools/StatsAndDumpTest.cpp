// `quillstream stats` and `quillstream dump`: the library's own texts of a loaded cache.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "host/TextConvert.h"
#include "host/core/Host.h"
#include "registry/CacheLink.h"
#include "registry/CacheStats.h"
#include "tests/support/CacheFixtures.h"
#include "tests/support/ToolProcess.h"

using namespace qs_test;

namespace {

// What the library's own statistics text and dump say of `path` loaded into a cache with one
// instance, that no node shows (so the dump names none).
struct LibraryTexts {
    std::string stats;
    std::string dump;
};

LibraryTexts LibraryTextsOf(const std::string& path) {
    // Host::Get() is one object shared by the process, so it is reset before the load builds
    // anything on it.
    hostcore::Host::Get().Reset();
    std::wstring wide;
    Utf8ToWide(path, wide);
    CacheHolder cache;
    CacheLink link;
    // A failed load is recorded as a test failure, but the texts are still built from the holder,
    // so the comparisons below still run.
    EXPECT_TRUE(qs_test::LoadPath(cache, wide));
    LibraryTexts t;
    // The 1 is the single instance the struct's comment describes.
    t.stats = WideToUtf8(BuildStatsText(cache, 1));
    // Outputs are cleared between the load and DumpCache, so the listener text holds only the
    // dump.
    hostcore::Host::Get().ClearOutputs();
    DumpCache(cache, {&link});
    // The tool's dump opens with these three header lines, which DumpCache's listener text lacks.
    // Addresses are removed here just as the test removes them from the tool's output.
    t.dump = "Quillstream Version: 180\nNumber of Caches: 1\n Cache: 0\n" +
             WithoutAddresses(WideToUtf8(hostcore::Host::Get().ListenerText()));
    return t;
}

}  // namespace

TEST(StatsAndDumpCommands, StatsAndDumpOfTheBundledExample) {
    const std::string example = QS_EXAMPLES_DIR "/wave.hmf";
    ToolRun stats = Quillstream("stats " + Quote(example));
    EXPECT_EQ(stats.code, 0) << stats.err;
    EXPECT_EQ(stats.out,
              " Frames: 48, Steps: 1\n FPS: 30, Entries: 48\n Verts: 19200 (89.2%)\n"
              " Faces: 722 (5.6%)\n TVerts: 400 (1.9%)\n TFaces: 722 (3.4%)\n"
              " Cache Size: 252.2 KB\n Instances: 1\n");

    ToolRun dump = Quillstream("dump " + Quote(example));
    EXPECT_EQ(dump.code, 0) << dump.err;
    const std::string head = "Quillstream Version: 180\nNumber of Caches: 1\n Cache: 0\n Name: ";
    // rfind at position 0 checks that the output begins with the head.
    ASSERT_EQ(dump.out.rfind(head, 0), 0u) << dump.out.substr(0, 200);
    // The instance's address varies, so only the text on either side of it is matched.
    EXPECT_NE(dump.out.find("\t** Instance Detail **\n\tInstances: 1\n\t0 - ("), std::string::npos);
    EXPECT_NE(dump.out.find(") Quillstream001\n\t ** Cache Detail **\n"), std::string::npos);
}

TEST(StatsAndDumpCommands, StatsAndDumpPrintTheLibrarysTextsForWhatMakeWrites) {
    struct Case {
        const char* name;
        const char* options;
        // For the multi-file case, make is given set.hmf, but the file read back is set0001.hmf
        // from the same folder.
        const char* load;  // the file given to stats and dump, when not the one made
    } cases[] = {
        {"single.hmf", "--grid 4 --frames 5", nullptr},
        {"steps.hmf", "--grid 3 --frames 4 --steps 3 --fps 25", nullptr},
        {"topology.hmf", "--grid 3 --frames 3 --per-sample-topology --no-tverts", nullptr},
        {"set.hmf", "--grid 3 --frames 3 --steps 2 --multi-file", "set0001.hmf"},
    };
    for (const Case& c : cases) {
        const std::string made = Scratch(std::wstring(c.name, c.name + std::strlen(c.name)));
        ASSERT_EQ(Quillstream("make " + Quote(made) + " " + c.options).code, 0) << c.name;
        const std::string file =
            c.load ? Scratch(std::wstring(c.load, c.load + std::strlen(c.load))) : made;
        const LibraryTexts expected = LibraryTextsOf(file);

        // --scene-fps 30 is given, and the tool's text ends with one more newline than the
        // library's.
        ToolRun stats = Quillstream("stats " + Quote(file) + " --scene-fps 30");
        EXPECT_EQ(stats.code, 0) << c.name << stats.err;
        EXPECT_EQ(stats.out, expected.stats + "\n") << c.name;

        ToolRun dump = Quillstream("dump " + Quote(file));
        EXPECT_EQ(dump.code, 0) << c.name << dump.err;
        // The tool's dump names the node Quillstream001, while the library's names none. That name
        // is blanked before comparing, and the ASSERT ends the test if it is absent.
        std::string shown = WithoutAddresses(dump.out);
        const std::string node = "(ADDR) Quillstream001\n";
        const size_t at = shown.find(node);
        ASSERT_NE(at, std::string::npos) << c.name;
        shown.replace(at, node.size(), "(ADDR) \n");
        EXPECT_EQ(shown, expected.dump) << c.name;
    }
}

TEST(StatsAndDumpCommands, StatsAndDumpFailuresAndUsage) {
    for (const char* command : {"stats", "dump"}) {
        ToolRun missing = Quillstream(std::string(command) + " " + Quote(Scratch(L"gone.hmf")));
        EXPECT_EQ(missing.code, 1) << command;
        EXPECT_EQ(missing.out, "") << command;
        EXPECT_NE(missing.err.find("could not be opened for reading"), std::string::npos);
        const std::string text = Scratch(L"notes.hmf");
        std::ofstream(text) << "just some text, not a cache\n";
        EXPECT_EQ(Quillstream(std::string(command) + " " + Quote(text)).code, 1) << command;
        // The usage errors exit with code 2: no file, two files, a scene fps of 0, and an unknown
        // option. The file failures above exit with code 1.
        for (const char* usage : {"", " a b", " x --scene-fps 0", " x --bogus"})
            EXPECT_EQ(Quillstream(std::string(command) + usage).code, 2) << command << usage;
    }
}
