// `quillstream info` and the files `make` writes for it: the panel's lines, the JSON
// summary, and what readers refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cachefile/Format.h"
#include "tests/support/ToolProcess.h"

using namespace qs_test;

TEST(InfoCommand, MakeThenInfoShowsTheSevenPanelLines) {
    const std::string file = Scratch(L"wave.hmf");
    // The artist name holds non-ASCII UTF-8 bytes. They must come back byte for byte in both the
    // text panel and the JSON.
    ToolRun make =
        Quillstream("make " + Quote(file) +
                    " --grid 6 --frames 12 --fps 24 --artist \"Ann \xC3\x89vora\" --project r2"
                    " --mesh-name waveGrid --notes \"Test wave\"");
    ASSERT_EQ(make.code, 0) << make.err;

    ToolRun info = Quillstream("info " + Quote(file));
    EXPECT_EQ(info.code, 0) << info.err;
    // Checks the whole panel text exactly, including the rounded size and the frame range derived
    // from 12 frames starting at 0.
    EXPECT_EQ(info.out,
              "Frames: 12 (24 fps)\n"
              "Size: 8 KB\n"
              "Ver: 6\n"
              "Mesh Name: waveGrid\n"
              "Artist: Ann \xC3\x89vora\n"
              "Project/Revision: r2\n"
              "Notes: Test wave\n"
              "Frame Range: 0 to 11\n");

    ToolRun json = Quillstream("info " + Quote(file) + " --json");
    EXPECT_EQ(json.code, 0);
    nlohmann::json j = nlohmann::json::parse(json.out);
    ASSERT_TRUE(j.is_object());
    // Seventeen keys: the seven panel strings, valid, the eight typed integers and multiFile.
    EXPECT_EQ(j.size(), 17u);
    for (const char* key : {"frames", "size", "version", "meshName", "artist", "project", "notes"})
        EXPECT_TRUE(j.contains(key) && j[key].is_string()) << key;
    EXPECT_EQ(j["frames"], "12 (24 fps)");
    EXPECT_EQ(j["artist"], "Ann \xC3\x89vora");
    EXPECT_EQ(j["version"], "6");
    // The same facts typed, for scripts.
    EXPECT_EQ(j["valid"], true);
    for (const char* key : {"formatVersion", "readerVersion", "startFrame", "endFrame", "fps",
                            "steps", "samples", "bytes"})
        EXPECT_TRUE(j[key].is_number_integer()) << key;
    EXPECT_EQ(j["formatVersion"], 6);
    EXPECT_EQ(j["readerVersion"], 6);
    EXPECT_EQ(j["multiFile"], false);
    EXPECT_EQ(j["startFrame"], 0);
    EXPECT_EQ(j["endFrame"], 11);
    EXPECT_EQ(j["fps"], 24);
    EXPECT_EQ(j["steps"], 1);
    EXPECT_EQ(j["samples"], 12);
    // bytes is the file's size on disk.
    EXPECT_EQ(j["bytes"], std::filesystem::file_size(std::filesystem::u8path(file)));
}

// Whatever the version's convention for the HEAD's end, endFrame is the last cached frame.
TEST(InfoCommand, InfoJsonCountsFramesAndSamplesOfEveryVersion) {
    struct Case {
        const char* args;
        const wchar_t* inspected;  // make writes "set.hmf", or the frame files "setNNNN.hmf"
        bool multiFile;
        int start, end, steps, samples;
    };
    // endFrame is start + frames - 1, and samples is frames × steps. For example, 10 + 5 - 1 = 14
    // and 5 × 3 = 15, or -2 + 2 - 1 = -1 and 2 × 2 = 4. A multi-file cache is read through its
    // first frame file.
    const Case cases[] = {
        {"--version 6 --start 10 --frames 5 --steps 3", L"set.hmf", false, 10, 14, 3, 15},
        {"--version 5 --frames 4", L"set.hmf", false, 0, 3, 1, 4},
        {"--version 4 --start -2 --frames 2 --steps 2", L"set.hmf", false, -2, -1, 2, 4},
        {"--version 5 --frames 3 --steps 2 --multi-file", L"set0001.hmf", true, 0, 2, 2, 6},
    };
    for (const Case& c : cases) {
        // Every case runs make into the same set.hmf name.
        ASSERT_EQ(Quillstream("make " + Quote(Scratch(L"set.hmf")) + " --grid 2 " + c.args).code, 0)
            << c.args;
        ToolRun r = Quillstream("info --json " + Quote(Scratch(c.inspected)));
        EXPECT_EQ(r.code, 0) << c.args << r.err;
        const nlohmann::json j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["multiFile"], c.multiFile) << c.args;
        EXPECT_EQ(j["startFrame"], c.start) << c.args;
        EXPECT_EQ(j["endFrame"], c.end) << c.args;
        EXPECT_EQ(j["steps"], c.steps) << c.args;
        EXPECT_EQ(j["samples"], c.samples) << c.args;
    }
}

TEST(InfoCommand, InfoExitsOneAfterTheSummaryOfWhatReadersRefuse) {
    const std::string cache = Scratch(L"good.hmf");
    ASSERT_EQ(Quillstream("make " + Quote(cache) + " --grid 2 --frames 2").code, 0);
    // Copies the good cache and truncates the copy to size bytes, returning the new path.
    const auto cut = [&](const wchar_t* name, std::uintmax_t size) {
        const std::string path = Scratch(name);
        std::filesystem::copy_file(std::filesystem::u8path(cache), std::filesystem::u8path(path));
        std::filesystem::resize_file(std::filesystem::u8path(path), size);
        return path;
    };
    const std::string text = Scratch(L"notes.hmf");
    std::ofstream(text) << "just some text, not a cache\n";
    const std::string empty = Scratch(L"empty.hmf");
    // Creating the stream alone leaves a zero-byte file.
    std::ofstream{empty};
    const std::string v3 = Scratch(L"v3.hmf"), r7 = Scratch(L"r7.hmf");
    ASSERT_EQ(Quillstream("make " + Quote(v3) + " --version 3 --frames 2").code, 0);
    ASSERT_EQ(Quillstream("make " + Quote(r7) + " --reader-version 7 --frames 2").code, 0);
    struct Case {
        std::string path;
        const char* notes;
        int formatVersion;  // -1: null
    };
    // The header-only copy is cut to the header plus four bytes. It still exits 1, with blank
    // notes, although its format version 6 is read. The version 3 file and the reader-version 7
    // file each name a version in their notes.
    const Case cases[] = {
        {text, "Invalid Format", -1},
        {empty, "Invalid Format", -1},
        {cut(L"cut256.hmf", 256), "Invalid Format", -1},
        {cut(L"headless.hmf", hmf::kHeaderSize + 4), "", 6},
        {v3, "Unsupported File Version: 3", 3},
        {r7, "Unsupported File Version: 6", 6},
    };
    for (const Case& c : cases) {
        ToolRun r = Quillstream("info " + Quote(c.path));
        EXPECT_EQ(r.code, 1) << c.path;
        // Even on failure the panel prints all eight labels. Only Notes has a value, which may be
        // blank.
        EXPECT_EQ(r.out, std::string("Frames: \nSize: \nVer: \nMesh Name: \nArtist: \n"
                                     "Project/Revision: \nNotes: ") +
                             c.notes + "\nFrame Range: \n")
            << c.path;
        // stderr is exactly one line, and it starts with the command and the path.
        EXPECT_EQ(r.err.rfind("quillstream info: " + c.path + " ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;

        ToolRun json = Quillstream("info --json " + Quote(c.path));
        EXPECT_EQ(json.code, 1) << c.path;
        const nlohmann::json j = nlohmann::json::parse(json.out);
        EXPECT_EQ(j["valid"], false) << c.path;
        EXPECT_EQ(j["notes"], c.notes) << c.path;
        // The sentinel -1 in the table means the version could not be read and must be null.
        if (c.formatVersion < 0) {
            EXPECT_TRUE(j["formatVersion"].is_null()) << c.path;
        } else {
            EXPECT_EQ(j["formatVersion"], c.formatVersion) << c.path;
        }
        for (const char* key : {"multiFile", "startFrame", "endFrame", "fps", "steps", "samples"})
            EXPECT_TRUE(j[key].is_null()) << c.path << " " << key;
        // bytes is still reported for refused files; for the empty file it is 0.
        EXPECT_EQ(j["bytes"], std::filesystem::file_size(std::filesystem::u8path(c.path)));
    }
}

// A sound header over samples cut short (a file still being written, or cut by a copy): the
// summary is shown and one line says that only the header was read.
TEST(InfoCommand, InfoWarnsOfSamplesTheHeaderPromisesAndTheFileLacks) {
    const std::string cache = Scratch(L"whole.hmf");
    ASSERT_EQ(Quillstream("make " + Quote(cache) + " --grid 4 --frames 3").code, 0);
    ToolRun whole = Quillstream("info " + Quote(cache));
    EXPECT_EQ(whole.code, 0);
    EXPECT_EQ(whole.err, "");
    const std::string cut = Scratch(L"cut-at-two-thirds.hmf");
    std::filesystem::copy_file(std::filesystem::u8path(cache), std::filesystem::u8path(cut));
    // Keeping the first two thirds leaves the header whole but the samples it promises short.
    std::filesystem::resize_file(
        std::filesystem::u8path(cut),
        std::filesystem::file_size(std::filesystem::u8path(cache)) * 2 / 3);
    ToolRun r = Quillstream("info " + Quote(cut));
    // Unlike the refused files, this one exits 0 with the full summary. Only a warning goes to
    // stderr.
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("Frames: 3"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.rfind("quillstream info: warning: only the header was read; " + cut +
                              " could not be read: ",
                          0),
              0u)
        << r.err;
    // The warning names the sample that could not be read, and it is the only line on stderr.
    EXPECT_NE(r.err.find("(sample "), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}
