// What every command of the program keeps: exit codes, help and version, one-line errors
// in its own words, the reader's reasons, failed frames, inputs that are not files, and outputs
// written whole or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cachefile/Format.h"
#include "cachewriter/CacheWriter.h"
#include "host/TextConvert.h"
#include "tests/support/CacheFixtures.h"
#include "tests/support/ShotFixtures.h"
#include "tests/support/TestHost.h"
#include "tests/support/ToolProcess.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace qs_test;

TEST(QuillstreamProgram, ExitCodesSeparateFailureFromUsage) {
    ToolRun missing = Quillstream("info " + Quote(Scratch(L"missing.hmf")));
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("could not be opened"), std::string::npos);
    // A folder, named without its closing separator: before a closing quote a backslash
    // would escape the quote on Windows.
    std::string folder = WideToUtf8(qs_test::ScratchDir());
    folder.pop_back();
    EXPECT_EQ(Quillstream("info " + Quote(folder)).code, 1);
    EXPECT_EQ(Quillstream("make " + Quote(Scratch(L"no/such/dir.hmf"))).code, 1);

    for (const char* usage : {"", "info", "bogus", "info a b", "info --jsn x", "make",
                              "make x --grid 1", "make x --steps 0", "make x --frames many",
                              "make x --mesh-name 0123456789abcdef0123456789abcdef"}) {
        ToolRun r = Quillstream(usage);
        EXPECT_EQ(r.code, 2) << usage;
        EXPECT_NE(r.err, "") << usage;
    }
    ToolRun help = Quillstream("make --help");
    EXPECT_EQ(help.code, 0);
    for (const char* option : {"--grid", "--frames", "--steps", "--start", "--fps", "--version",
                               "--multi-file", "--no-tverts", "--per-sample-topology", "--artist",
                               "--project", "--mesh-name", "--notes"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST(QuillstreamProgram, VersionHelpAndUnknownCommands) {
    ToolRun version = Quillstream("--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind(std::string("quillstream ") + QS_PROJECT_VERSION + "\n", 0), 0u)
        << version.out;
    // The module the program would load, found where the build put it.
    const std::string module = std::string("plug-in module ") + QS_PROJECT_VERSION + ": ";
    const size_t at = version.out.find(module);
    ASSERT_NE(at, std::string::npos) << version.out;
    std::string modulePath = version.out.substr(at + module.size());
    modulePath.erase(modulePath.find_last_not_of("\r\n") + 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::u8path(modulePath)))
        << modulePath;

    const char* const commands[] = {"info", "make",  "check", "eval",
                                    "play", "stats", "dump",  "run"};
    ToolRun help = Quillstream("help");
    EXPECT_EQ(help.code, 0);
    for (const char* c : commands)
        EXPECT_NE(help.out.find("\n  " + std::string(c) + " "), std::string::npos) << c;
    ToolRun makeHelp = Quillstream("help make");
    EXPECT_EQ(makeHelp.code, 0);
    EXPECT_EQ(makeHelp.out, Quillstream("make --help").out);

    std::string listed;
    for (const char* c : commands) {
        if (!listed.empty())
            listed += ", ";
        listed += c;
    }
    for (const char* args : {"bogus", "", "help bogus"}) {
        ToolRun r = Quillstream(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_TRUE(OneErrorLine(r, "quillstream")) << args;
        EXPECT_NE(r.err.find("the commands are " + listed), std::string::npos) << r.err;
    }
}

TEST(QuillstreamProgram, ErrorsAreOneLineNamingTheCommandAndTheSystemsReason) {
    const std::string file = Quote(Scratch(L"wave.hmf"));
    ASSERT_EQ(Quillstream("make " + file + " --grid 3 --frames 4").code, 0);
    struct Case {
        std::string args;
        int code;
        std::string prefix;
    };
    const std::string missing = Scratch(L"missing.hmf");
    const std::string noFolder = Scratch(L"no/such/dir.hmf");
    const Case cases[] = {
        // The parser's own errors.
        {"info", 2, "quillstream info: "},
        {"info " + file + " --jsn", 2, "quillstream info: "},
        {"make x --grid 1", 2, "quillstream make: --grid: 1 lies outside 2 to 2048"},
        {"eval " + file + " --frame 0 --frame-offset 1.5", 2, "quillstream eval: --frame-offset"},
        {"play " + file + " --show-every 2.5 --viewport", 2, "quillstream play: --show-every"},
        // Where a number is expected, NaN and the infinities are not one.
        {"eval " + file + " --frame 0 --strength nan", 2, "quillstream eval: --strength: nan "},
        {"eval " + file + " --frame 0 --frame-scale inf", 2, "quillstream eval: --frame-scale"},
        {"play " + file + " --strength -inf", 2, "quillstream play: --strength"},
        {"play " + file + " --frame-scale NaN", 2, "quillstream play: --frame-scale"},
        // Files that cannot be opened or written, with the system's reason.
        {"info " + Quote(missing), 1,
         "quillstream info: " + missing +
             " could not be opened for reading: No such file or directory"},
        {"eval " + Quote(missing) + " --frame 0", 1,
         "quillstream eval: " + missing + " could not be opened for reading: "},
        {"make " + Quote(noFolder), 1,
         "quillstream make: " + noFolder + " could not be written: No such file or directory"},
    };
    for (const Case& c : cases) {
        ToolRun r = Quillstream(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_TRUE(OneErrorLine(r, c.prefix)) << c.args;
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(noFolder)));

    // The help states each option's own type.
    const std::string eval = Quillstream("eval --help").out;
    for (const char* shown : {"--frame-offset INT in [", "--show-every INT in [",
                              "--strength FLOAT in [", "--in hide|hold|repeat"})
        EXPECT_NE(eval.find(shown), std::string::npos) << shown;
    EXPECT_EQ(eval.find("INT:"), std::string::npos) << eval;
}

// A sample that cannot be built fails the command: play goes on and exits 1 naming the
// frames, export and view write nothing, eval exits 1; each gives the reader's reason.
TEST(QuillstreamProgram, FramesThatCannotBeBuiltFailTheCommand) {
    // Every sample shares sample 0's faces, one of which names a vertex the grid lacks.
    cachewriter::CacheDesc corrupt = SmallWave();
    corrupt.samples[0].faces[0].v[0] = 99;
    const std::string bad = WriteCache(corrupt, L"corrupt.hmf");
    const std::string good = WriteCache(SmallWave(), L"intact.hmf");
    const std::string base = Scratch(L"gap");
    ASSERT_EQ(
        Quillstream("make " + Quote(base + ".hmf") + " --multi-file --frames 6 --grid 3").code, 0);
    std::filesystem::remove(base + "0003.hmf");
    const std::string gap = Quote(base + "0000.hmf");
    const std::string faces = " could not be built: face indices reach vertex 99 of 9 vertices";
    const std::string missing = " could not be read: a frame file of the set is missing";
    struct Case {
        std::string args;
        std::string error;
    };
    const Case cases[] = {
        {"play " + bad,
         "quillstream play: 12 of 12 frames could not be built (0 to 11): the sample of entry 0" +
             faces},
        {"play " + bad + " --json-lines", "quillstream play: 12 of 12 frames"},
        {"play " + good + " " + bad,
         "quillstream play: 12 of 12 frames could not be built (0 to 11): the sample of entry 0 "
         "of " +
             Unquoted(bad) + faces},
        {"export " + bad + " --format pc2 -o " + Quote(Scratch(L"bad.pc2")),
         "quillstream export: frame 0: the sample of entry 0" + faces + "; nothing was written"},
        {"export " + gap + " --format obj -o " + Quote(Scratch(L"gap####.obj")),
         "quillstream export: frame 3: the sample of entry 3" + missing + "; nothing was written"},
        {"export " + gap + " --format pc2 -o " + Quote(Scratch(L"gap.pc2")),
         "quillstream export: frame 3: the sample of entry 3" + missing},
        {"eval " + gap + " --frame 3", "quillstream eval: the sample of entry 3" + missing},
        {"view " + gap + " --frame 3 --svg " + Quote(Scratch(L"gap.svg")),
         "quillstream view: the sample of entry 3" + missing + "; nothing was drawn"},
    };
    for (const Case& c : cases) {
        ToolRun r = Quillstream(c.args);
        EXPECT_EQ(r.code, 1) << c.args;
        // The plug-in's own listener lines come first; the command's error is the last line.
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.args << "\n" << r.err;
        const size_t lastLine = r.err.rfind('\n', r.err.size() - 2);
        EXPECT_EQ(r.err.find(c.error), lastLine == std::string::npos ? 0 : lastLine + 1) << r.err;
    }
    EXPECT_EQ(WrittenNames(), std::vector<std::string>{});
    // The intact frames of the set still export.
    EXPECT_EQ(
        Quillstream("export " + gap + " --format obj --to 2 -o " + Quote(Scratch(L"gap####.obj")))
            .code,
        0);
    EXPECT_EQ(WrittenNames().size(), 3u);
}

// Every command that loads through the plug-in says why the reader refuses the file, in the
// words info uses where info refuses it too.
TEST(QuillstreamProgram, LoadingCommandsGiveTheReadersReason) {
    const std::string text = Scratch(L"notes.hmf");
    std::ofstream(text) << "just some text, not a cache\n";
    const std::string future = Scratch(L"future.hmf");
    ASSERT_EQ(Quillstream("make " + Quote(future) + " --grid 2 --frames 2 --version 9").code, 0);
    // Cut inside the last sample's array block: the header and HEAD are whole.
    std::vector<unsigned char> bytes = cachewriter::BuildCacheBytes(SmallWave());
    bytes.resize(bytes.size() - 40);
    const std::string cut = Scratch(L"cut.hmf");
    ASSERT_TRUE(WriteBinaryFile(qs_test::ScratchPath(L"cut.hmf"), bytes));
    struct Case {
        std::string file;
        std::string reason;  // after the path
    };
    // The sample and byte check names: a refused load names them too. Before: the whole file
    // was refused naming no sample.
    const nlohmann::json checked =
        nlohmann::json::parse(Quillstream("check --json " + Quote(cut)).out)["findings"][0];
    const Case cases[] = {
        {text, " is not a cache file"},
        {future,
         " is version 9 requiring reader version 9; readers take version 4 and later "
         "requiring reader version 6 or earlier"},
        // Where the check finds the fault, and how far a file still being written could be read.
        {cut, " could not be read: the array block runs past the end of the file (sample " +
                  checked["sample"].dump() + ", byte " + checked["offset"].dump() +
                  "; 11 of 12 samples read)"},
    };
    for (const Case& c : cases) {
        if (c.file != cut) {
            EXPECT_TRUE(OneErrorLine(Quillstream("info " + Quote(c.file)),
                                     "quillstream info: " + c.file + c.reason));
        }
        for (const std::string command :
             {"eval --frame 0", "play", "stats", "dump", "export --format pc2 -o x.pc2",
              "view --frame 0 --svg x.svg"}) {
            const std::string name = command.substr(0, command.find(' '));
            const std::string rest =
                command.size() > name.size() ? command.substr(name.size()) : "";
            ToolRun r = Quillstream(name + " " + Quote(c.file) + rest);
            EXPECT_EQ(r.code, 1) << command << " " << c.file;
            EXPECT_NE(r.err.find("quillstream " + name + ": " + c.file + c.reason + "\n"),
                      std::string::npos)
                << r.err;
        }
    }
}

#ifndef _WIN32
// Paths are the system's bytes: one that is not UTF-8 is refused, never cut short into another.
// Every output goes through a temporary name of its own: a link planted where a predictable one
// would be is never followed, and a name that is not a regular file is refused and kept.
TEST(QuillstreamProgram, OutputsNeverFollowLinksNorReplaceWhatIsNotAFile) {
    const std::string victim = Scratch(L"victim");
    std::ofstream(victim) << "keep";
    const std::string example = Quote(QS_EXAMPLES_DIR "/wave.hmf");
    for (const std::string& args :
         {"make " + Quote(victim + "\xff.hmf"), "info " + Quote(victim + "\xff.hmf"),
          "export " + example + " --format pc2 -o " + Quote(victim + "\xff.hmf")}) {
        ToolRun r = Quillstream(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_TRUE(OneErrorLine(r, "quillstream ")) << args;
        EXPECT_NE(r.err.find("\\xFF.hmf\" is not UTF-8 text"), std::string::npos) << r.err;
    }

    const std::string fifo = Scratch(L"fifo.obj");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string out = Scratch(L"out.pc2");
    std::filesystem::create_symlink(victim, out + ".partial");
    const std::string svg = Scratch(L"out.svg");
    std::filesystem::create_symlink(victim, svg + ".partial");
    struct Case {
        std::string args;
        std::string error;  // empty: the command succeeds
    };
    const Case cases[] = {
        {"export " + example + " --format pc2 -o " + Quote(out), ""},
        {"view " + example + " --frame 0 --svg " + Quote(svg), ""},
        {"export " + example + " --format obj --to 0 -o " + Quote(fifo),
         "quillstream export: " + fifo +
             " could not be written: it exists and is not a regular file (a device, pipe or "
             "socket); nothing was written"},
        {"make " + Quote(out + ".partial"),
         "quillstream make: " + out +
             ".partial could not be written: it exists and is not a regular file (a symbolic "
             "link)"},
    };
    for (const Case& c : cases) {
        ToolRun r = Quillstream(c.args);
        EXPECT_EQ(r.code, c.error.empty() ? 0 : 1) << c.args << r.err;
        if (!c.error.empty()) {
            EXPECT_TRUE(OneErrorLine(r, c.error)) << c.args;
        }
    }
    EXPECT_EQ(Slurp(victim), "keep");
    EXPECT_TRUE(std::filesystem::is_symlink(out + ".partial"));
    struct stat st {};
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    for (const std::string& name : WrittenNames())
        EXPECT_TRUE(name == "out.pc2" || name == "out.svg" || name == "fifo.obj" ||
                    name.ends_with(".partial"))
            << name;
}
#endif

// An output that names an input of the same command, by any spelling or link, is refused with
// exit 2 before anything is written. Before: each of these replaced the input with exit 0.
TEST(QuillstreamProgram, AnOutputThatIsAnInputIsRefusedAndTheInputKept) {
    // Five vertices in triangles: no warning line before the error.
    const std::string obj = qs_test::WriteScratchFile(
        "victim.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nv 2 0 0\nf 1 2 3\nf 2 4 3\n");
    const std::string pc2 =
        qs_test::WriteScratchFile("victim.pc2", qs_test::Pc2Bytes(qs_test::MovingPoints(5, 2)));
    const std::string link = Scratch(L"link.pc2");
    std::filesystem::create_hard_link(qs_test::FsPath(qs_test::ScratchPath(L"victim.pc2")),
                                      qs_test::FsPath(qs_test::ScratchPath(L"link.pc2")));
    qs_test::WriteScratchFile("seq_0001.obj", qs_test::QuadAndTriangleObj());
    qs_test::WriteScratchFile("seq_0002.obj", qs_test::QuadAndTriangleObj());
    const std::string cache = Scratch(L"w.hmf");
    std::filesystem::copy_file(std::filesystem::u8path(QS_EXAMPLES_DIR "/wave.hmf"),
                               qs_test::FsPath(qs_test::ScratchPath(L"w.hmf")));
    ASSERT_EQ(Quillstream("make " + Quote(Scratch(L"set.hmf")) + " --multi-file --frames 3").code,
              0);
    const std::string dir = WideToUtf8(qs_test::ScratchDir());
    const std::string inputs = " " + Quote(obj) + " " + Quote(pc2) + " -o ";
    const struct {
        std::string args;
        std::string output;
    } cases[] = {
        {"convert" + inputs + Quote(pc2), pc2},
        {"convert" + inputs + Quote(obj), obj},
        {"convert" + inputs + Quote(link), link},
        {"convert " + Quote(dir + "seq_####.obj") + " -o " + Quote(dir + "seq_0002.obj"),
         dir + "seq_0002.obj"},
        {"export " + Quote(cache) + " --format pc2 -o " + Quote(cache), cache},
        {"export " + Quote(cache) + " --format pc2 -o " + Quote(dir + "./w.hmf"), dir + "./w.hmf"},
        {"export " + Quote(dir + "set0001.hmf") + " --format obj --from 0 --to 2 -o " +
             Quote(dir + "set####.hmf"),
         dir + "set0000.hmf"},
        {"view " + Quote(cache) + " --frame 0 --svg " + Quote(cache), cache},
    };
    const std::string kept = Slurp(pc2) + Slurp(obj) + Slurp(cache) + Slurp(dir + "set0000.hmf") +
                             Slurp(dir + "seq_0002.obj");
    for (const auto& c : cases) {
        ToolRun r = Quillstream(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_TRUE(OneErrorLine(r, "quillstream ")) << c.args;
        EXPECT_NE(r.err.find(c.output + " is"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("an input of this command"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
    EXPECT_EQ(Slurp(pc2) + Slurp(obj) + Slurp(cache) + Slurp(dir + "set0000.hmf") +
                  Slurp(dir + "seq_0002.obj"),
              kept);
    std::vector<std::string> names = WrittenNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"link.pc2", "seq_0001.obj", "seq_0002.obj",
                                               "victim.obj", "victim.pc2"}));
}

// A cache placed at frame 1001: info says where it starts, a play of frames that show nothing
// says so and fails, and --frame-offset plays it. convert refuses to end at the frame number
// that marks an unfinished save. A multi-file set's own name leads to its first file.
TEST(QuillstreamProgram, TheStartFrameIsShownAndARangeThatShowsNothingSaysSo) {
    const std::string obj = qs_test::WriteScratchFile(
        "shot.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nv 2 0 0\nf 1 2 3\nf 2 4 3\n");
    const std::string pc2 =
        qs_test::WriteScratchFile("shot.pc2", qs_test::Pc2Bytes(qs_test::MovingPoints(5, 3)));
    const std::string out = Scratch(L"s1001.hmf");
    const std::string convert = "convert " + Quote(obj) + " " + Quote(pc2) + " -o " + Quote(out);
    ASSERT_EQ(Quillstream(convert + " --start 1001").code, 0);
    ToolRun info = Quillstream("info " + Quote(out));
    EXPECT_NE(info.out.find("\nFrame Range: 1001 to 1003\n"), std::string::npos) << info.out;

    ToolRun none = Quillstream("play " + Quote(out) + " --from 1001 --to 1003");
    EXPECT_EQ(none.code, 1);
    EXPECT_TRUE(OneErrorLine(none,
                             "quillstream play: no frame from 1001 to 1003 shows a sample "
                             "of the cache; --from and --to are scene frames"));
    ToolRun placed =
        Quillstream("play " + Quote(out) + " --from 1001 --to 1004 --frame-offset 1001");
    EXPECT_EQ(placed.code, 0);
    EXPECT_EQ(placed.err,
              "quillstream play: warning: frame 1004 shows no sample of the cache (--in and --out "
              "hide what lies outside it)\n");

    std::filesystem::remove(qs_test::FsPath(qs_test::ScratchPath(L"s1001.hmf")));
    ToolRun reserved = Quillstream(convert + " --start 2147483645");
    EXPECT_EQ(reserved.code, 1);
    EXPECT_TRUE(OneErrorLine(reserved, "quillstream convert: " + pc2 +
                                           ": 3 frames from frame 2147483645 pass the last frame "
                                           "a cache can number (2147483646)"))
        << reserved.err;
    EXPECT_FALSE(std::filesystem::exists(qs_test::FsPath(qs_test::ScratchPath(L"s1001.hmf"))));
    EXPECT_EQ(Quillstream(convert + " --start 2147483644").code, 0);

    ASSERT_EQ(Quillstream("make " + Quote(Scratch(L"set.hmf")) + " --multi-file --frames 2").code,
              0);
    ToolRun set = Quillstream("play " + Quote(Scratch(L"set.hmf")));
    EXPECT_EQ(set.code, 1);
    EXPECT_TRUE(OneErrorLine(set, "quillstream play: " + Scratch(L"set.hmf") +
                                      " could not be opened for reading: No such file or "
                                      "directory (a multi-file set is opened by one of its "
                                      "files, such as " +
                                      Scratch(L"set0000.hmf") + ")"))
        << set.err;
}

#ifndef _WIN32
// A FIFO (or a device) given as an input is refused before anything waits on it. Before:
// convert, info, check and eval waited for a writer for ever.
TEST(QuillstreamProgram, InputsThatAreNotRegularFilesAreRefusedWithoutWaiting) {
    const std::string fifo = Scratch(L"fifo.obj");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string pc2 =
        qs_test::WriteScratchFile("shot.pc2", qs_test::Pc2Bytes(qs_test::MovingPoints(5, 2)));
    const std::string other = Scratch(L"fifo_0001.obj");
    ASSERT_EQ(mkfifo(other.c_str(), 0600), 0);
    const std::string reason = " could not be opened for reading: a FIFO, not a regular file";
    const struct {
        std::string args;
        std::string error;
    } cases[] = {
        {"convert " + Quote(fifo) + " " + Quote(pc2) + " -o x.hmf",
         "quillstream convert: " + fifo + reason},
        {"convert " + Quote(Scratch(L"fifo_####.obj")) + " -o x.hmf",
         "quillstream convert: " + other + reason},
        {"info " + Quote(fifo), "quillstream info: " + fifo + reason},
        {"check " + Quote(fifo), "quillstream check: " + fifo + reason},
        {"eval " + Quote(fifo) + " --frame 0", "quillstream eval: " + fifo + reason},
        {"info /dev/null",
         "quillstream info: /dev/null could not be opened for reading: a "
         "device, not a regular file"},
    };
    for (const auto& c : cases) {
        ToolRun r = Quillstream(c.args);
        EXPECT_EQ(r.code, 1) << c.args;
        EXPECT_EQ(r.err, c.error + "\n") << c.args;
    }
}
#endif

// Errors in the program's own words: what the option parser would have said of its internals
// ("Could not convert", "{obj->0,pc2->1}", "INT:INT"), a hexadecimal number taken as decimal, a
// cache given for the OBJ blamed on the point cache, a failed check without its stderr line.
TEST(QuillstreamProgram, ErrorsSpeakTheProgramsOwnWords) {
    const std::string example = Quote(QS_EXAMPLES_DIR "/wave.hmf");
    const std::string pc2 =
        qs_test::WriteScratchFile("shot.pc2", qs_test::Pc2Bytes(qs_test::MovingPoints(5, 2)));
    const struct {
        std::string args;
        std::string error;
    } usage[] = {
        {"export " + example + " --format fbx -o x.obj",
         "quillstream export: --format: fbx is not one of obj|pc2"},
        {"eval " + example + " --frame abc",
         "quillstream eval: --frame: abc is not a whole number"},
        {"eval " + example + " --time 1e3", "quillstream eval: --time: 1e3 is not a whole number"},
        {"play " + example + " --from x", "quillstream play: --from: x is not a whole number"},
        {"make x.hmf --frames 0x10", "quillstream make: --frames: 0x10 is not a whole number"},
        {"view " + example + " --frame 0 --svg x.svg --width abc",
         "quillstream view: --width: abc is not a whole number"},
    };
    for (const auto& c : usage) {
        ToolRun r = Quillstream(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_TRUE(OneErrorLine(r, c.error)) << c.args;
    }
    EXPECT_NE(Quillstream("view --help").out.find("--width INT in [16 - 16384]"),
              std::string::npos);
    EXPECT_NE(Quillstream("export --help").out.find("--format obj|pc2"), std::string::npos);
    const std::string objAsCache = Scratch(L"exp_####.hmf");
    ToolRun warned =
        Quillstream("export " + example + " --format obj --to 0 -o " + Quote(objAsCache));
    EXPECT_EQ(warned.code, 0);
    EXPECT_EQ(warned.err, "quillstream export: warning: " + objAsCache +
                              ": OBJ text under a cache's extension (.hmf); .obj names it for "
                              "other tools\n");

    ToolRun cacheForObj = Quillstream("convert " + example + " " + Quote(pc2) + " -o x.hmf");
    EXPECT_EQ(cacheForObj.code, 1);
    EXPECT_TRUE(OneErrorLine(cacheForObj, std::string("quillstream convert: ") + QS_EXAMPLES_DIR +
                                              "/wave.hmf: a cache file, not an OBJ"));

    cachewriter::CacheDesc bad = qs_test::TriangleCache(3);
    bad.samples[1].faces = {cachewriter::FaceRecord{{0, 1, 9}, 1, 7}};
    bad.samples[1].tvFaces = {cachewriter::TVFaceRecord{{0, 1, 2}}};
    bad.samples[1].faceIndex = hmf::kOwnArray;
    const std::string file = Scratch(L"bad.hmf");
    ASSERT_TRUE(cachewriter::WriteCacheFile(bad, qs_test::ScratchPath(L"bad.hmf")));
    ToolRun check = Quillstream("check " + Quote(file));
    EXPECT_EQ(check.code, 1);
    EXPECT_EQ(check.err, "quillstream check: " + file + ": 1 error\n");
}
