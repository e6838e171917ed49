// The quillstream program, run as a user runs it: output texts and exit codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "host/TextConvert.h"
#include "tests/support/TestHost.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

struct ToolRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Read in text mode: the program ends its lines as its platform does.
std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Scratch(const std::wstring& name) { return WideToUtf8(qs_test::ScratchPath(name)); }

// Runs quillstream with `args` (already quoted for the shell).
ToolRun Quillstream(const std::string& args) {
    const std::string out = Scratch(L"stdout.txt"), err = Scratch(L"stderr.txt");
    std::string cmd = std::string("\"") + QS_QUILLSTREAM_EXE + "\" " + args + " >\"" + out + "\" 2>\"" + err + "\"";
    ToolRun r;
#ifdef _WIN32
    // cmd /c drops the first and last quote of a line that starts with one, so the whole line
    // is quoted once more; the wide call keeps non-ASCII arguments, which system() would pass
    // through the ANSI code page.
    std::wstring wide;
    Utf8ToWide("\"" + cmd + "\"", wide);
    r.code = _wsystem(wide.c_str());
#else
    int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

TEST(QuillstreamTool, MakeThenInfoShowsTheSevenPanelLines) {
    const std::string file = Scratch(L"wave.hmf");
    ToolRun make = Quillstream("make " + Quote(file) +
                           " --grid 6 --frames 12 --fps 24 --artist \"Ann \xC3\x89vora\" --project r2"
                           " --mesh-name waveGrid --notes \"Test wave\"");
    ASSERT_EQ(make.code, 0) << make.err;

    ToolRun info = Quillstream("info " + Quote(file));
    EXPECT_EQ(info.code, 0) << info.err;
    EXPECT_EQ(info.out,
              "Frames: 12 (24 fps)\n"
              "Size: 8 KB\n"
              "Ver: 6\n"
              "Mesh Name: waveGrid\n"
              "Artist: Ann \xC3\x89vora\n"
              "Project/Revision: r2\n"
              "Notes: Test wave\n");

    ToolRun json = Quillstream("info " + Quote(file) + " --json");
    EXPECT_EQ(json.code, 0);
    nlohmann::json j = nlohmann::json::parse(json.out);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j.size(), 7u);
    for (const char* key : {"frames", "size", "version", "meshName", "artist", "project", "notes"})
        EXPECT_TRUE(j.contains(key) && j[key].is_string()) << key;
    EXPECT_EQ(j["frames"], "12 (24 fps)");
    EXPECT_EQ(j["artist"], "Ann \xC3\x89vora");
    EXPECT_EQ(j["version"], "6");
}

TEST(QuillstreamTool, MakeWritesVersionsAndFrameFileSets) {
    const std::string base = Scratch(L"set");
    ToolRun make = Quillstream("make " + Quote(base + ".hmf") + " --multi-file --frames 3 --steps 2 --version 5 --no-tverts");
    ASSERT_EQ(make.code, 0) << make.err;
    for (const char* suffix : {"0000.hmf", "0001.hmf", "0002.hmf"})
        EXPECT_TRUE(std::filesystem::exists(base + suffix)) << suffix;
    EXPECT_FALSE(std::filesystem::exists(base + "0003.hmf"));
    ToolRun info = Quillstream("info " + Quote(base + "0001.hmf"));
    EXPECT_NE(info.out.find("Ver: 5\n"), std::string::npos) << info.out;

    const std::string old = Scratch(L"v4.hmf");
    ASSERT_EQ(Quillstream("make " + Quote(old) + " --version 4 --frames 60 --fps 30 --per-sample-topology").code, 0);
    EXPECT_NE(Quillstream("info " + Quote(old)).out.find("Frames: 3 (30 fps)\n"), std::string::npos);
}

TEST(QuillstreamTool, ExitCodesSeparateFailureFromUsage) {
    const std::string text = Scratch(L"notes.hmf");
    std::ofstream(text) << "just some text, not a cache\n";
    ToolRun invalid = Quillstream("info " + Quote(text));
    EXPECT_EQ(invalid.code, 0);
    EXPECT_EQ(invalid.out,
              "Frames: \nSize: \nVer: \nMesh Name: \nArtist: \nProject/Revision: \nNotes: Invalid Format\n");

    ToolRun missing = Quillstream("info " + Quote(Scratch(L"missing.hmf")));
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("could not be opened"), std::string::npos);
    EXPECT_EQ(Quillstream("info " + Quote(WideToUtf8(qs_test::ScratchDir()))).code, 1);  // a folder
    EXPECT_EQ(Quillstream("make " + Quote(Scratch(L"no/such/dir.hmf"))).code, 1);

    for (const char* usage : {"", "info", "bogus", "info a b", "info --jsn x", "make", "make x --grid 1",
                              "make x --steps 0", "make x --frames many", "make x --mesh-name 0123456789abcdef0123456789abcdef"}) {
        ToolRun r = Quillstream(usage);
        EXPECT_EQ(r.code, 2) << usage;
        EXPECT_NE(r.err, "") << usage;
    }
    ToolRun help = Quillstream("make --help");
    EXPECT_EQ(help.code, 0);
    for (const char* option : {"--grid", "--frames", "--steps", "--start", "--fps", "--version", "--multi-file",
                               "--no-tverts", "--per-sample-topology", "--artist", "--project", "--mesh-name", "--notes"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST(QuillstreamTool, CheckPassesWhatMakeWritesAndNamesEachProblem) {
    const std::string base = Scratch(L"set");
    ASSERT_EQ(Quillstream("make " + Quote(base + ".hmf") + " --multi-file --frames 3 --steps 2 --grid 3").code, 0);
    ToolRun clean = Quillstream("check " + Quote(base + "0000.hmf"));
    EXPECT_EQ(clean.code, 0) << clean.out;
    EXPECT_EQ(clean.out, "6 samples checked, 0 problems\n");

    std::filesystem::remove(base + "0001.hmf");
    ToolRun missing = Quillstream("check " + Quote(base + "0000.hmf"));
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.out, base + "0001.hmf: byte 0: frame file of frame 1 is missing\n"
                               "4 samples checked, 1 problem\n");

    // A file cut off inside the block of its second sample.
    const std::string single = Scratch(L"cut.hmf");
    ASSERT_EQ(Quillstream("make " + Quote(single) + " --frames 2 --grid 3 --no-tverts").code, 0);
    std::filesystem::resize_file(single, std::filesystem::file_size(single) - 40);
    ToolRun cut = Quillstream("check " + Quote(single));
    EXPECT_EQ(cut.code, 1);
    EXPECT_NE(cut.out.find("sample 1, byte "), std::string::npos) << cut.out;
    EXPECT_NE(cut.out.find("block runs past the end of the file"), std::string::npos) << cut.out;
    EXPECT_NE(cut.out.find("1 sample checked, 1 problem\n"), std::string::npos) << cut.out;

    EXPECT_EQ(Quillstream("check " + Quote(Scratch(L"absent.hmf"))).code, 1);
    EXPECT_EQ(Quillstream("check").code, 2);
}
