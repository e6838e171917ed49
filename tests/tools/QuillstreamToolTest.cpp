// The quillstream program, run as a user runs it: output texts and exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cachefile/Format.h"
#include "cachewriter/CacheWriter.h"
#include "cachewriter/WaveGenerator.h"
#include "host/BinaryFile.h"
#include "host/Box3.h"
#include "host/Point3.h"
#include "host/TextConvert.h"
#include "host/core/Host.h"
#include "registry/CacheLink.h"
#include "registry/CacheStats.h"
#include "registry/HolderAccess.h"
#include "tests/support/CacheFixtures.h"
#include "tests/support/MiniPng.h"
#include "tests/support/MiniXml.h"
#include "tests/support/ShotFixtures.h"
#include "tests/support/TestHost.h"

#ifdef _WIN32
#include "host/SystemWindows.h"
#else
#include <sys/stat.h>
#include <sys/wait.h>
#endif

namespace {

// The outcome of one run of the program: its exit code and everything it wrote to stdout and
// stderr, read back as text.
struct ToolRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Read in text mode: the program ends its lines as its platform does.
std::string Slurp(const std::string& path) {
    // A file that cannot be opened reads as an empty string. A missing capture then compares
    // unequal instead of throwing.
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Scratch paths are built wide and handed on as UTF-8, the form in which every command line here
// is assembled.
std::string Scratch(const std::wstring& name) {
    return WideToUtf8(qs_test::ScratchPath(name));
}

#ifdef _WIN32
// Opens a file for the child process to use as a standard handle. A write uses CREATE_ALWAYS,
// which empties any earlier capture; a read uses OPEN_EXISTING.
HANDLE InheritableFile(const std::string& path, bool write) {
    // bInheritHandle is TRUE. Without it the handle would not pass to the child, even though
    // CreateProcessW is called with inheritance on.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    std::wstring wide;
    Utf8ToWide(path, wide);
    // Read and write sharing lets other opens of the same file succeed while this handle is held.
    // On failure CreateFileW returns INVALID_HANDLE_VALUE, which RunProgram skips when it closes
    // the handles.
    return CreateFileW(wide.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts the program itself rather than a command interpreter that starts it: under Wine every
// cmd.exe is one more process that can fail on its own, and its exit code would stand in for
// the program's. The program parses the command line exactly as it would from a console; the
// wide call keeps non-ASCII arguments.
int RunProgram(const std::string& commandLine, const std::string& out, const std::string& err) {
    std::wstring line;
    Utf8ToWide(commandLine, line);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // STARTF_USESTDHANDLES makes the child take the three handles set below instead of the test's
    // own. The handles reach the child only because CreateProcessW is called with handle
    // inheritance on.
    startup.dwFlags = STARTF_USESTDHANDLES;
    // Standard input is the NUL device, so a program that reads its input sees end of file at once
    // instead of waiting.
    startup.hStdInput = InheritableFile("NUL", false);
    startup.hStdOutput = InheritableFile(out, true);
    startup.hStdError = InheritableFile(err, true);
    PROCESS_INFORMATION process{};
    // If the process cannot be started, this stays at the DWORD value of -1, which the cast back
    // to int returns as -1.
    DWORD code = static_cast<DWORD>(-1);
    // The command line is passed as the writable buffer line.data(), because CreateProcessW may
    // change the text it is given.
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process)) {
        // The wait must come before the exit code is read. For a process still running,
        // GetExitCodeProcess would report STILL_ACTIVE instead of a real exit code.
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        ADD_FAILURE() << "could not start " << commandLine << " (error " << GetLastError() << ")";
    }
    // The handles are closed only after the child has ended, so the captures are complete when
    // Quillstream reads them. A handle that failed to open is skipped.
    for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    return static_cast<int>(code);
}
#else
// On POSIX the shell does the redirection. Both capture paths sit in double quotes so that scratch
// paths with spaces stay whole.
int RunProgram(const std::string& commandLine, const std::string& out, const std::string& err) {
    const std::string shell = commandLine + " </dev/null >\"" + out + "\" 2>\"" + err + "\"";
    int status = std::system(shell.c_str());
    // std::system returns a wait status. Only a normal exit yields the program's own code; a run
    // ended by a signal gives -1, which no expected code matches.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

// Runs quillstream with `args` (already quoted as a command line).
ToolRun Quillstream(const std::string& args) {
    // Every run writes to the same two scratch files and reads them back at once. Each ToolRun
    // therefore holds only its own run's output, and the next run overwrites the files.
    const std::string out = Scratch(L"stdout.txt"), err = Scratch(L"stderr.txt");
    ToolRun r;
    // The program's own path is quoted because the build folder may hold spaces. The arguments
    // follow as the caller quoted them.
    r.code = RunProgram(std::string("\"") + QS_QUILLSTREAM_EXE + "\" " + args, out, err);
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

// Wraps the text in double quotes without escaping anything inside it.
std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

// The headless windows are pictured as SVG, the system's windows as PNG of their own pixels.
#ifdef QS_REAL_WINDOWS
constexpr const char* kPictureOption = "--png";
constexpr const char* kOtherPictureOption = "--svg";
#else
// Tests that picture windows use kPictureOption. kOtherPictureOption is the option this build
// refuses, so each build tests both the accepted and the refused form.
constexpr const char* kPictureOption = "--svg";
constexpr const char* kOtherPictureOption = "--png";
#endif

// Strips one pair of surrounding quotes, turning a quoted argument back into the path the program
// names in its errors. A string shorter than two characters, or one not quoted at both ends, comes
// back unchanged.
std::string Unquoted(const std::string& s) {
    return s.size() >= 2 && s.front() == '"' && s.back() == '"' ? s.substr(1, s.size() - 2) : s;
}

// One line on stderr, starting with `prefix`.
::testing::AssertionResult OneErrorLine(const ToolRun& r, const std::string& prefix) {
    // Passes only when stderr starts with the prefix and holds exactly one newline, which must be
    // its last character. rfind at position 0 tests the start. Two lines, or a line without its
    // end, fail and show the whole stderr.
    if (r.err.rfind(prefix, 0) != 0 || r.err.find('\n') != r.err.size() - 1)
        return ::testing::AssertionFailure() << "stderr: [" << r.err << "]";
    return ::testing::AssertionSuccess();
}

}  // namespace

// make writes a 6 x 6 grid of 12 frames at one step a frame. info must then read back every field
// make was given.
TEST(QuillstreamTool, MakeThenInfoShowsTheSevenPanelLines) {
    const std::string file = Scratch(L"wave.hmf");
    ToolRun make =
        Quillstream("make " + Quote(file) +
                    " --grid 6 --frames 12 --fps 24 --artist \"Ann \xC3\x89vora\" --project r2"
                    " --mesh-name waveGrid --notes \"Test wave\"");
    ASSERT_EQ(make.code, 0) << make.err;

    ToolRun info = Quillstream("info " + Quote(file));
    EXPECT_EQ(info.code, 0) << info.err;
    // The panel text is fixed line by line. The non-ASCII artist name must come back as the same
    // UTF-8 bytes, and the frame range runs from 0 to 12 - 1 = 11.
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
    // 17 keys: the seven panel texts as strings, plus valid, formatVersion, readerVersion,
    // multiFile, startFrame, endFrame, fps, steps, samples and bytes.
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
    // samples counts every entry of the cache: 12 frames times 1 step gives 12.
    EXPECT_EQ(j["steps"], 1);
    EXPECT_EQ(j["samples"], 12);
    // bytes is the size on disk. It is compared with the file's size read through u8path, so the
    // UTF-8 scratch path is taken as UTF-8 on every platform.
    EXPECT_EQ(j["bytes"], std::filesystem::file_size(std::filesystem::u8path(file)));
}

// Whatever the version's convention for the HEAD's end, endFrame is the last cached frame.
TEST(QuillstreamTool, InfoJsonCountsFramesAndSamplesOfEveryVersion) {
    // One make run and the file to inspect. A multi-file set is inspected through one of its frame
    // files, not through the name make was given.
    struct Case {
        const char* args;
        const wchar_t* inspected;  // make writes "set.hmf", or the frame files "setNNNN.hmf"
        bool multiFile;
        int start, end, steps, samples;
    };
    // The expected values follow endFrame = start + frames - 1 and samples = frames x steps. That
    // gives 10 + 5 - 1 = 14 and 5 x 3 = 15; 3 and 4 x 1 = 4; -2 + 2 - 1 = -1 and 2 x 2 = 4. The
    // set's 3 frames of 2 steps give 6.
    const Case cases[] = {
        {"--version 6 --start 10 --frames 5 --steps 3", L"set.hmf", false, 10, 14, 3, 15},
        {"--version 5 --frames 4", L"set.hmf", false, 0, 3, 1, 4},
        {"--version 4 --start -2 --frames 2 --steps 2", L"set.hmf", false, -2, -1, 2, 4},
        {"--version 5 --frames 3 --steps 2 --multi-file", L"set0001.hmf", true, 0, 2, 2, 6},
    };
    for (const Case& c : cases) {
        // Every case makes into the same name. The multi-file case writes set0000.hmf to
        // set0002.hmf beside it and is inspected through set0001.hmf.
        ASSERT_EQ(Quillstream("make " + Quote(Scratch(L"set.hmf")) + " --grid 2 " + c.args).code, 0)
            << c.args;
        // --json may come before the path; the earlier test puts it after.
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

TEST(QuillstreamTool, MakeWritesVersionsAndFrameFileSets) {
    const std::string base = Scratch(L"set");
    // --multi-file writes one file per frame, with the four-digit frame number placed before the
    // extension. For 3 frames, set.hmf becomes set0000.hmf to set0002.hmf.
    ToolRun make = Quillstream("make " + Quote(base + ".hmf") +
                               " --multi-file --frames 3 --steps 2 --version 5 --no-tverts");
    ASSERT_EQ(make.code, 0) << make.err;
    for (const char* suffix : {"0000.hmf", "0001.hmf", "0002.hmf"})
        EXPECT_TRUE(std::filesystem::exists(base + suffix)) << suffix;
    // The set ends at the last frame asked for, so there is no fourth file.
    EXPECT_FALSE(std::filesystem::exists(base + "0003.hmf"));
    // Any file of the set reports the set's format version.
    ToolRun info = Quillstream("info " + Quote(base + "0001.hmf"));
    EXPECT_NE(info.out.find("Ver: 5\n"), std::string::npos) << info.out;

    const std::string old = Scratch(L"v4.hmf");
    ASSERT_EQ(Quillstream("make " + Quote(old) +
                          " --version 4 --frames 60 --fps 30 --per-sample-topology")
                  .code,
              0);
    EXPECT_NE(Quillstream("info " + Quote(old)).out.find("Frames: 3 (30 fps)\n"),
              std::string::npos);
}

TEST(QuillstreamTool, MakeStatesTheSizeItWillWriteAndWarnsOnRefusedVersions) {
    // Sizes are read through u8path, so the UTF-8 scratch path is taken as UTF-8 on every
    // platform.
    const auto size = [](const std::string& path) {
        return std::filesystem::file_size(std::filesystem::u8path(path));
    };
    // Reads the byte count that make states: the digits after " samples, " (10 characters), where
    // stoull stops at the first non-digit. Output without that text gives 0, which no real file
    // size matches.
    const auto statedBytes = [](const std::string& out) {
        const size_t samples = out.find(" samples, ");
        return samples == std::string::npos ? 0 : std::stoull(out.substr(samples + 10));
    };
    const std::string one = Scratch(L"wave.hmf");
    // --frames 7 --steps 2 makes 7 x 2 = 14 samples, the count the first output line must state.
    ToolRun single = Quillstream("make " + Quote(one) + " --grid 5 --frames 7 --steps 2");
    ASSERT_EQ(single.code, 0) << single.err;
    // With stderr redirected to a file, nothing at all may appear on it for a clean make.
    EXPECT_EQ(single.err, "");  // no progress bar when stderr is not a terminal
    EXPECT_EQ(single.out.rfind("Writing " + one + ": 14 samples, ", 0), 0u) << single.out;
    EXPECT_EQ(statedBytes(single.out), size(one));

    const std::string base = Scratch(L"set");
    ToolRun set = Quillstream("make " + Quote(base + ".hmf") + " --multi-file --frames 3 --grid 4");
    ASSERT_EQ(set.code, 0) << set.err;
    // For a set, the stated size is the sum of all three frame files, not the size of any one of
    // them.
    EXPECT_EQ(statedBytes(set.out),
              size(base + "0000.hmf") + size(base + "0001.hmf") + size(base + "0002.hmf"))
        << set.out;

    struct Case {
        const char* args;
        bool warned;
    };
    // Readers take version 4 and later, for files that need reader version 6 or earlier. Version 3
    // is too old and a file needing reader 7 is too new, so both warn. Version 7 needing only
    // reader 6, and version 4, do not warn. make writes the file and exits 0 in every case.
    const Case cases[] = {{"--version 3", true},
                          {"--reader-version 7", true},
                          {"--version 7 --reader-version 6", false},
                          {"--version 4", false}};
    for (const Case& c : cases) {
        ToolRun r = Quillstream("make " + Quote(one) + " --frames 2 " + c.args);
        EXPECT_EQ(r.code, 0) << c.args;
        if (c.warned) {
            EXPECT_TRUE(OneErrorLine(r, "quillstream make: warning: readers refuse")) << c.args;
        } else {
            EXPECT_EQ(r.err, "") << c.args;
        }
    }
}

TEST(QuillstreamTool, InfoExitsOneAfterTheSummaryOfWhatReadersRefuse) {
    // A sound two-frame cache, from which the cut copies below are made.
    const std::string cache = Scratch(L"good.hmf");
    ASSERT_EQ(Quillstream("make " + Quote(cache) + " --grid 2 --frames 2").code, 0);
    // Copies the good cache under a new name and truncates the copy to size bytes, keeping only
    // its beginning.
    const auto cut = [&](const wchar_t* name, std::uintmax_t size) {
        const std::string path = Scratch(name);
        std::filesystem::copy_file(std::filesystem::u8path(cache), std::filesystem::u8path(path));
        std::filesystem::resize_file(std::filesystem::u8path(path), size);
        return path;
    };
    const std::string text = Scratch(L"notes.hmf");
    // Plain text under a cache's extension. The temporary ofstream is flushed and closed at the
    // end of the statement.
    std::ofstream(text) << "just some text, not a cache\n";
    const std::string empty = Scratch(L"empty.hmf");
    // A zero-byte file: constructing the ofstream creates it empty, and its destruction closes it.
    std::ofstream{empty};
    const std::string v3 = Scratch(L"v3.hmf"), r7 = Scratch(L"r7.hmf");
    ASSERT_EQ(Quillstream("make " + Quote(v3) + " --version 3 --frames 2").code, 0);
    ASSERT_EQ(Quillstream("make " + Quote(r7) + " --reader-version 7 --frames 2").code, 0);
    struct Case {
        std::string path;
        const char* notes;
        int formatVersion;  // -1: null
    };
    // Cut at 256 bytes, the file is Invalid Format with no version. Cut just after the header
    // (kHeaderSize + 4 bytes), the header still gives format version 6 with empty notes. The
    // version-3 file reports its own version. The file needing reader 7 is refused in the words of
    // its format version, 6.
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
        // A refused file still prints all eight panel lines, each empty except Notes.
        EXPECT_EQ(r.out, std::string("Frames: \nSize: \nVer: \nMesh Name: \nArtist: \n"
                                     "Project/Revision: \nNotes: ") +
                             c.notes + "\nFrame Range: \n")
            << c.path;
        // stderr starts with the command name, then the path and a space, and holds exactly one
        // line.
        EXPECT_EQ(r.err.rfind("quillstream info: " + c.path + " ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;

        ToolRun json = Quillstream("info --json " + Quote(c.path));
        EXPECT_EQ(json.code, 1) << c.path;
        const nlohmann::json j = nlohmann::json::parse(json.out);
        EXPECT_EQ(j["valid"], false) << c.path;
        EXPECT_EQ(j["notes"], c.notes) << c.path;
        // formatVersion is null when no header could be read at all. It is a number when the
        // header read but the file is still refused.
        if (c.formatVersion < 0) {
            EXPECT_TRUE(j["formatVersion"].is_null()) << c.path;
        } else {
            EXPECT_EQ(j["formatVersion"], c.formatVersion) << c.path;
        }
        // None of the typed counts is given for a refused file. bytes still is, since the size on
        // disk is known without reading the cache.
        for (const char* key : {"multiFile", "startFrame", "endFrame", "fps", "steps", "samples"})
            EXPECT_TRUE(j[key].is_null()) << c.path << " " << key;
        EXPECT_EQ(j["bytes"], std::filesystem::file_size(std::filesystem::u8path(c.path)));
    }
}

// A sound header over samples cut short (a file still being written, or cut by a copy): the
// summary is shown and one line says that only the header was read.
TEST(QuillstreamTool, InfoWarnsOfSamplesTheHeaderPromisesAndTheFileLacks) {
    // A whole 4 x 4 grid of 3 frames reads with exit 0 and an empty stderr. This is the baseline
    // for the cut copy.
    const std::string cache = Scratch(L"whole.hmf");
    ASSERT_EQ(Quillstream("make " + Quote(cache) + " --grid 4 --frames 3").code, 0);
    ToolRun whole = Quillstream("info " + Quote(cache));
    EXPECT_EQ(whole.code, 0);
    EXPECT_EQ(whole.err, "");
    const std::string cut = Scratch(L"cut-at-two-thirds.hmf");
    std::filesystem::copy_file(std::filesystem::u8path(cache), std::filesystem::u8path(cut));
    // Two thirds of the bytes, rounded down by integer division, keep the header whole and lose
    // part of the samples.
    std::filesystem::resize_file(std::filesystem::u8path(cut),
                                 std::filesystem::file_size(std::filesystem::u8path(cache)) * 2 / 3);
    ToolRun r = Quillstream("info " + Quote(cut));
    // A header that reads is enough for exit 0. The missing samples cost a warning, not a failure.
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("Frames: 3"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.rfind("quillstream info: warning: only the header was read; " + cut +
                              " could not be read: ",
                          0),
              0u)
        << r.err;
    // The warning names the sample where reading stopped, and it is the only line on stderr.
    EXPECT_NE(r.err.find("(sample "), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST(QuillstreamTool, ExitCodesSeparateFailureFromUsage) {
    // Exit 1 means the command ran and failed, and nothing is printed on stdout. Exit 2, tested
    // below, means the command line itself was wrong.
    ToolRun missing = Quillstream("info " + Quote(Scratch(L"missing.hmf")));
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("could not be opened"), std::string::npos);
    // A folder, named without its closing separator: before a closing quote a backslash
    // would escape the quote on Windows.
    std::string folder = WideToUtf8(qs_test::ScratchDir());
    folder.pop_back();
    // A folder given as a cache is a failure (1), not a usage error.
    EXPECT_EQ(Quillstream("info " + Quote(folder)).code, 1);
    // A cache whose folder does not exist cannot be written, which is a failure as well.
    EXPECT_EQ(Quillstream("make " + Quote(Scratch(L"no/such/dir.hmf"))).code, 1);

    // The parser refuses each of these before any file is touched. They are: no command, a missing
    // or extra path, an unknown option, a grid of 1, zero steps, a count that is not a number, and
    // a mesh name of 32 characters.
    for (const char* usage : {"", "info", "bogus", "info a b", "info --jsn x", "make",
                              "make x --grid 1", "make x --steps 0", "make x --frames many",
                              "make x --mesh-name 0123456789abcdef0123456789abcdef"}) {
        ToolRun r = Quillstream(usage);
        EXPECT_EQ(r.code, 2) << usage;
        EXPECT_NE(r.err, "") << usage;
    }
    // make --help succeeds and names every option that make takes.
    ToolRun help = Quillstream("make --help");
    EXPECT_EQ(help.code, 0);
    for (const char* option : {"--grid", "--frames", "--steps", "--start", "--fps", "--version",
                               "--multi-file", "--no-tverts", "--per-sample-topology", "--artist",
                               "--project", "--mesh-name", "--notes"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST(QuillstreamTool, VersionHelpAndUnknownCommands) {
    // --version prints the program's version on its first line, and the path of the plug-in module
    // the program would load.
    ToolRun version = Quillstream("--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind(std::string("quillstream ") + QS_PROJECT_VERSION + "\n", 0), 0u)
        << version.out;
    // The module the program would load, found where the build put it.
    const std::string module = std::string("plug-in module ") + QS_PROJECT_VERSION + ": ";
    const size_t at = version.out.find(module);
    ASSERT_NE(at, std::string::npos) << version.out;
    std::string modulePath = version.out.substr(at + module.size());
    // The path runs to the end of the output. Trailing line ends are trimmed so that the file
    // check sees the bare path.
    modulePath.erase(modulePath.find_last_not_of("\r\n") + 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::u8path(modulePath)))
        << modulePath;

    // The commands that the usage text names, in the order the error joins them.
    const char* const commands[] = {"info", "make",  "check", "eval",
                                    "play", "stats", "dump",  "run"};
    ToolRun help = Quillstream("help");
    EXPECT_EQ(help.code, 0);
    for (const char* c : commands)
        EXPECT_NE(help.out.find("\n  " + std::string(c) + " "), std::string::npos) << c;
    ToolRun makeHelp = Quillstream("help make");
    EXPECT_EQ(makeHelp.code, 0);
    // help make and make --help must print the same text.
    EXPECT_EQ(makeHelp.out, Quillstream("make --help").out);

    // Builds the exact list that the error must contain: "info, make, check, eval, play, stats,
    // dump, run".
    std::string listed;
    for (const char* c : commands) {
        if (!listed.empty())
            listed += ", ";
        listed += c;
    }
    // An unknown command, no command at all, and help for an unknown command are each usage
    // errors. Each gives one line on stderr and nothing on stdout.
    for (const char* args : {"bogus", "", "help bogus"}) {
        ToolRun r = Quillstream(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_TRUE(OneErrorLine(r, "quillstream")) << args;
        EXPECT_NE(r.err.find("the commands are " + listed), std::string::npos) << r.err;
    }
}

TEST(QuillstreamTool, ErrorsAreOneLineNamingTheCommandAndTheSystemsReason) {
    // The cache that most cases name. It is valid, so only the option at fault can cause the
    // failure.
    const std::string file = Quote(Scratch(L"wave.hmf"));
    ASSERT_EQ(Quillstream("make " + file + " --grid 3 --frames 4").code, 0);
    struct Case {
        std::string args;
        int code;
        std::string prefix;
    };
    const std::string missing = Scratch(L"missing.hmf");
    const std::string noFolder = Scratch(L"no/such/dir.hmf");
    // Usage errors exit 2 and name the option at fault. NaN and the infinities are refused
    // wherever a number is expected. Files that cannot be opened or written exit 1, with the
    // system's words for the reason.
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
    // Each case's stderr must be a single line starting with its prefix. A second line, such as a
    // stray warning, fails the case.
    for (const Case& c : cases) {
        ToolRun r = Quillstream(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_TRUE(OneErrorLine(r, c.prefix)) << c.args;
    }
    // The failed make leaves nothing under the name it was given.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(noFolder)));

    // The help states each option's own type.
    const std::string eval = Quillstream("eval --help").out;
    for (const char* shown : {"--frame-offset INT in [", "--show-every INT in [",
                              "--strength FLOAT in [", "--in hide|hold|repeat"})
        EXPECT_NE(eval.find(shown), std::string::npos) << shown;
    EXPECT_EQ(eval.find("INT:"), std::string::npos) << eval;
}

TEST(QuillstreamTool, CheckPassesWhatMakeWritesAndNamesEachProblem) {
    // Three frame files of two steps each, on a 3 x 3 grid: six samples in all.
    const std::string base = Scratch(L"set");
    ASSERT_EQ(
        Quillstream("make " + Quote(base + ".hmf") + " --multi-file --frames 3 --steps 2 --grid 3")
            .code,
        0);
    // Checking through the first file of a set checks every file of the set.
    ToolRun clean = Quillstream("check " + Quote(base + "0000.hmf"));
    EXPECT_EQ(clean.code, 0) << clean.out;
    EXPECT_EQ(clean.out, "6 samples checked, 0 errors, 0 warnings\n");

    // With the middle file gone, the two remaining files still give 2 x 2 = 4 samples. The gap is
    // one error, reported at byte 0 of the missing file.
    std::filesystem::remove(base + "0001.hmf");
    ToolRun missing = Quillstream("check " + Quote(base + "0000.hmf"));
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.out, "error: " + base +
                               "0001.hmf: byte 0: frame file of frame 1 is missing "
                               "[missing-frame-file]\n"
                               "4 samples checked, 1 error, 0 warnings\n");

    // A file cut off inside the block of its second sample.
    const std::string single = Scratch(L"cut.hmf");
    ASSERT_EQ(Quillstream("make " + Quote(single) + " --frames 2 --grid 3 --no-tverts").code, 0);
    // After 40 bytes are cut from the end, only sample 0 is whole. The summary therefore counts
    // one sample checked and one error, located in sample 1.
    std::filesystem::resize_file(single, std::filesystem::file_size(single) - 40);
    ToolRun cut = Quillstream("check " + Quote(single));
    EXPECT_EQ(cut.code, 1);
    EXPECT_NE(cut.out.find("sample 1, byte "), std::string::npos) << cut.out;
    EXPECT_NE(cut.out.find("block runs past the end of the file"), std::string::npos) << cut.out;
    EXPECT_NE(cut.out.find("1 sample checked, 1 error, 0 warnings\n"), std::string::npos)
        << cut.out;

    // A missing file is a failure (1); no path at all is a usage error (2).
    EXPECT_EQ(Quillstream("check " + Quote(Scratch(L"absent.hmf"))).code, 1);
    EXPECT_EQ(Quillstream("check").code, 2);
}

// Warnings pass a pipeline unless it asks for --strict; --json prints one object.
TEST(QuillstreamTool, CheckWarnsOfNonFiniteVerticesAndReportsAsJson) {
    const std::string file = Scratch(L"nan.hmf");
    ASSERT_EQ(Quillstream("make " + Quote(file) + " --frames 2 --grid 3 --no-tverts").code, 0);
    {
        // The last vertices of the last sample, just before the END_ chunk, become NaN.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        // The END_ chunk is the last 12 bytes. The 24 bytes before it are the last two vertices of
        // the 3 x 3 grid: 2 vertices x 3 floats x 4 bytes, which are vertices 7 and 8 of 9.
        f.seekp(static_cast<std::streamoff>(std::filesystem::file_size(file)) - 12 - 24);
        // A float of all one bits has every exponent bit set and a mantissa that is not zero,
        // which IEEE 754 defines as a NaN.
        const std::string ones(24, '\xff');
        f.write(ones.data(), static_cast<std::streamsize>(ones.size()));
    }
    ToolRun text = Quillstream("check " + Quote(file));
    EXPECT_EQ(text.code, 0) << text.out;
    // The finding names vertex 7, the first of the two changed vertices. It is only a warning, so
    // the run exits 0 and the summary counts 0 errors.
    EXPECT_EQ(text.out,
              "warning: sample 1, byte 842: vertex 7 has a coordinate that is not finite "
              "[non-finite-vertex]\n"
              "2 samples checked, 0 errors, 1 warning\n");
    // --strict turns the same warning into exit 1.
    EXPECT_EQ(Quillstream("check " + Quote(file) + " --strict").code, 1);

    // The JSON report gives the same finding with typed fields: sample and offset as numbers, and
    // severity and code as the words of the text report.
    ToolRun json = Quillstream("check " + Quote(file) + " --json");
    EXPECT_EQ(json.code, 0);
    const nlohmann::json j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["file"], file);
    EXPECT_EQ(j["samplesChecked"], 2);
    ASSERT_EQ(j["findings"].size(), 1u);
    const nlohmann::json& f = j["findings"][0];
    EXPECT_EQ(f["file"], file);
    EXPECT_EQ(f["sample"], 1);
    EXPECT_EQ(f["offset"], 842);
    EXPECT_EQ(f["severity"], "warning");
    EXPECT_EQ(f["code"], "non-finite-vertex");
}

// ---- eval and play ----

namespace {

// FNV-1a 64 over the little-endian bytes of 32-bit words, as the hashes are defined.
std::string Fnv1aHex(const std::vector<std::uint32_t>& words) {
    // The 64-bit FNV-1a offset basis. With no words the loop never runs, so the result is this
    // value, which is kEmptyHash below.
    std::uint64_t h = 0xcbf29ce484222325ull;
    // Each word is hashed low byte first. Each byte is XORed into the hash, which is then
    // multiplied by the 64-bit FNV-1a prime, wrapping modulo 2^64.
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            h = (h ^ ((w >> (8 * i)) & 0xffu)) * 0x100000001b3ull;
    char buf[17];
    // %016llx gives 16 lower-case hex digits padded with leading zeros. The buffer holds those 16
    // plus the terminating zero.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

std::vector<std::uint32_t> PointWords(const std::vector<Point3>& points) {
    // Three words per point, in x, y, z order, each being the float's exact bit pattern. -0 and 0,
    // or two NaNs with different bits, therefore hash differently.
    std::vector<std::uint32_t> words;
    for (const Point3& p : points)
        for (float f : {p.x, p.y, p.z}) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &f, sizeof bits);
            words.push_back(bits);
        }
    return words;
}

std::vector<Point3> JsonPoints(const nlohmann::json& array) {
    // Each point is a three-element JSON array. An element that is not a number makes get<float>
    // throw, which fails the test.
    std::vector<Point3> points;
    for (const auto& p : array)
        points.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
    return points;
}

// A 3 x 3 wave grid over 12 frames (at 30 fps 160 ticks a frame), without texture vertices.
cachewriter::CacheDesc SmallWave(int fps = 30) {
    // A 3 x 3 grid has 9 vertices and, at two triangles per cell, 8 faces. These are the counts
    // eval reports for a built frame.
    cachewriter::WaveOptions w;
    w.grid = 3;
    w.frames = 12;
    w.fps = fps;
    w.textureVerts = false;
    return cachewriter::MakeWaveCache(w);
}

// Writes through the library's writer instead of make, so a test can alter samples before writing.
// The path comes back quoted, ready for a command line. A failed write is reported without
// stopping the test.
std::string WriteCache(const cachewriter::CacheDesc& desc, const std::wstring& name) {
    const std::wstring path = qs_test::ScratchPath(name);
    EXPECT_TRUE(cachewriter::WriteCacheFile(desc, path));
    return Quote(WideToUtf8(path));
}

// The FNV-1a hash of no words, which is the offset basis itself. An empty array hashes to this
// value.
const char* const kEmptyHash = "cbf29ce484222325";

}  // namespace

TEST(QuillstreamTool, EvalMapsSceneTimeToAnEntryAndDescribesTheMesh) {
    // The writer's description is kept so that expected hashes can be computed from the same
    // vertices the file holds.
    const cachewriter::CacheDesc desc = SmallWave();
    const std::string file = WriteCache(desc, L"wave.hmf");
    struct Case {
        const char* args;
        int sceneTime, cacheTime, index;
        bool built;
    };
    // At 30 fps a frame is 160 ticks, so frame 5 is 800 ticks, entry 5. An offset of 2 subtracts
    // 320, giving 480, entry 3. Scale 0.5 at frame 6 gives 960 x 0.5 = 480. At a 60 fps scene,
    // frame 10 is also 800. Trackview ignores the scene time and reads 1600, entry 10. Frame 1
    // with offset 3 gives 160 - 480 = -320, entry -2, which is hidden, or held at entry 0. Frame
    // 14 repeats as 14 - 12 = 2.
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
    // With --viewport, frame 14 keeps its unwrapped entry of 14, and no mesh is built.
    for (const Case& c : cases) {
        ToolRun r = Quillstream("eval " + file + " --json " + c.args);
        ASSERT_EQ(r.code, 0) << c.args << r.err;
        const nlohmann::json j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["sceneTime"], c.sceneTime) << c.args;
        EXPECT_EQ(j["cacheTime"], c.cacheTime) << c.args;
        EXPECT_EQ(j["index"], c.index) << c.args;
        EXPECT_EQ(j["built"], c.built) << c.args;
        // A frame that is not built reports zero vertices and zero faces. Texture counts are zero
        // in every case because SmallWave writes no texture vertices.
        EXPECT_EQ(j["numVerts"], c.built ? 9 : 0) << c.args;
        EXPECT_EQ(j["numFaces"], c.built ? 8 : 0) << c.args;
        EXPECT_EQ(j["numTVerts"], 0) << c.args;
        // The texture arrays are empty in every case, so their hashes are the empty hash.
        EXPECT_EQ(j["hash"]["tverts"], kEmptyHash) << c.args;
        EXPECT_EQ(j["hash"]["tvFaces"], kEmptyHash) << c.args;
        // A built frame's vertex hash must equal, bit for bit, the hash of the writer's own
        // vertices for that entry.
        if (c.built) {
            EXPECT_EQ(j["hash"]["verts"], Fnv1aHex(PointWords(desc.samples[c.index].verts)))
                << c.args;
        } else {
            EXPECT_EQ(j["hash"]["verts"], kEmptyHash) << c.args;
            EXPECT_EQ(j["hash"]["faces"], kEmptyHash) << c.args;
        }
        // Vertices are listed only when --dump-verts asks for them.
        EXPECT_FALSE(j.contains("verts")) << c.args;
    }

    // The whole object: frame 5 holds from its own start to the next sample's.
    const nlohmann::json j =
        nlohmann::json::parse(Quillstream("eval " + file + " --json --frame 5").out);
    // The object has 11 keys. The cases above check most of them; this check adds failed,
    // validity, the face hash and the bounds.
    EXPECT_EQ(j.size(), 11u);
    EXPECT_EQ(j["failed"], false);
    // Entry 5 starts at 5 x 160 = 800 and lasts until entry 6 at 960, so it is valid from 800 to
    // 959 inclusive.
    EXPECT_EQ(j["validity"], nlohmann::json::array({800, 959}));
    // Faces hash as five words each: the three vertex indices, then the smoothing group, then the
    // flags. Sample 0's faces stand for every sample, since the wave's samples share their faces.
    std::vector<std::uint32_t> faceWords;
    for (const cachewriter::FaceRecord& f : desc.samples[0].faces)
        faceWords.insert(faceWords.end(), {f.v[0], f.v[1], f.v[2], f.smGroup, f.flags});
    EXPECT_EQ(j["hash"]["faces"], Fnv1aHex(faceWords));
    // The bounds must be the exact box of frame 5's vertices, min then max.
    Box3 box;
    for (const Point3& p : desc.samples[5].verts)
        box += p;
    EXPECT_EQ(JsonPoints(nlohmann::json::array({j["bounds"]["min"], j["bounds"]["max"]})),
              (std::vector<Point3>{box.pmin, box.pmax}));

    // A 24 fps cache keeps its rate (200 ticks a frame) unless told to play at the scene's.
    const std::string at24 = WriteCache(SmallWave(24), L"wave24.hmf");
    // A 24 fps cache has 200 ticks a frame. Scene frame 5 at 30 fps is 800 ticks, and 800 / 200 =
    // 4, so it shows entry 4. Without keeping the cache's rate, scene frames map one to one onto
    // cache frames, giving entry 5.
    EXPECT_EQ(nlohmann::json::parse(Quillstream("eval " + at24 + " --json --frame 5").out)["index"],
              4);
    EXPECT_EQ(nlohmann::json::parse(
                  Quillstream("eval " + at24 + " --json --frame 5 --no-maintain-frame-rate")
                      .out)["index"],
              5);

    ToolRun text = Quillstream("eval " + file + " --frame 5");
    EXPECT_EQ(text.code, 0);
    // The text report names the entry and whether a mesh was built, and prints the validity
    // interval as "Valid: 800 to 959".
    EXPECT_NE(text.out.find("Entry: 5 (the mesh was built from its sample)\n"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("Valid: 800 to 959\n"), std::string::npos) << text.out;
}

TEST(QuillstreamTool, EvalDumpsTheWritersVerticesThroughStrengthAndInterpolation) {
    const cachewriter::CacheDesc desc = SmallWave();
    const std::string file = WriteCache(desc, L"wave.hmf");
    // Entries 5 and 6 are the samples on either side of tick 880.
    const std::vector<Point3>& a = desc.samples[5].verts;
    const std::vector<Point3>& b = desc.samples[6].verts;
    std::vector<Point3> doubled, halfway;
    // Expected vertices are computed from the writer's samples: each position times the strength,
    // and the componentwise mean for a time halfway between two samples.
    for (size_t i = 0; i < a.size(); ++i) {
        doubled.push_back(a[i] * 2.0f);
        // 880 lies halfway between 800 and 960, so each of the two samples weighs 0.5.
        halfway.push_back(Point3(0.5f * a[i].x + 0.5f * b[i].x, 0.5f * a[i].y + 0.5f * b[i].y,
                                 0.5f * a[i].z + 0.5f * b[i].z));
    }
    struct Case {
        const char* args;
        const std::vector<Point3>* verts;
    };
    // Strength 2 doubles each coordinate. Interpolation must give the same mix for a render as for
    // the viewport.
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
        // Both the dumped vertices and their hash must match exactly, so any rounding error in the
        // mix fails the case.
        EXPECT_EQ(JsonPoints(j["verts"]), *c.verts) << c.args;
        EXPECT_EQ(j["hash"]["verts"], Fnv1aHex(PointWords(*c.verts))) << c.args;
    }
}

// A missing frame file fails its own frame; the intact files after it play, and the run fails
// at its end naming the frame and the reader's reason.
TEST(QuillstreamTool, PlayBuildsTheFramesAfterAMissingFrameFile) {
    const std::string base = Scratch(L"gap");
    ASSERT_EQ(
        Quillstream("make " + Quote(base + ".hmf") + " --multi-file --frames 6 --grid 3").code, 0);
    // Removing the fourth file leaves frames 0 to 2 and 4 to 5 on disk.
    std::filesystem::remove(base + "0003.hmf");
    ToolRun r = Quillstream("play " + Quote(base + "0000.hmf") + " --json-lines");
    ASSERT_EQ(r.code, 1) << r.err;
    // The final error counts the failed frames out of all frames played, lists the failed frame in
    // parentheses, and gives the reader's reason.
    EXPECT_NE(r.err.find("quillstream play: 1 of 6 frames could not be built (3): the sample of "
                         "entry 3 could not be read: a frame file of the set is missing\n"),
              std::string::npos)
        << r.err;
    std::vector<nlohmann::json> lines;
    std::istringstream in(r.out);
    // Only lines that start with a brace are parsed as JSON, so any other text the run prints on
    // stdout is skipped.
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("{"))
            lines.push_back(nlohmann::json::parse(line));
    // Six frame reports, then the summary.
    ASSERT_EQ(lines.size(), 7u) << r.out;
    for (int f = 0; f < 6; ++f) {
        // Only frame 3 fails; frames 4 and 5 build from their own files.
        EXPECT_EQ(lines[f]["built"], f != 3) << f;
        EXPECT_EQ(lines[f]["failed"], f == 3) << f;
    }
    EXPECT_EQ(lines[6]["summary"]["failedFrames"], 1);
}

TEST(QuillstreamTool, PlayReusesWhatTheMeshHoldsAndReportsEachFrame) {
    // Sample 1 repeats sample 0's vertices: the mesh built at frame 0 holds through frame 1.
    cachewriter::CacheDesc desc = qs_test::TriangleCache(4);
    // Setting vertIndex to 0 makes sample 1 point at sample 0's vertex array instead of holding
    // its own.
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
    // What changed at each frame, as [vertices, faces]. Frame 0 builds both, frame 1 reuses both,
    // and frames 2 and 3 bring new vertices over unchanged faces.
    const bool changed[4][2] = {{true, true}, {false, false}, {true, false}, {true, false}};
    for (int f = 0; f < 4; ++f) {
        // At 30 fps, scene frame f is at 160 x f ticks and shows entry f.
        EXPECT_EQ(lines[f]["sceneTime"], 160 * f);
        EXPECT_EQ(lines[f]["index"], f);
        EXPECT_EQ(lines[f]["built"], true);
        EXPECT_EQ(lines[f]["changed"]["verts"], changed[f][0]) << f;
        EXPECT_EQ(lines[f]["changed"]["faces"], changed[f][1]) << f;
    }
    // Frame 1 still shows the mesh built at frame 0. That mesh is valid from 0 until frame 2
    // starts at 320, so from 0 to 319.
    EXPECT_EQ(lines[1]["validity"], nlohmann::json::array({0, 319}));
    EXPECT_TRUE(lines[0].contains("hash"));
    // The last line is the summary alone, with a single key.
    ASSERT_EQ(lines[4].size(), 1u);
    const nlohmann::json& summary = lines[4]["summary"];
    EXPECT_EQ(summary["frames"], 4);
    for (const char* key : {"msPerFrame", "msPerFrameMedian", "msPerFrameP90", "wallMsPerFrame"})
        EXPECT_TRUE(summary[key].is_number()) << key;
    // The median of the per-frame times can never exceed their 90th percentile.
    EXPECT_LE(summary["msPerFrameMedian"].get<double>(), summary["msPerFrameP90"].get<double>());
    // A render of one object reads each sample straight into the mesh: the cache holds none.
    EXPECT_EQ(summary["memoryAtMost"].get<std::uint64_t>(), 0u);
    EXPECT_EQ(summary["memoryAtEnd"].get<std::uint64_t>(), 0u);
    // The viewport keeps what it reads.
    ToolRun viewport = Quillstream("play " + file + " --json-lines --no-hash --viewport");
    ASSERT_EQ(viewport.code, 0) << viewport.err;
    const nlohmann::json held =
        nlohmann::json::parse(viewport.out.substr(viewport.out.rfind("{\"summary\"")))["summary"];
    // With --viewport the cache keeps the samples it reads. Its peak memory is therefore above
    // zero, and what remains at the end is no more than the peak.
    EXPECT_GT(held["memoryAtMost"].get<std::uint64_t>(), 0u);
    EXPECT_LE(held["memoryAtEnd"].get<std::uint64_t>(), held["memoryAtMost"].get<std::uint64_t>());

    // Without hashes, the lines are the same otherwise.
    ToolRun bare = Quillstream("play " + file + " --json-lines --no-hash");
    std::istringstream bin(bare.out);
    std::string firstBare;
    std::getline(bin, firstBare);
    const nlohmann::json noHash = nlohmann::json::parse(firstBare);
    // The first line's validity is compared as a sample of the remaining fields, which must not
    // depend on --no-hash.
    EXPECT_FALSE(noHash.contains("hash"));
    EXPECT_EQ(noHash["validity"], lines[0]["validity"]);

    // Past the end with Hide the mesh empties once and then holds.
    ToolRun tail = Quillstream("play " + file + " --json-lines --from 3 --to 5");
    std::istringstream tin(tail.out);
    std::vector<nlohmann::json> t;
    for (std::string line; std::getline(tin, line);)
        t.push_back(nlohmann::json::parse(line));
    // Frames 3, 4 and 5, plus the summary. The cache ends at frame 3, so frame 4 is the first
    // frame that builds nothing. Its faces change because the mesh is emptied, and at frame 5
    // nothing changes.
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[1]["built"], false);
    EXPECT_EQ(t[1]["changed"]["faces"], true);
    EXPECT_EQ(t[2]["built"], false);
    EXPECT_EQ(t[2]["changed"]["verts"], false);
    // The summary counts all three played frames, whether built or not.
    EXPECT_EQ(t[3]["summary"]["frames"], 3);

    // The README's first command ends by playing the bundled example.
    ToolRun example = Quillstream("play " + Quote(QS_EXAMPLES_DIR "/wave.hmf"));
    // The bundled example holds 48 frames. Played as text, it prints the timing lines and the
    // memory the cache held.
    EXPECT_EQ(example.code, 0) << example.err;
    EXPECT_NE(example.out.find(" ms per frame of wall time\nMemory held by the cache: "),
              std::string::npos)
        << example.out;
    EXPECT_NE(example.out.find("48 frames, "), std::string::npos) << example.out;
    EXPECT_NE(example.out.find("90th percentile"), std::string::npos) << example.out;
}

namespace {

// The JSON lines of a play run: its frames' reports, then the summary.
std::vector<nlohmann::json> JsonLines(const std::string& out) {
    // Every line must be JSON. A line that is not makes nlohmann::json::parse throw, which fails
    // the test.
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// The scene times of a run's frames, in the order played.
std::vector<int> PlayedTimes(const ToolRun& r) {
    std::vector<int> times;
    // The summary line has no sceneTime and is skipped.
    for (const nlohmann::json& j : JsonLines(r.out))
        if (j.contains("sceneTime"))
            times.push_back(j["sceneTime"].get<int>());
    return times;
}

nlohmann::json PlaySummaryOf(const ToolRun& r) {
    const std::vector<nlohmann::json> lines = JsonLines(r.out);
    // A run that printed nothing gives a null summary, and lookups on it give null instead of
    // indexing past the end.
    return lines.empty() ? nlohmann::json() : lines.back()["summary"];
}

}  // namespace

// Several files play as one scene, an object each: every frame reports each object in the
// order given, the default range spans them all, and a cache that ends early hides its object
// without failing the run.
TEST(QuillstreamTool, PlayPlaysSeveralFilesAsOneScene) {
    // The triangle cache has 4 frames and the wave has 12, so the scene's default range runs to
    // frame 11.
    const std::string tri = WriteCache(qs_test::TriangleCache(4), L"crowd-tri.hmf");
    const std::string wave = WriteCache(SmallWave(), L"crowd-wave.hmf");

    ToolRun r = Quillstream("play " + tri + " " + wave + " --json-lines --no-hash");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<nlohmann::json> lines = JsonLines(r.out);
    // Two reports per frame, one per object, for 12 frames, then the summary.
    ASSERT_EQ(lines.size(), 2u * 12 + 1) << r.out;
    for (int f = 0; f < 12; ++f) {
        // A frame's reports come in the order the files were given: object 1, then object 2.
        const nlohmann::json& a = lines[2 * f];
        const nlohmann::json& b = lines[2 * f + 1];
        EXPECT_EQ(a["object"], 1) << f;
        EXPECT_EQ(b["object"], 2) << f;
        EXPECT_EQ(a["sceneTime"], 160 * f);
        EXPECT_EQ(b["sceneTime"], 160 * f);
        // The triangle cache covers frames 0 to 3. Past them its object is hidden, not failed.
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
    // Giving the same file twice must not double the cache memory, since both objects read one
    // cache.
    const nlohmann::json twice = PlaySummaryOf(
        Quillstream("play " + wave + " " + wave + " --viewport --json-lines --no-hash"));
    EXPECT_GT(once["memoryAtMost"], 0);
    EXPECT_EQ(twice["memoryAtMost"], once["memoryAtMost"]);

    ToolRun text = Quillstream("play " + tri + " " + wave + " --to 1");
    ASSERT_EQ(text.code, 0) << text.err;
    // The text table starts with its header. The row for object 2 at frame 1 shows a scene time of
    // 160.
    EXPECT_EQ(text.out.rfind("object  frame  scene time", 0), 0u) << text.out;
    EXPECT_NE(text.out.find("\n     2      1         160"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("2 frames of 2 objects, the first "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Memory held by the caches: "), std::string::npos) << text.out;

    // A file that cannot be opened fails the whole scene, named.
    const std::string missing = Scratch(L"crowd-missing.hmf");
    // A file that cannot be opened fails the whole run with one line naming it, even though the
    // other file is fine.
    ToolRun bad = Quillstream("play " + tri + " " + Quote(missing));
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(OneErrorLine(bad, "quillstream play: " + missing)) << bad.err;
}

// --order plays the range backwards or shuffled; a seed repeats a shuffle exactly, and a run
// without one names the seed that repeats it.
TEST(QuillstreamTool, PlayOrderScrubsTheRange) {
    const std::string file = WriteCache(SmallWave(), L"order.hmf");
    // Every run below plays the 12 frames of one cache, so the scene times are 0, 160 and so on up
    // to 1760.
    const std::string play = "play " + file + " --json-lines --no-hash --order ";
    std::vector<int> forward;
    for (int f = 0; f < 12; ++f)
        forward.push_back(160 * f);

    // reverse plays the same times from last to first.
    const std::vector<int> reverse = PlayedTimes(Quillstream(play + "reverse"));
    EXPECT_EQ(reverse, std::vector<int>(forward.rbegin(), forward.rend()));

    ToolRun seeded = Quillstream(play + "random:42");
    ASSERT_EQ(seeded.code, 0) << seeded.err;
    std::vector<int> shuffled = PlayedTimes(seeded);
    // The same seed repeats the order exactly on another run; a different seed gives a different
    // order.
    EXPECT_EQ(PlayedTimes(Quillstream(play + "random:42")), shuffled);
    EXPECT_NE(PlayedTimes(Quillstream(play + "random:43")), shuffled);
    EXPECT_EQ(PlaySummaryOf(seeded)["order"], "random:42");
    EXPECT_NE(shuffled, forward);
    // Once sorted, the shuffle equals the forward order, so every frame played exactly once.
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, forward);  // every frame once

    ToolRun unseeded = Quillstream(play + "random");
    ASSERT_EQ(unseeded.code, 0) << unseeded.err;
    // A run without a seed reports the seed it drew as random:N. Passing that text back repeats
    // the run's order.
    const std::string order = PlaySummaryOf(unseeded)["order"].get<std::string>();
    ASSERT_EQ(order.rfind("random:", 0), 0u) << order;
    EXPECT_EQ(PlayedTimes(Quillstream(play + order)), PlayedTimes(unseeded));

    // Refused as usage: an unknown word, an empty seed, a seed that is not a number, a negative
    // seed, trailing characters, twenty nines (above 2^64 - 1), and forward spelled with a
    // capital.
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
TEST(QuillstreamTool, PlaySummaryGivesTheFirstFrameApart) {
    const std::string file = WriteCache(SmallWave(), L"first.hmf");
    const nlohmann::json all = PlaySummaryOf(Quillstream("play " + file + " --json-lines"));
    EXPECT_EQ(all["order"], "forward");
    // msLoad covers opening the file. msFirstFrame includes the load plus the first build, so it
    // must be larger.
    EXPECT_GT(all["msLoad"].get<double>(), 0.0);
    EXPECT_GT(all["msFirstFrame"].get<double>(), all["msLoad"].get<double>());
    for (const char* key : {"msPerFrame", "msPerFrameMedian", "msPerFrameP90"})
        EXPECT_TRUE(all[key].is_number()) << key;

    // --to 0 plays frame 0 alone. No frame follows the first to give the steady figures, so those
    // figures are null.
    ToolRun one = Quillstream("play " + file + " --json-lines --to 0");
    const nlohmann::json single = PlaySummaryOf(one);
    EXPECT_EQ(single["frames"], 1);
    EXPECT_TRUE(single["msFirstFrame"].is_number());
    for (const char* key : {"msPerFrame", "msPerFrameMedian", "msPerFrameP90"})
        EXPECT_TRUE(single[key].is_null()) << key;

    // The text says "1 frame" in the singular and leaves out the ", then" part that would give the
    // steady figures.
    ToolRun text = Quillstream("play " + file + " --to 0");
    EXPECT_NE(text.out.find("1 frame, the first "), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find(", then "), std::string::npos) << text.out;
}

TEST(QuillstreamTool, EvalAndPlayUsageErrorsAndMissingFiles) {
    const std::string file = WriteCache(SmallWave(), L"wave.hmf");
    // Each line holds one mistake and is refused before any file is read. They include no file, no
    // time, both --time and --frame, a non-numeric time, an unknown --in word, a scale out of
    // range, a frame too large, a zero scene rate, a reversed play range, and eval's output
    // options given to play.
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
    // A missing file fails eval and play alike, with the error for a file that cannot be opened.
    const std::string missing = Quote(Scratch(L"missing.hmf"));
    for (const std::string& args : {"eval " + missing + " --time 0", "play " + missing}) {
        ToolRun r = Quillstream(args);
        EXPECT_EQ(r.code, 1) << args;
        EXPECT_NE(r.err.find("could not be opened for reading"), std::string::npos) << args;
    }
    // A text file that is not a cache also makes eval fail with exit 1.
    const std::string text = Scratch(L"notes.hmf");
    std::ofstream(text) << "just some text, not a cache\n";
    EXPECT_EQ(Quillstream("eval " + Quote(text) + " --time 0").code, 1);
}

// --- stats, dump and run ---

namespace {

// The address a dump prints for each instance, which differs from run to run.
std::string WithoutAddresses(std::string text) {
    // Matches a tab, the instance number, " - (", upper-case hex digits and ") ". The number is
    // kept and the hex is replaced, so "\t0 - (1A2B) " becomes "\t0 - (ADDR) ".
    static const std::regex address(R"(\t(\d+) - \([0-9A-F]+\) )");
    return std::regex_replace(text, address, "\t$1 - (ADDR) ");
}

// What the library's own statistics text and dump say of `path` loaded into a cache with one
// instance, that no node shows (so the dump names none).
struct LibraryTexts {
    std::string stats;
    std::string dump;
};

LibraryTexts LibraryTextsOf(const std::string& path) {
    // Host::Get() returns one shared host. Reset clears whatever earlier tests left in it before
    // the cache is loaded.
    hostcore::Host::Get().Reset();
    std::wstring wide;
    Utf8ToWide(path, wide);
    CacheHolder cache;
    CacheLink link;
    EXPECT_TRUE(qs_test::LoadPath(cache, wide));
    LibraryTexts t;
    t.stats = WideToUtf8(BuildStatsText(cache, 1));
    // Outputs are cleared after the statistics text is taken, so the listener text afterwards
    // holds the dump alone.
    hostcore::Host::Get().ClearOutputs();
    DumpCache(cache, {&link});
    // The three heading lines are added here because the program prints them before the listener
    // text. Addresses are masked just as they are in the program's output.
    t.dump = "Quillstream Version: 180\nNumber of Caches: 1\n Cache: 0\n" +
             WithoutAddresses(WideToUtf8(hostcore::Host::Get().ListenerText()));
    return t;
}

}  // namespace

TEST(QuillstreamTool, StatsAndDumpOfTheBundledExample) {
    const std::string example = QS_EXAMPLES_DIR "/wave.hmf";
    ToolRun stats = Quillstream("stats " + Quote(example));
    EXPECT_EQ(stats.code, 0) << stats.err;
    // The bundled example's statistics, fixed as text: counts, each array's share of the size in
    // percent, and the total size.
    EXPECT_EQ(stats.out,
              " Frames: 48, Steps: 1\n FPS: 30, Entries: 48\n Verts: 19200 (89.2%)\n"
              " Faces: 722 (5.6%)\n TVerts: 400 (1.9%)\n TFaces: 722 (3.4%)\n"
              " Cache Size: 252.2 KB\n Instances: 1\n");

    ToolRun dump = Quillstream("dump " + Quote(example));
    EXPECT_EQ(dump.code, 0) << dump.err;
    // The dump opens with these lines and the cache's name. The instance line carries an address
    // that changes from run to run, so only the text around it is checked.
    const std::string head = "Quillstream Version: 180\nNumber of Caches: 1\n Cache: 0\n Name: ";
    ASSERT_EQ(dump.out.rfind(head, 0), 0u) << dump.out.substr(0, 200);
    EXPECT_NE(dump.out.find("\t** Instance Detail **\n\tInstances: 1\n\t0 - ("), std::string::npos);
    EXPECT_NE(dump.out.find(") Quillstream001\n\t ** Cache Detail **\n"), std::string::npos);
}

TEST(QuillstreamTool, StatsAndDumpPrintTheLibrarysTextsForWhatMakeWrites) {
    struct Case {
        const char* name;
        const char* options;
        const char* load;  // the file given to stats and dump, when not the one made
    } cases[] = {
        {"single.hmf", "--grid 4 --frames 5", nullptr},
        {"steps.hmf", "--grid 3 --frames 4 --steps 3 --fps 25", nullptr},
        {"topology.hmf", "--grid 3 --frames 3 --per-sample-topology --no-tverts", nullptr},
        {"set.hmf", "--grid 3 --frames 3 --steps 2 --multi-file", "set0001.hmf"},
    };
    for (const Case& c : cases) {
        // Scratch takes a wide name; the ASCII case names widen byte by byte.
        const std::string made = Scratch(std::wstring(c.name, c.name + std::strlen(c.name)));
        ASSERT_EQ(Quillstream("make " + Quote(made) + " " + c.options).code, 0) << c.name;
        const std::string file =
            c.load ? Scratch(std::wstring(c.load, c.load + std::strlen(c.load))) : made;
        // The expected texts come from the library inside this process, loading the same file that
        // the program will read.
        const LibraryTexts expected = LibraryTextsOf(file);

        ToolRun stats = Quillstream("stats " + Quote(file) + " --scene-fps 30");
        EXPECT_EQ(stats.code, 0) << c.name << stats.err;
        // The program prints the library's statistics text followed by one line end.
        EXPECT_EQ(stats.out, expected.stats + "\n") << c.name;

        ToolRun dump = Quillstream("dump " + Quote(file));
        EXPECT_EQ(dump.code, 0) << c.name << dump.err;
        std::string shown = WithoutAddresses(dump.out);
        const std::string node = "(ADDR) Quillstream001\n";
        // The program's dump names its node Quillstream001, where the library's dump names none.
        // That name is cut out, leaving "(ADDR) " and the line end, before the rest is compared.
        const size_t at = shown.find(node);
        ASSERT_NE(at, std::string::npos) << c.name;
        shown.replace(at, node.size(), "(ADDR) \n");
        EXPECT_EQ(shown, expected.dump) << c.name;
    }
}

TEST(QuillstreamTool, StatsAndDumpFailuresAndUsage) {
    // Both commands follow the same rules for files and for usage.
    for (const char* command : {"stats", "dump"}) {
        ToolRun missing = Quillstream(std::string(command) + " " + Quote(Scratch(L"gone.hmf")));
        EXPECT_EQ(missing.code, 1) << command;
        EXPECT_EQ(missing.out, "") << command;
        EXPECT_NE(missing.err.find("could not be opened for reading"), std::string::npos);
        // The text file is rewritten on each pass; its content is the same every time.
        const std::string text = Scratch(L"notes.hmf");
        std::ofstream(text) << "just some text, not a cache\n";
        EXPECT_EQ(Quillstream(std::string(command) + " " + Quote(text)).code, 1) << command;
        // Usage errors: no path, two paths, a scene rate of 0, and an unknown option.
        for (const char* usage : {"", " a b", " x --scene-fps 0", " x --bogus"})
            EXPECT_EQ(Quillstream(std::string(command) + usage).code, 2) << command << usage;
    }
}

TEST(QuillstreamTool, RunPlaysTheReadmeSessions) {
    // The sessions the README shows, run from the source folder as the README runs them. What
    // they printed when they were written, read by eye: session.qss the dump of the 48 entries
    // naming node Wave01 and the two interval dumps, with no warning and no failed call (a
    // tour that printed a frame-rate warning and "-> false" read as a failure); dialogs.qss the
    // summary panel, the file name after Load, the memory text after the fill of frames 2 to 5
    // (four samples) and after the flush of all but one.
    const std::filesystem::path source = std::filesystem::path(QS_EXAMPLES_DIR).parent_path();
    // The source folder is the parent of QS_EXAMPLES_DIR; it holds the README and the tests
    // folder.
    const std::string readme = Slurp((source / "README.md").string());
    const std::string pictures = Scratch(L"session-pictures");
    struct Session {
        const char* name;
        std::string options;
        std::vector<std::string> pictures;
    };
#ifdef QS_REAL_WINDOWS
    // The system's windows are not drawn as SVG: the session plays them without pictures.
    const bool svg = false;
#else
    const bool svg = true;
#endif
    // Each session names its script, its extra options, and the pictures it must leave. dialogs
    // asks for SVG pictures only when the headless windows are in use.
    const Session sessions[] = {
        {"session", "", {}},
        {"dialogs", svg ? " --svg " + Quote(pictures) : "",
         svg ? std::vector<std::string>{"01-Open-dialog-opened.svg", "02-Open-dialog-closed.svg",
                                        "03-Fill-Cache-dialog-opened.svg",
                                        "06-Flush-Cache-dialog-closed.svg",
                                        "09-Wave01-Cache-rollout.svg",
                                        "11-Wave01-About-rollout.svg"}
             : std::vector<std::string>{}},
    };
    // The scripts name the example by its bare name, found beside them: the object keeps the
    // full path, shown here as the README's folder.
    const std::string examples = std::filesystem::path(QS_EXAMPLES_DIR).lexically_normal().string();
    // Each platform prints the path in its own form: on Windows with a drive and backslashes.
    const auto shown = [&](std::string out) {
        // Each occurrence of the examples path is replaced by "examples". A drive such as "Z:"
        // just before it is taken too, and a backslash just after it becomes '/'. With the path
        // \src\examples, "Z:\src\examples\wave.hmf" becomes "examples/wave.hmf".
        for (size_t at; (at = out.find(examples)) != std::string::npos;) {
            size_t from = at;
            const size_t to = at + examples.size();
            // A drive takes two characters, the letter and the colon, right before the path.
            if (from >= 2 && out[from - 1] == ':')
                from -= 2;
            if (to < out.size() && out[to] == '\\')
                out[to] = '/';
            out.replace(from, to - from, "examples");
        }
        // Addresses are masked last, as in the library's dumps.
        return WithoutAddresses(out);
    };
    // From the source folder as the README runs them, and from anywhere else.
    const std::filesystem::path elsewhere = qs_test::FsPath(qs_test::ScratchDir());
    for (const Session& session : sessions) {
        SCOPED_TRACE(session.name);
        // Scripts are named relative to the source folder, which is how the README names them.
        const std::string script = std::string("examples/") + session.name + ".qss";
        const std::string text = Slurp((source / script).string());
        ASSERT_FALSE(text.empty());
        // The script's whole text must appear verbatim in the README.
        EXPECT_NE(readme.find(text), std::string::npos) << "the README shows " << script;
        // The expected output sits in tests/tools as <session>.out, already in the form that
        // shown() produces.
        const std::string expected =
            Slurp((source / "tests" / "tools" / (std::string(session.name) + ".out")).string());
        const std::filesystem::path before = std::filesystem::current_path();
        // The same script runs twice: from the source folder by its relative name, and from the
        // scratch folder by its full path. Both runs must print the same expected text.
        for (const auto& [folder, name] :
             {std::pair{source, script}, std::pair{elsewhere, (source / script).string()}}) {
            SCOPED_TRACE(folder.string());
            std::filesystem::current_path(folder);
            ToolRun run = Quillstream("run " + Quote(name) + session.options);
            // The working folder is restored right after each run, before any check that could
            // stop the test.
            std::filesystem::current_path(before);
            EXPECT_EQ(run.code, 0) << run.err;
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(shown(run.out), expected);
        }
        // The pictures are checked only where SVG was asked for.
        for (const std::string& picture : session.pictures)
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(pictures) / picture))
                << picture;
    }
}

TEST(QuillstreamTool, RunReportsTheFirstBadLineAndGoesOnWhenAsked) {
    const std::string cache = Scratch(L"run.hmf");
    ASSERT_EQ(Quillstream("make " + Quote(cache) + " --grid 2 --frames 4").code, 0);
    const std::string script = Scratch(L"bad.qss");
    // One statement per line. The numbered comments give the script line each error must name. The
    // 5000-character line is the one too long to read.
    std::ofstream(script) << "create A\n"
                             "set A filename \"" +
                                 cache +
                                 "\"\n"
                                 "call A UpdateFile\n"
                                 "frobnicate A\n"            // 4: unknown statement
                                 "call A FillRange 1\n"      // 5: too few arguments
                                 "call A FillRange one 2\n"  // 6: not a number
                                 "call A GetObject 1\n"
                                 "delete A\n"
                                 "call A Version\n"  // 9: the object is gone
                                 "set B radius 2\n"  // 10: no such node
                                 "open \"" +
                                 Scratch(L"none.scene") +
                                 "\"\n"                      // 11: missing file
                                 "call \"A\n"                // 12: open quote
                          << std::string(5000, 'x') << "\n"  // 13: too long
                          << "create A\ncreate A\n"          // 15: exists
                          << "call A FillAll\n";
    ToolRun first = Quillstream("run " + Quote(script));
    EXPECT_EQ(first.code, 1);
    EXPECT_EQ(first.out, "-> true\n");
    EXPECT_EQ(first.err, "quillstream run: line 4: unknown statement \"frobnicate\"\n");

    ToolRun all = Quillstream("run " + Quote(script) + " --keep-going");
    EXPECT_EQ(all.code, 1);
    EXPECT_EQ(all.out, "-> true\n-> undefined\n-> false\n");
    std::vector<int> lines;
    std::istringstream err(all.err);
    for (std::string line; std::getline(err, line);) {
        // Each stderr line starts with the prefix followed by the script line number, which atoi
        // reads back.
        EXPECT_EQ(line.rfind("quillstream run: line ", 0), 0u) << line;
        lines.push_back(std::atoi(line.c_str() + std::strlen("quillstream run: line ")));
    }
    EXPECT_EQ(lines, (std::vector<int>{4, 5, 6, 9, 10, 11, 12, 13, 15}));
    EXPECT_NE(all.err.find("FillRange takes 2 arguments, 1 given"), std::string::npos);
    EXPECT_NE(all.err.find("no node named \"A\""), std::string::npos);

    EXPECT_EQ(Quillstream("run " + Quote(Scratch(L"gone.qss"))).code, 1);
    EXPECT_EQ(Quillstream("run").code, 2);
}

TEST(QuillstreamTool, RunDrivesNodesScenesTimeAndEsc) {
    const std::string cache = Scratch(L"scene-cache.hmf");
    ASSERT_EQ(Quillstream("make " + Quote(cache) + " --grid 2 --frames 4").code, 0);
    const std::string scene = Scratch(L"shot.scene");
    const std::string script = Scratch(L"scene.qss");
    // The script saves a scene with both nodes, deletes them, and opens the scene again. The gets
    // after the open read what the scene file kept.
    std::ofstream(script) << "create A\n"
                             "set A filename \"" +
                                 cache +
                                 "\"\n"
                                 "call A updatefile\n"  // names compare without case
                                 "clone A B\n"
                                 "call A AddObject B\n"
                                 "call B AddObject A\n"  // A lists B: a loop
                                 "call A GetObject 1\n"
                                 "get A nodeList\n"
                                 "select B\n"
                                 "save \"" +
                                 scene +
                                 "\"\n"
                                 "delete A\n"
                                 "delete B\n"
                                 "open \"" +
                                 scene +
                                 "\"\n"
                                 "get B filename\n"
                                 "get A nodeList\n"
                                 "fps 25\n"
                                 "time 2f\n"
                                 "set A frameOffset 3\n"
                                 "get A frameOffset\n"
                                 "set A strength 0.5\n"
                                 "get A showGizmo\n"
                                 "render begin\n"
                                 "render end\n"
                                 "answer yes\n"
                                 "esc 1\n"
                                 "call A UpdateFile\n"  // joins the loaded cache: nothing is read
                                 "call A Reload\n";     // reads the file again: ESC cancels it
    ToolRun run = Quillstream("run " + Quote(script));
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // UpdateFile, A AddObject B and B AddObject A print true, true and false, and GetObject 1
    // gives $B. After the open, B keeps the cache's path and A still lists B. UpdateFile prints
    // true. Reload, cancelled by the queued ESC, prints the listener's cancel message before its
    // own true.
    EXPECT_EQ(run.out,
              "-> true\n"
              "-> true\n"
              "-> false\n"
              "-> $B\n"
              "A.nodeList = #($B)\n"
              "B.filename = \"" +
                  cache +
                  "\"\n"
                  "A.nodeList = #($B)\n"
                  "A.frameOffset = 3\n"
                  "A.showGizmo = true\n"
                  "-> true\n"
                  "Quillstream: Saving file " +
                  cache +
                  " cancelled by user action.\n"
                  "-> true\n");
}

TEST(QuillstreamTool, RunOpensRolloutsAndQueuesDialogAnswersNamingTheBadWord) {
    const std::string script = Scratch(L"panel.qss");
    // Lines carrying a number in their comment must each fail with that line number; the other
    // lines succeed.
    std::ofstream(script) << "create A\n"
                             "press Cache 3081\n"  // 2: no rollouts open
                             "rollouts open B\n"   // 3: no node
                             "rollouts open A\n"
                             "press Kitchen 3081\n"     // 5: no such rollout
                             "spin Cache 1215 fast\n"   // 6: not a number
                             "rollouts frob\n"          // 7
                             "dialog spin 3117 2\n"     // 8: no press or esc at the end
                             "dialog esc press 1\n"     // 9: nothing after esc
                             "file select a.hmf\n"      // 10: neither open nor cancel
                             "choose Parameters x 1\n"  // 11: not a control id
                             "dialog press 3113 press 1\n"
                             "file cancel\n"
                             "create B\n"
                             "rollouts open B\n"  // A's rollouts close, B's open
                             "delete B\n"         // the panel lets go of B first
                             "show Cache 3091\n"  // 17: no rollouts open
                             "rollouts close\n";
    ToolRun all = Quillstream("run " + Quote(script) + " --keep-going");
    EXPECT_EQ(all.code, 1);
    // Nothing in this script prints a result, so stdout stays empty.
    EXPECT_EQ(all.out, "");
    std::vector<int> lines;
    std::istringstream err(all.err);
    for (std::string line; std::getline(err, line);)
        lines.push_back(std::atoi(line.c_str() + std::strlen("quillstream run: line ")));
    EXPECT_EQ(lines, (std::vector<int>{2, 3, 5, 6, 7, 8, 9, 10, 11, 17})) << all.err;
    for (const char* text :
         {"line 2: no rollouts are open: rollouts open NODE first", "line 3: no node named \"B\"",
          "line 5: no rollout titled \"Kitchen\"", "line 6: \"fast\" is not a number",
          "line 7: \"frob\" is not open or close", "line 8: usage: dialog [STEP...] press ID|esc",
          "line 9: \"press\" follows esc, which closes the dialog",
          "line 11: \"x\" is not a control id"})
        EXPECT_NE(all.err.find(text), std::string::npos) << text;

    // Pictures go to a folder made for them; a file in the way is refused on one line.
    const std::string folder = Scratch(L"pictures/of/session");
    std::ofstream(Scratch(L"empty.qss")) << "create A\nrollouts open A\n";
    // The run makes the picture folder and its parents; none of pictures/of/session exists
    // beforehand.
    ToolRun pictured = Quillstream("run " + Quote(Scratch(L"empty.qss")) + " " + kPictureOption +
                                   " " + Quote(folder));
    EXPECT_EQ(pictured.code, 0) << pictured.err;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // A regular file where the folder should be is a failure (1), not a usage error.
    ToolRun blocked = Quillstream("run " + Quote(Scratch(L"empty.qss")) + " " + kPictureOption +
                                  " " + Quote(Scratch(L"empty.qss")));
    EXPECT_EQ(blocked.code, 1);
    EXPECT_TRUE(OneErrorLine(blocked, "quillstream run: "));
    // Each build's windows are pictured one way: the other option points at this one.
    ToolRun other = Quillstream("run " + Quote(Scratch(L"empty.qss")) + " " + kOtherPictureOption +
                                " " + Quote(folder));
    // The picture option this build does not draw is a usage error, and the message names the
    // option that it does draw.
    EXPECT_EQ(other.code, 2);
    EXPECT_TRUE(OneErrorLine(other, "quillstream run: "));
    EXPECT_NE(other.err.find(std::string(kPictureOption) + " DIR"), std::string::npos) << other.err;

    // run --help documents the picture option and every statement of the script language tested
    // here.
    const std::string help = Quillstream("run --help").out;
    for (const char* word :
         {"--svg DIR", "rollouts open NODE", "press ROLLOUT ID", "spin ROLLOUT ID VALUE",
          "choose ROLLOUT ID LINE", "type ROLLOUT ID TEXT", "show ROLLOUT ID", "dialog [STEP...]",
          "file [select PATH"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

TEST(QuillstreamTool, RunFindsRelativeNamesAsTheHostDoesAndSaysWhyALoadFailed) {
    // The script's folder holds shot.hmf and a sub-folder's cache; the working folder holds a
    // different shot.hmf, which a relative name must never reach.
    const std::filesystem::path root = qs_test::FsPath(qs_test::ScratchPath(L"relative"));
    // Starts from an empty tree, so files left by an earlier run cannot satisfy a lookup.
    std::filesystem::remove_all(root);
    for (const char* folder : {"scripts/caches", "work", "assets", "scenes"})
        std::filesystem::create_directories(root / folder);
    // An ASSERT inside a lambda returns only from the lambda, but the failure still marks the
    // test.
    const auto make = [](const std::filesystem::path& p, const char* options) {
        ASSERT_EQ(Quillstream("make " + Quote(p.string()) + " " + options).code, 0) << p;
    };
    make(root / "scripts" / "shot.hmf", "--grid 2 --frames 4");
    make(root / "scripts" / "caches" / "sub.hmf", "--grid 2 --frames 5");
    // The working folder's shot.hmf has 9 frames, unlike the 4 of the script folder's copy.
    make(root / "work" / "shot.hmf", "--grid 2 --frames 9");
    make(root / "assets" / "moved.hmf", "--grid 2 --frames 6");
    std::ofstream(root / "scripts" / "notes.hmf") << "not a cache\n";
    const std::string scene = (root / "scenes" / "shot.scene").string();
    // Relative names are looked up beside the script, then in its sub-folders and the asset
    // folder. After the save they are looked up in the scene's folder.
    std::ofstream(root / "scripts" / "load.qss")
        << "create A\n"
           "set A filename \"shot.hmf\"\n"  // beside the script
           "call A UpdateFile\n"
           "call A ObjectCount\n"
           "get A filename\n"
           "set A filename \"caches/sub.hmf\"\n"  // a folder of the script's
           "call A UpdateFile\n"
           "set A filename \"moved.hmf\"\n"  // in an asset folder
           "call A UpdateFile\n"
           "set A filename \"gone.hmf\"\n"  // 10: nowhere
           "call A UpdateFile\n"
           "set A filename \"notes.hmf\"\n"  // 12: not a cache
           "call A UpdateFile\n"
           "save \"" +
               scene +
               "\"\n"
               "set A filename \"shot.hmf\"\n"  // 15: the scene's folder now
               "call A UpdateFile\n"
               "call A Record\n";
    const std::filesystem::path before = std::filesystem::current_path();
    // The program runs from work, which holds the other shot.hmf, and names its script relative to
    // that folder.
    std::filesystem::current_path(root / "work");
    const std::string run =
        "run ../scripts/load.qss --asset-folder " + Quote((root / "assets").string());
    ToolRun plain = Quillstream(run);
    // --strict fails lines whose call returns false; --keep-going lets the later lines still run.
    ToolRun strict = Quillstream(run + " --strict --keep-going");
    // Restored before any expectation, so a failure cannot leave the test process in another
    // folder.
    std::filesystem::current_path(before);

    // The path the node keeps is the script folder's file, normalised without any ../ parts.
    const std::string shot = (root / "scripts" / "shot.hmf").lexically_normal().string();
    EXPECT_EQ(plain.code, 0) << plain.err;
    // The plain run prints: true for shot.hmf, 0 objects, the full path, and true for
    // caches/sub.hmf and moved.hmf. It then prints false for gone, notes and the scene-folder
    // shot.hmf, followed by Record's listener text and its false. Exit 0 regardless of what the
    // calls returned.
    EXPECT_EQ(plain.out, "-> true\n-> 0\nA.filename = \"" + shot +
                             "\"\n-> true\n-> true\n-> false\n-> false\n-> false\n"
                             "Function not supported in Quillstream Reader\n-> false\n");
    // A load that loaded nothing says why, strict or not; strict fails the line, and any
    // other false result too.
    const std::string why[] = {
        "quillstream run: line 11: UpdateFile returned false: " +
            (root / "scripts" / "gone.hmf").lexically_normal().string() +
            " could not be opened for reading: No such file or directory\n",
        "quillstream run: line 13: UpdateFile returned false: " +
            (root / "scripts" / "notes.hmf").lexically_normal().string() +
            " is not a cache the plug-in can read: ",
        "quillstream run: line 16: UpdateFile returned false: " +
            (root / "scenes" / "shot.hmf").lexically_normal().string() + " could not be opened",
    };
    // Each reason appears on stderr in both runs, so the reason does not depend on --strict.
    for (const std::string& text : why) {
        EXPECT_NE(plain.err.find(text), std::string::npos) << text << "\nin\n" << plain.err;
        EXPECT_NE(strict.err.find(text), std::string::npos) << text;
    }
    EXPECT_EQ(strict.code, 1);
    EXPECT_NE(strict.err.find("line 17: Record returned false\n"), std::string::npos) << strict.err;
    EXPECT_EQ(std::count(strict.err.begin(), strict.err.end(), '\n'), 4) << strict.err;
}

TEST(QuillstreamTool, RunRefusesValuesOutsideTheRangesItsHelpLists) {
    const std::string script = Scratch(L"ranges.qss");
    std::ofstream(script) << "create A\n"
                             "set A strength 5000\n"
                             "set A inType 9\n"
                             "set A timeType -4\n"
                             "set A radius inf\n"
                             "set A showEveryNFrames 0\n"
                             "set A frameScale -1\n"  // the ends of a range are in it
                             "set A strength 1000\n"
                             "call A Record\n"  // listener text without a line end
                             "set A notes \"say \\\"hi\\\" to C:\\\\x\"\n"
                             "get A notes\n"
                             "get A strength\n"
                             "help parameters\n"
                             "help functions\n"
                             "help controls cache\n"
                             "help controls Kitchen\n";
    ToolRun run = Quillstream("run " + Quote(script) + " --keep-going");
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err,
              "quillstream run: line 2: strength must lie between 0.001 and 1000 (\"5000\" given)\n"
              "quillstream run: line 3: inType must lie between 0 and 2 (\"9\" given)\n"
              "quillstream run: line 4: timeType must lie between 0 and 2 (\"-4\" given)\n"
              "quillstream run: line 5: \"inf\" is not a number\n"
              "quillstream run: line 6: showEveryNFrames must lie between 1 and 9999 (\"0\" "
              "given)\n"
              "quillstream run: line 16: no rollout titled \"Kitchen\"\n");
    // Record's text has no line end, so "-> false" must still start a line of its own. The notes
    // come back with their escapes read, as say "hi" to C:\x. Floats print with six decimals. The
    // help lists parameters with type, range and default, functions with typed arguments, and a
    // rollout's controls by id.
    for (const char* text :
         {"Reader\n-> false\nA.notes = \"say \"hi\" to C:\\x\"\n", "A.strength = 1000.000000\n",
          "\nstrength: float from 0.001 to 1000, default 1\n", "\nfilename: string, default \"\"\n",
          "\nframeTrackview: time in ticks, default 0\n", "\nuseViewport: bool, default false\n",
          "\nFillRange StartFrame:int EndFrame:int -> bool\n", "\nGetObject Index:index -> node\n",
          "\n3081 button \"Load\"\n", "\n3102 check box \"Keep File Handle\" (keepHandle)\n"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
}

TEST(QuillstreamTool, RunChecksADialogAnswerWhenItIsRead) {
    // An answer that is not text fails its own line; the open that shows the Missing Files
    // dialog is not disturbed by it.
    const std::string scene = Scratch(L"missing.scene");
    // The saved scene names a cache that does not exist, so opening the scene shows the Missing
    // Files dialog.
    const std::string script = Scratch(L"answers.qss");
    std::ofstream(script) << "create A\n"
                             "set A filename \"" +
                                 Scratch(L"no-such-cache.hmf") +
                                 "\"\n"
                                 "save \"" +
                                 scene +
                                 "\"\n"
                                 "dialog type 3116 \"caf\xE9\" press 1\n"
                                 "file select \"\xFF.hmf\" cancel\n"
                                 "open \"" +
                                 scene +
                                 "\"\n"
                                 "get A filename\n";
    ToolRun run = Quillstream("run " + Quote(script) + " --keep-going");
    EXPECT_EQ(run.code, 1);
    // Both answers hold bytes that are not valid UTF-8: a lone \xE9, and \xFF, a byte UTF-8 never
    // uses. Each fails on its own line.
    EXPECT_EQ(run.err,
              "quillstream run: line 4: \"caf\xE9\" is not UTF-8 text\n"
              "quillstream run: line 5: \"\xFF.hmf\" is not UTF-8 text\n");
    // The open still runs, and the node still reports a filename.
    EXPECT_NE(run.out.find("A.filename = "), std::string::npos) << run.out;
}

// --- view ---

TEST(QuillstreamTool, ViewDrawsTheMeshGizmoAndLabelAsInertSvg) {
    // A path with an ampersand and a quote, a node name that is markup.
    const std::wstring source = qs_test::ScratchPath(L"R&D's shot.hmf");
    // The example is copied under a name with an ampersand and an apostrophe, characters that must
    // be escaped in SVG.
    std::wstring example;
    ASSERT_TRUE(Utf8ToWide(QS_EXAMPLES_DIR "/wave.hmf", example));
    std::filesystem::copy_file(qs_test::FsPath(example), qs_test::FsPath(source));
    const std::string svg = Scratch(L"frame.svg");
    // The node name is markup, and it must appear as text, not as an element.
    ToolRun r = Quillstream("view " + Quote(WideToUtf8(source)) + " --frame 3 --svg " + Quote(svg) +
                            " --name \"<script>alert(1)</script>\"");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Wrote"), std::string::npos);
    // Written through a temporary name that is gone.
    for (const auto& entry :
         std::filesystem::directory_iterator(qs_test::FsPath(qs_test::ScratchDir())))
        EXPECT_NE(entry.path().extension(), ".partial") << entry.path();

    // The SVG must parse as XML, which an unescaped ampersand in the title would break.
    std::string error;
    auto root = qs_test::ParseXml(Slurp(svg), error);
    ASSERT_NE(root, nullptr) << error;
    // No script element may appear anywhere, since the name must have become text.
    EXPECT_TRUE(root->FindAll("script").empty());
    const std::string title = root->FindAll("title").at(0)->text;
    EXPECT_NE(title.find("R&D's shot.hmf"), std::string::npos) << title;
    EXPECT_NE(title.find("frame 3"), std::string::npos) << title;

    const auto paths = root->FindAll("path");
    // A single path holds the mesh, and more than 100 characters of path data show that faces were
    // drawn.
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_GT(paths[0]->attributes.at("d").size(), 100u);
    const auto gizmo = root->FindAll("polyline");
    // The gizmo is 40 polylines; the first is the ground ring used below.
    ASSERT_EQ(gizmo.size(), 40u);
    const auto texts = root->FindAll("text");
    // Two texts: first the label with the node name, then the title repeated as a caption.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, "<script>alert(1)</script>");
    EXPECT_EQ(texts[1]->text, title);

    // The label is centred on the object's origin, the centre of the gizmo's ground ring.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    // The points attribute holds x,y pairs. The stream reads a number, the comma into a char, then
    // the next number. The loop takes the bounding box of the ring.
    std::istringstream ring(gizmo[0]->attributes.at("points"));
    float x = 0, y = 0;
    char comma = 0;
    while (ring >> x >> comma >> y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // The label's centre is x plus half its textLength, and y plus half its font size. It must lie
    // within 1 unit of the ring's centre.
    const float labelX = std::stof(texts[0]->attributes.at("x")) +
                         std::stof(texts[0]->attributes.at("textLength")) / 2;
    const float labelY = std::stof(texts[0]->attributes.at("y")) +
                         std::stof(texts[0]->attributes.at("font-size")) / 2;
    EXPECT_NEAR(labelX, (minX + maxX) / 2, 1.0f);
    EXPECT_NEAR(labelY, (minY + maxY) / 2, 1.0f);

    // The second view uses --time with --viewport and --skip 3, and turns off both the gizmo and
    // the label.
    ToolRun bare = Quillstream("view " + Quote(WideToUtf8(source)) +
                               " --time 0 --viewport --skip 3 "
                               "--no-gizmo --no-label --svg " +
                               Quote(svg));
    ASSERT_EQ(bare.code, 0) << bare.err;
    root = qs_test::ParseXml(Slurp(svg), error);
    ASSERT_NE(root, nullptr) << error;
    // Without gizmo and label, only the title text and the mesh path remain.
    EXPECT_TRUE(root->FindAll("polyline").empty());
    EXPECT_EQ(root->FindAll("text").size(), 1u);
    EXPECT_EQ(root->FindAll("path").size(), 1u);
}

TEST(QuillstreamTool, ViewRefusesWhatItCannotDraw) {
    const std::string example = Quote(QS_EXAMPLES_DIR "/wave.hmf");
    const std::string svg = Scratch(L"out.svg");
    // Refused as usage: no --svg, no --frame or --time, both --frame and --time, and a width of 2,
    // below the least width the help gives.
    for (const std::string& args :
         {"view " + example + " --svg " + Quote(svg), "view " + example + " --frame 0",
          "view " + example + " --frame 0 --time 0 --svg " + Quote(svg),
          "view " + example + " --frame 0 --width 2 --svg " + Quote(svg)}) {
        ToolRun r = Quillstream(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.err, "") << args;
    }
    // An SVG whose folder does not exist fails with exit 1 and the system's reason.
    ToolRun nowhere =
        Quillstream("view " + example + " --frame 0 --svg " + Quote(Scratch(L"no/such/dir.svg")));
    EXPECT_EQ(nowhere.code, 1);
    EXPECT_TRUE(OneErrorLine(nowhere, "quillstream view: " + Scratch(L"no/such/dir.svg") +
                                          " could not be written: No such file or directory"));
    // None of the refused runs created out.svg.
    EXPECT_FALSE(std::filesystem::exists(qs_test::FsPath(qs_test::ScratchPath(L"out.svg"))));
}

// --- export ---

namespace {

// The vertex lines `eval --dump-verts` prints after its report, as text.
std::vector<std::string> DumpedVerts(const std::string& file, std::int64_t frame) {
    // eval prints its report, a line holding "Hashes:", and then one vertex per line. Everything
    // after the newline that ends the Hashes line is taken. Without that text, find gives npos,
    // npos + 1 wraps to 0, and the whole output is taken.
    ToolRun r = Quillstream("eval " + file + " --frame " + std::to_string(frame) + " --dump-verts");
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out.substr(r.out.find('\n', r.out.find("Hashes:")) + 1));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Vertex lines are kept as written so they compare as text with eval's dump; texture vertices are
// only counted.
struct ObjFile {
    std::vector<std::string> verts;  // "x y z" as written
    int tverts = 0;
    std::vector<std::string> faces;
};

ObjFile ReadObj(const std::string& path) {
    ObjFile obj;
    std::istringstream in(Slurp(path));
    for (std::string line; std::getline(in, line);) {
        // Lines are matched by their first word, so "vt " lines do not count as "v " lines.
        if (line.rfind("v ", 0) == 0)
            obj.verts.push_back(line.substr(2));
        else if (line.rfind("vt ", 0) == 0)
            ++obj.tverts;
        else if (line.rfind("f ", 0) == 0)
            obj.faces.push_back(line.substr(2));
    }
    return obj;
}

// Little-endian: byte at+3 is shifted in first and ends up highest, so the bytes 05 00 00 00 read
// as 5.
std::uint32_t U32At(const std::string& b, size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}

// The word's bits become the float unchanged, so values compare exactly.
float F32At(const std::string& b, size_t at) {
    const std::uint32_t bits = U32At(b, at);
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Binary mode, unlike Slurp, so PC2 bytes never have their line ends translated.
std::string BinarySlurp(const std::wstring& name) {
    std::ifstream in(qs_test::FsPath(qs_test::ScratchPath(name)), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST(QuillstreamTool, ObjAndPc2ExportsGiveTheEvaluatedPositionsOfEveryFrame) {
    const std::string example = Quote(QS_EXAMPLES_DIR "/wave.hmf");
    // #### in the output name is replaced by the frame number in four digits, so frame 2 writes
    // shot.0002.obj.
    const std::string objs = Scratch(L"shot.####.obj");
    // -o here and --output for the PC2 export name the output the same way.
    ToolRun obj =
        Quillstream("export " + example + " --format obj --from 2 --to 6 -o " + Quote(objs));
    ASSERT_EQ(obj.code, 0) << obj.err;
    ToolRun pc2 = Quillstream("export " + example + " --format pc2 --from 2 --to 6 --output " +
                              Quote(Scratch(L"shot.pc2")));
    ASSERT_EQ(pc2.code, 0) << pc2.err;

    const std::string cache = BinarySlurp(L"shot.pc2");
    ASSERT_GE(cache.size(), 32u);
    // The 32-byte PC2 header: a 12-byte signature ending in a zero byte, a word equal to 1, the
    // point count, the start frame as a float (2.0, from --from 2), a float equal to 1.0, and the
    // sample count (5, for frames 2 to 6).
    EXPECT_EQ(cache.substr(0, 12), std::string("POINTCACHE2\0", 12));
    EXPECT_EQ(U32At(cache, 12), 1u);
    const std::uint32_t points = U32At(cache, 16);
    EXPECT_EQ(F32At(cache, 20), 2.0f);
    EXPECT_EQ(F32At(cache, 24), 1.0f);
    EXPECT_EQ(U32At(cache, 28), 5u);
    // After the header come 12 bytes per point per sample: 32 + 5 x points x 12 bytes in all.
    ASSERT_EQ(cache.size(), 32u + 5u * points * 12u);

    for (std::int64_t frame = 2; frame <= 6; ++frame) {
        // eval's text dump of the frame is the reference for both formats.
        const std::vector<std::string> expected = DumpedVerts(example, frame);
        ASSERT_EQ(expected.size(), points) << frame;
        // The frames are single digits, so "shot.000" plus the frame gives the four-digit name.
        const ObjFile read = ReadObj(Scratch(L"shot.000" + std::to_wstring(frame) + L".obj"));
        EXPECT_EQ(read.verts, expected) << frame;
        // The example is mapped: every face has its texture face, 1-based.
        EXPECT_GT(read.tverts, 0);
        ASSERT_FALSE(read.faces.empty());
        // A face line "a/b c/d e/f" has three slashes, one per corner, showing that faces carry
        // texture indices. " 0/" would mean an index counted from 0.
        EXPECT_EQ(std::count(read.faces[0].begin(), read.faces[0].end(), '/'), 3);
        EXPECT_EQ(read.faces[0].find(" 0/"), std::string::npos);
        for (std::uint32_t i = 0; i < points; ++i) {
            std::istringstream line(expected[i]);
            float x = 0, y = 0, z = 0;
            line >> x >> y >> z;
            // Point i of frame f sits at 32 + ((f - 2) x points + i) x 12. For frame 3, point 1,
            // that is 32 + (points + 1) x 12.
            const size_t at = 32 + ((static_cast<size_t>(frame) - 2) * points + i) * 12;
            // Each PC2 float must exactly equal the value parsed from eval's text, so that text
            // must round-trip the float.
            ASSERT_EQ(F32At(cache, at), x) << frame << " " << i;
            ASSERT_EQ(F32At(cache, at + 4), y) << frame << " " << i;
            ASSERT_EQ(F32At(cache, at + 8), z) << frame << " " << i;
        }
    }
    // The range ends at frame 6, so there is no file for frame 7.
    EXPECT_FALSE(std::filesystem::exists(qs_test::FsPath(qs_test::ScratchPath(L"shot.0007.obj"))));
}

TEST(QuillstreamTool, Pc2RefusesAChangingVertexCountAndLeavesNoFile) {
    // Frame 4 of this cache has one more vertex than the others.
    cachewriter::CacheDesc desc = SmallWave();
    // kOwnArray gives sample 4 its own vertex array: sample 0's nine points plus one more.
    desc.samples[4].vertIndex = hmf::kOwnArray;
    desc.samples[4].verts = desc.samples[0].verts;
    desc.samples[4].verts.push_back({9, 9, 9});
    const std::string file = WriteCache(desc, L"growing.hmf");
    const std::string out = Scratch(L"growing.pc2");
    // With no --to the export reaches frame 4 and must refuse it, because a PC2 file has one point
    // count for all its samples.
    ToolRun r = Quillstream("export " + file + " --format pc2 --output " + Quote(out));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("quillstream export: frame 4 has 10 vertices where frame 0 has 9"),
              std::string::npos)
        << r.err;
    // The refused export leaves neither the .pc2 file nor its temporary .partial name.
    for (const auto& entry :
         std::filesystem::directory_iterator(qs_test::FsPath(qs_test::ScratchDir())))
        EXPECT_TRUE(entry.path().extension() != ".pc2" && entry.path().extension() != ".partial")
            << entry.path();
    // Up to the frame before it, and as OBJ files, the range exports.
    EXPECT_EQ(Quillstream("export " + file + " --format pc2 --to 3 --output " + Quote(out)).code,
              0);
    // Each OBJ file carries its own vertex count, so the whole range exports, and frame 4's file
    // has 10 vertices.
    EXPECT_EQ(
        Quillstream("export " + file + " --format obj --output " + Quote(Scratch(L"g####.obj")))
            .code,
        0);
    EXPECT_EQ(ReadObj(Scratch(L"g0004.obj")).verts.size(), 10u);

    // Usage errors: a single output name for many OBJ frames, an unknown format, no output, and
    // --from after --to.
    for (const std::string& usage :
         {"export " + file + " --format obj --output " + Quote(Scratch(L"one.obj")),
          "export " + file + " --format fbx --output x", "export " + file + " --format obj",
          "export " + file + " --format pc2 --output x --from 5 --to 1"}) {
        ToolRun u = Quillstream(usage);
        EXPECT_EQ(u.code, 2) << usage;
        EXPECT_NE(u.err, "") << usage;
    }
}

// --- failures that show ---

namespace {

// Names in the test's scratch folder that an export, a picture or a make may have left.
std::vector<std::string> WrittenNames() {
    // Lists only the top level of the scratch folder, matched by suffix; .hmf files are not
    // counted.
    std::vector<std::string> names;
    for (const auto& e :
         std::filesystem::directory_iterator(qs_test::FsPath(qs_test::ScratchDir()))) {
        const std::string name = e.path().filename().string();
        for (const char* kind : {".obj", ".pc2", ".svg", ".partial"})
            if (name.ends_with(kind))
                names.push_back(name);
    }
    return names;
}

}  // namespace

// A sample that cannot be built fails the command: play goes on and exits 1 naming the
// frames, export and view write nothing, eval exits 1; each gives the reader's reason.
TEST(QuillstreamTool, FramesThatCannotBeBuiltFailTheCommand) {
    // Every sample shares sample 0's faces, one of which names a vertex the grid lacks.
    cachewriter::CacheDesc corrupt = SmallWave();
    // Vertex index 99 in a grid of 9 vertices. Every sample uses these faces, so no frame can be
    // built.
    corrupt.samples[0].faces[0].v[0] = 99;
    const std::string bad = WriteCache(corrupt, L"corrupt.hmf");
    const std::string good = WriteCache(SmallWave(), L"intact.hmf");
    const std::string base = Scratch(L"gap");
    ASSERT_EQ(
        Quillstream("make " + Quote(base + ".hmf") + " --multi-file --frames 6 --grid 3").code, 0);
    // Frame 3 of the set is removed while its neighbours remain.
    std::filesystem::remove(base + "0003.hmf");
    const std::string gap = Quote(base + "0000.hmf");
    // The reason texts shared by the expected errors below.
    const std::string faces = " could not be built: face indices reach vertex 99 of 9 vertices";
    const std::string missing = " could not be read: a frame file of the set is missing";
    struct Case {
        std::string args;
        std::string error;
    };
    // play counts the failed frames and gives their range, and with two files it names the bad
    // file. export and view write nothing and say so; eval gives the reason alone.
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
        // rfind, starting from the character before the final newline, finds the newline that ends
        // the line before the last one. The last line starts after it, or at 0 when stderr has one
        // line.
        const size_t lastLine = r.err.rfind('\n', r.err.size() - 2);
        // The command's error must start the last line; listener lines may only come before it.
        EXPECT_EQ(r.err.find(c.error), lastLine == std::string::npos ? 0 : lastLine + 1) << r.err;
    }
    // No case left an OBJ, PC2, SVG or .partial file.
    EXPECT_EQ(WrittenNames(), std::vector<std::string>{});
    // The intact frames of the set still export.
    EXPECT_EQ(
        Quillstream("export " + gap + " --format obj --to 2 -o " + Quote(Scratch(L"gap####.obj")))
            .code,
        0);
    // Frames 0 to 2 export as three OBJ files.
    EXPECT_EQ(WrittenNames().size(), 3u);
}

// Frames that show no sample (Hide before and after the cache) are left out of an OBJ export,
// and said; a PC2 file, which needs a sample for every frame, is refused.
TEST(QuillstreamTool, ExportLeavesOutFramesThatShowNothingAndSaysSo) {
    const std::string file = WriteCache(SmallWave(), L"wave.hmf");
    const std::string objs = Quote(Scratch(L"w####.obj"));
    // Frames -2 to 13 are 16 scene frames, of which only 0 to 11 show the 12 samples.
    ToolRun obj = Quillstream("export " + file + " --format obj --from -2 --to 13 -o " + objs);
    EXPECT_EQ(obj.code, 0) << obj.err;
    // The output counts the exported frames, names the range asked for, and lists the frames left
    // out as ranges.
    EXPECT_NE(obj.out.find("Exported 12 frames (-2 to 13) to "), std::string::npos) << obj.out;
    EXPECT_NE(obj.out.find("Not exported: -2 to -1, 12 to 13 show no sample of the cache"),
              std::string::npos)
        << obj.out;
    // Exactly 12 files, w0000.obj to w0011.obj; frame 12 writes nothing.
    EXPECT_EQ(WrittenNames().size(), 12u);
    EXPECT_FALSE(std::filesystem::exists(qs_test::FsPath(qs_test::ScratchPath(L"w0012.obj"))));

    struct Case {
        std::string args;
        int code;
        std::string error;
    };
    // PC2 over frames 10 to 12 fails at 12, the first frame without a sample. OBJ over 20 to 22
    // finds no sample at all. An output with #### twice is a usage error.
    const Case cases[] = {
        {"--format pc2 --from 10 --to 12 -o " + Quote(Scratch(L"w.pc2")), 1,
         "quillstream export: frame 12 shows no sample of the cache"},
        {"--format obj --from 20 --to 22 -o " + objs, 1,
         "quillstream export: no frame from 20 to 22 shows a sample of the cache; nothing was "
         "written"},
        {"--format obj -o " + Quote(Scratch(L"w####-####.obj")), 2,
         "quillstream export: --output holds #### more than once"},
    };
    for (const Case& c : cases) {
        ToolRun r = Quillstream("export " + file + " " + c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_TRUE(OneErrorLine(r, c.error)) << c.args;
    }
    // The failed cases added no file.
    EXPECT_EQ(WrittenNames().size(), 12u);
}

// Every command that loads through the plug-in says why the reader refuses the file, in the
// words info uses where info refuses it too.
TEST(QuillstreamTool, LoadingCommandsGiveTheReadersReason) {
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
    // The cut file's expected reason includes the sample and byte that check reports for it, and
    // that 11 of its 12 samples read.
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
        // info is not run on the cut file, because a header that reads makes info succeed with a
        // warning.
        if (c.file != cut) {
            EXPECT_TRUE(OneErrorLine(Quillstream("info " + Quote(c.file)),
                                     "quillstream info: " + c.file + c.reason));
        }
        for (const std::string command :
             {"eval --frame 0", "play", "stats", "dump", "export --format pc2 -o x.pc2",
              "view --frame 0 --svg x.svg"}) {
            // Splits the command word from its options so that the quoted path can go right after
            // the command.
            const std::string name = command.substr(0, command.find(' '));
            const std::string rest =
                command.size() > name.size() ? command.substr(name.size()) : "";
            ToolRun r = Quillstream(name + " " + Quote(c.file) + rest);
            EXPECT_EQ(r.code, 1) << command << " " << c.file;
            // Every loading command gives the same reason after the path, ending its line.
            EXPECT_NE(r.err.find("quillstream " + name + ": " + c.file + c.reason + "\n"),
                      std::string::npos)
                << r.err;
        }
    }
}

// A time option the chosen time type never reads is a wrong command line.
TEST(QuillstreamTool, TimeOptionsTheTimeTypeIgnoresAreRefused) {
    const std::string file = WriteCache(SmallWave(), L"wave.hmf");
    struct Case {
        std::string args;
        int code;
        std::string error;
    };
    // Each time option belongs to one time type: --frame-scale to scale, --trackview-time to
    // trackview, and --frame-offset to offset. Given with another type, each is refused; with its
    // own type, each runs.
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

// The default range of play holds every scene frame that shows a sample and no other, whatever
// the scene's rate and the mapping from scene to cache time.
TEST(QuillstreamTool, PlaysEveryFrameThatShowsASampleByDefault) {
    const std::string example = Quote(QS_EXAMPLES_DIR "/wave.hmf");  // 48 frames at 30 fps
    struct Case {
        std::string options;
        int fps;
        std::int64_t last;
    };
    // The 48 samples cover ticks 0 to 48 x 160 - 1 = 7679. At 24 fps, frame 38 is 7600 and frame
    // 39 is 7800; at 60 fps, frame 95 is 7600. An offset of 5 frames at 24 fps is 1000 ticks, and
    // 43 x 200 - 1000 = 7600. Scale 2 at 30 fps: 23 x 160 x 2 = 7360, while frame 24 gives 7680.
    // Scale 0.7 at 24 fps: 54 x 200 x 0.7 = 7560, while frame 55 gives 7700.
    const Case cases[] = {
        {"", 30, 47},
        {"", 24, 38},  // frame 38 (7,600 ticks) still shows the last sample
        {"", 60, 95},
        {"--frame-offset 5", 24, 43},
        {"--time-type scale --frame-scale 2", 30, 23},
        {"--time-type scale --frame-scale 0.7", 24, 54},
    };
    for (Case c : cases) {
        // Every case gets its scene rate, which the eval checks below use too.
        c.options += " --scene-fps " + std::to_string(c.fps);
        ToolRun r = Quillstream("play " + example + " --json-lines --no-hash " + c.options);
        ASSERT_EQ(r.code, 0) << c.options << r.err;
        std::vector<nlohmann::json> lines;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        ASSERT_GE(lines.size(), 2u) << c.options;
        lines.pop_back();  // the summary
        // 4800 ticks a second: 160 ticks a frame at 30 fps, 200 at 24, and 80 at 60.
        const std::int64_t tpf = 4800 / c.fps;
        // The first played frame is taken from the run, since the offset and the scale move it.
        const std::int64_t first = lines.front()["sceneTime"].get<std::int64_t>() / tpf;
        EXPECT_EQ(lines.back()["sceneTime"], c.last * tpf) << c.options;
        for (const nlohmann::json& line : lines)
            EXPECT_EQ(line["built"], true) << c.options << " " << line["sceneTime"];
        // Every frame that shows a sample is there: the frames either side show nothing.
        for (const std::int64_t outside : {first - 1, c.last + 1}) {
            // eval with the same options must build nothing one frame before the first played
            // frame and one frame after the last.
            ToolRun e = Quillstream("eval " + example + " --json --frame " +
                                    std::to_string(outside) + " " + c.options);
            EXPECT_EQ(nlohmann::json::parse(e.out)["built"], false) << c.options << " " << outside;
        }
    }
}

TEST(QuillstreamTool, SceneFilesNameThePathAndTheReason) {
    const std::string script = Scratch(L"scene.qss");
    const std::string missing = Scratch(L"missing.scene");
    const std::string folder = Scratch(L"folder.scene");
    // A folder under a scene's name, which saving to must refuse.
    std::filesystem::create_directory(qs_test::FsPath(qs_test::ScratchPath(L"folder.scene")));
    const std::string notScene = Scratch(L"text.scene");
    std::ofstream(notScene) << "not a scene\n";
    std::ofstream(script) << "create A\n"
                             "open \"" +
                                 missing +
                                 "\"\n"
                                 "merge \"" +
                                 notScene +
                                 "\"\n"
                                 "save \"" +
                                 folder + "\"\n";
    ToolRun r = Quillstream("run --keep-going " + Quote(script));
    EXPECT_EQ(r.code, 1);
    // Three lines, each naming the path and its reason: not found, not a scene, and not a regular
    // file.
    EXPECT_EQ(r.err, "quillstream run: line 2: " + missing +
                         " could not be opened for reading: No such file or directory\n"
                         "quillstream run: line 3: " +
                         notScene +
                         " could not be merged: not a scene file\n"
                         "quillstream run: line 4: " +
                         folder +
                         " could not be written: it exists and is not a regular file (a folder)\n");
}

#ifndef _WIN32
// Paths are the system's bytes: one that is not UTF-8 is refused, never cut short into another.
// Every output goes through a temporary name of its own: a link planted where a predictable one
// would be is never followed, and a name that is not a regular file is refused and kept.
TEST(QuillstreamTool, OutputsNeverFollowLinksNorReplaceWhatIsNotAFile) {
    // A file whose content must still read "keep" after every run below.
    const std::string victim = Scratch(L"victim");
    std::ofstream(victim) << "keep";
    const std::string example = Quote(QS_EXAMPLES_DIR "/wave.hmf");
    // A path ending in the byte \xFF, which never occurs in UTF-8, is refused as usage by make,
    // info and export alike.
    for (const std::string& args :
         {"make " + Quote(victim + "\xff.hmf"), "info " + Quote(victim + "\xff.hmf"),
          "export " + example + " --format pc2 -o " + Quote(victim + "\xff.hmf")}) {
        ToolRun r = Quillstream(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_TRUE(OneErrorLine(r, "quillstream ")) << args;
        // The message shows the byte escaped as \xFF, not as a raw byte.
        EXPECT_NE(r.err.find("\\xFF.hmf\" is not UTF-8 text"), std::string::npos) << r.err;
    }

    const std::string fifo = Scratch(L"fifo.obj");
    // A FIFO under an OBJ name; on POSIX, opening a FIFO for writing waits for a reader.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string out = Scratch(L"out.pc2");
    // Symbolic links to the victim file sit at out.pc2.partial and out.svg.partial.
    std::filesystem::create_symlink(victim, out + ".partial");
    const std::string svg = Scratch(L"out.svg");
    std::filesystem::create_symlink(victim, svg + ".partial");
    struct Case {
        std::string args;
        std::string error;  // empty: the command succeeds
    };
    // export and view succeed despite the links. The FIFO, and the link given as make's output,
    // are refused with exit 1.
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
    // The victim is unchanged, the link is still a link, and the FIFO is still a FIFO. lstat
    // examines the name itself without following it.
    EXPECT_EQ(Slurp(victim), "keep");
    EXPECT_TRUE(std::filesystem::is_symlink(out + ".partial"));
    struct stat st {};
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // The only OBJ, PC2, SVG or .partial names left are the two outputs, the FIFO, and the
    // .partial links.
    for (const std::string& name : WrittenNames())
        EXPECT_TRUE(name == "out.pc2" || name == "out.svg" || name == "fifo.obj" ||
                    name.ends_with(".partial"))
            << name;
}
#endif

// convert: a shot from other tools into a cache that eval plays, and every input that does not
// fit refused with one line, exit code 1 and no file left under the output's name.
TEST(QuillstreamTool, ConvertWritesACacheEvalPlaysAndRefusesBadShotsLeavingNoFile) {
    // Points moving over three samples. The PC2 written from them starts at frame 4.
    const auto samples = qs_test::MovingPoints(5, 3);
    const std::string obj = qs_test::WriteScratchFile("shot.obj", qs_test::QuadAndTriangleObj());
    const std::string pc2 = qs_test::WriteScratchFile("shot.pc2", qs_test::Pc2Bytes(samples, 4));
    const std::string out = Scratch(L"shot.hmf");
    ToolRun r = Quillstream("convert " + Quote(obj) + " " + Quote(pc2) + " -o " + Quote(out) +
                            " --fps 24 --artist Ada");
    ASSERT_EQ(r.code, 0) << r.err;
    // Three samples starting at frame 4 cover frames 4 to 6, and the output names where the start
    // and the rate came from.
    EXPECT_NE(r.out.find("3 samples, frames 4 to 6 (start: the PC2 header), 24 fps (--fps)"),
              std::string::npos)
        << r.out;
    // The quad is a fan: one warning line, naming the file and line.
    EXPECT_EQ(r.err, "quillstream convert: warning: " + obj +
                         ":15: 1 polygon of more than three vertices triangulated as fans "
                         "(this line's first)\n");
    // info confirms the start frame and the rate the cache was given.
    const nlohmann::json info =
        nlohmann::json::parse(Quillstream("info " + Quote(out) + " --json").out);
    EXPECT_EQ(info["startFrame"], 4);
    EXPECT_EQ(info["fps"], 24);
    const ToolRun eval =
        Quillstream("eval " + Quote(out) + " --frame 2 --scene-fps 24 --dump-verts");
    EXPECT_NE(eval.out.find("\n4 1 1.5\n"), std::string::npos) << eval.out;  // sample 2, point 4

    auto nan = samples;
    // A NaN placed at sample 2, point 0.
    nan[2][0].x = NAN;
    std::vector<unsigned char> cut = qs_test::Pc2Bytes(samples);
    // Cutting 7 bytes leaves less data than the header's 3 samples need.
    cut.resize(cut.size() - 7);
    const struct {
        std::string args;
        std::string error;
    } failures[] = {
        {Quote(obj) + " " + Quote(qs_test::WriteScratchFile("nan.pc2", qs_test::Pc2Bytes(nan))),
         "nan.pc2: sample 2, point 0: nan is not a finite number"},
        {Quote(obj) + " " + Quote(qs_test::WriteScratchFile("cut.pc2", cut)),
         "cut.pc2: truncated: the header states 3 samples"},
        {Quote(qs_test::WriteScratchFile("bad.obj", "v 0 0 0\nf 1 2 3\n")) + " " + Quote(pc2),
         "bad.obj:2: vertex 3 does not exist (the file has 1)"},
    };
    // An earlier cache under the name stays as it was.
    for (const auto& f : failures) {
        // Each failure starts with no out.hmf, so the checks below see only what the failed run
        // left.
        std::filesystem::remove(qs_test::FsPath(qs_test::ScratchPath(L"out.hmf")));
        const std::string target = Scratch(L"out.hmf");
        ToolRun bad = Quillstream("convert " + f.args + " -o " + Quote(target));
        EXPECT_EQ(bad.code, 1) << f.args;
        // The error is the last line, after the OBJ's warning where it has one.
        const size_t last = bad.err.rfind('\n', bad.err.size() - 2) + 1;
        // 21 characters: "quillstream convert: ".
        EXPECT_EQ(bad.err.substr(last, 21), "quillstream convert: ") << bad.err;
        EXPECT_NE(bad.err.find(f.error, last), std::string::npos) << bad.err;
        EXPECT_EQ(bad.err.back(), '\n');
        // Neither out.hmf nor a .partial file may be left.
        for (const auto& entry :
             std::filesystem::directory_iterator(qs_test::FsPath(qs_test::ScratchDir())))
            EXPECT_TRUE(entry.path().filename() != "out.hmf" &&
                        entry.path().extension() != ".partial")
                << entry.path();
    }
    // shot.hmf, written by the successful convert, stands as the earlier cache that a failed
    // convert to the same name must not touch.
    const std::string before = Slurp(out);
    EXPECT_EQ(Quillstream("convert " + Quote(obj) + " " + Quote(Scratch(L"nan.pc2")) + " -o " +
                          Quote(out))
                  .code,
              1);
    EXPECT_EQ(Slurp(out), before);

    // Usage errors: no PC2, no -o, zero fps, 121 steps, and an artist of 32 characters. Each gives
    // exactly one line.
    for (const std::string& usage :
         {"convert " + Quote(obj) + " -o x.hmf", "convert " + Quote(obj) + " " + Quote(pc2),
          "convert " + Quote(obj) + " " + Quote(pc2) + " -o x.hmf --fps 0",
          "convert " + Quote(obj) + " " + Quote(pc2) + " -o x.hmf --steps 121",
          "convert " + Quote(obj) + " " + Quote(pc2) + " -o x.hmf --artist " +
              std::string(32, 'a')}) {
        ToolRun u = Quillstream(usage);
        EXPECT_EQ(u.code, 2) << usage;
        EXPECT_EQ(std::count(u.err.begin(), u.err.end(), '\n'), 1) << u.err;
    }
}

// Every dialog (as handed to the user and as it closed) and every rollout (as it closed) a
// session showed is pictured once, named alike on both kinds of windows: the headless ones as
// SVG that parses, the system's as PNG that reads back and shows something drawn. The artist's
// session of the README goes through the open-file dialog; the other through a load by
// script, the Fill, Flush and Support dialogs and every rollout.
TEST(QuillstreamTool, RunPicturesEveryDialogAndRolloutTheSessionShowed) {
    const std::filesystem::path examples(QS_EXAMPLES_DIR);
    const std::string script = Scratch(L"scripted.qss");
    // This session loads the cache by script, opens and closes dialogs through control ids and
    // rollout buttons, then closes the rollouts.
    std::ofstream(script) << "create Wave01\n"
                          << "set Wave01 filename " << Quote((examples / "wave.hmf").string())
                          << "\ncall Wave01 UpdateFile\n"
                             "rollouts open Wave01\n"
                             "dialog press 3114 spin 3117 2 spin 3119 5 press 1\n"
                             "press Cache 3093\n"
                             "dialog esc\n"
                             "press Cache 3086\n"
                             "dialog press 1\n"
                             "press About 3079\n"
                             "rollouts close\n";
    // The five rollouts pictured when the panel closes, numbered after the dialogs.
    const std::vector<std::string> rollouts = {"Wave01-Parameters-rollout",
                                               "Wave01-Adaptive-rollout", "Wave01-Cache-rollout",
                                               "Wave01-Statistics-rollout", "Wave01-About-rollout"};
    const struct {
        std::string script;
        std::vector<std::string> dialogs;
    } sessions[] = {
        {(examples / "dialogs.qss").string(), {"Open", "Fill-Cache", "Flush-Cache"}},
        {script, {"Fill-Cache", "Flush-Cache", "Quillstream-Support"}},
    };
    // kPictureOption + 2 skips the leading "--", giving ".svg" or ".png".
    const std::string extension = std::string(".") + (kPictureOption + 2);
    for (const auto& session : sessions) {
        SCOPED_TRACE(session.script);
        const std::string folder = Scratch(L"pictures");
        std::filesystem::remove_all(folder);
        ToolRun run = Quillstream("run " + Quote(session.script) + " " + kPictureOption + " " +
                                  Quote(folder));
        EXPECT_EQ(run.code, 0) << run.err;
        std::vector<std::string> expected;
        // Names are numbered from 01 in the order pictured: each dialog opened and then closed,
        // then the rollouts. For dialogs.qss the three dialogs take 01 to 06 and the rollouts 07
        // to 11. Cache is therefore 09 and About is 11, matching RunPlaysTheReadmeSessions.
        auto add = [&](const std::string& what) {
            char number[8];
            std::snprintf(number, sizeof number, "%02zu-", expected.size() + 1);
            expected.push_back(number + what + extension);
        };
        for (const std::string& dialog : session.dialogs) {
            add(dialog + "-dialog-opened");
            add(dialog + "-dialog-closed");
        }
        for (const std::string& rollout : rollouts)
            add(rollout);
        std::vector<std::string> written;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            written.push_back(entry.path().filename().string());
        // Directory order is unspecified. Once sorted, the two-digit numbers put the names in the
        // order pictured.
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, expected);

        for (const std::string& name : written) {
            std::ifstream in(std::filesystem::path(folder) / name, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            std::string error;
            // An SVG picture only has to parse.
            if (extension == ".svg") {
                EXPECT_TRUE(qs_test::ParseXml(bytes, error)) << name << ": " << error;
                continue;
            }
            const std::optional<png::Image> image = qs_test::ReadPng(bytes, error);
            ASSERT_TRUE(image) << name << ": " << error;
            // A PNG must be at least 100 by 50 pixels and must not be blank.
            EXPECT_GE(image->width, 100u) << name;
            EXPECT_GE(image->height, 50u) << name;
            EXPECT_FALSE(qs_test::IsBlank(*image)) << name;
        }
    }
}

// --- the edges a pipeline hits ---

// Converted sequences play each frame's own mesh. Before: a frame with the positions of the one
// before and other faces showed the earlier faces as built, and a frame without faces after one
// with texture coordinates "could not be built" (exit 1).
TEST(QuillstreamTool, ConvertedSequencesPlayEachFramesOwnMesh) {
    // Three two-frame sequences. s keeps four positions and goes from one triangle to a quad. e
    // has a textured triangle, then an empty file. p has a textured triangle, then two bare
    // vertices.
    const std::string quad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    const std::string textured =
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
        "f 1/1 2/2 3/3\n";
    qs_test::WriteScratchFile("s_0001.obj", quad + "f 1 2 3\n");
    qs_test::WriteScratchFile("s_0002.obj", quad + "f 1 2 3 4\n");
    qs_test::WriteScratchFile("e_0001.obj", textured);
    qs_test::WriteScratchFile("e_0002.obj", "");
    qs_test::WriteScratchFile("p_0001.obj", textured);
    qs_test::WriteScratchFile("p_0002.obj", "v 0 0 0\nv 1 0 0\n");
    // The quad becomes two fan triangles, and an empty frame has neither vertices nor faces.
    const struct {
        const char* sequence;
        int verts[2];
        int faces[2];
    } cases[] = {{"s", {4, 4}, {1, 2}}, {"e", {3, 0}, {1, 0}}, {"p", {3, 2}, {1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sequence);
        const std::string out = Scratch(L"seq.hmf");
        // ScratchDir ends with a separator, so the pattern is the folder, the sequence letter, and
        // _####.obj.
        ToolRun convert = Quillstream(
            "convert " + Quote(WideToUtf8(qs_test::ScratchDir()) + c.sequence + "_####.obj") +
            " -o " + Quote(out));
        ASSERT_EQ(convert.code, 0) << convert.err;
        ToolRun play = Quillstream("play " + Quote(out) + " --from 0 --to 1 --json-lines");
        EXPECT_EQ(play.code, 0) << play.err;
        std::istringstream lines(play.out);
        // Both frames build and each reports its own counts.
        for (int frame = 0; frame < 2; ++frame) {
            std::string line;
            ASSERT_TRUE(std::getline(lines, line));
            const nlohmann::json j = nlohmann::json::parse(line);
            EXPECT_EQ(j["built"], true) << frame;
            EXPECT_EQ(j["numVerts"], c.verts[frame]) << frame;
            EXPECT_EQ(j["numFaces"], c.faces[frame]) << frame;
        }
    }
}

// An output that names an input of the same command, by any spelling or link, is refused with
// exit 2 before anything is written. Before: each of these replaced the input with exit 0.
TEST(QuillstreamTool, AnOutputThatIsAnInputIsRefusedAndTheInputKept) {
    // Five vertices in triangles: no warning line before the error.
    const std::string obj = qs_test::WriteScratchFile(
        "victim.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nv 2 0 0\nf 1 2 3\nf 2 4 3\n");
    // A hard link is a second name for victim.pc2's data, so writing to it would change that
    // input.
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
    // make writes set0000.hmf to set0002.hmf. The export below reads set0001.hmf and writes
    // through set####.hmf.
    ASSERT_EQ(Quillstream("make " + Quote(Scratch(L"set.hmf")) + " --multi-file --frames 3").code,
              0);
    const std::string dir = WideToUtf8(qs_test::ScratchDir());
    const std::string inputs = " " + Quote(obj) + " " + Quote(pc2) + " -o ";
    // Each output names an input: by the same path, through the hard link, as a frame of the
    // sequence being read, through ./, or as set0000.hmf from set####.hmf over frames 0 to 2.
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
    // Every input's bytes, joined, for comparison after all the cases.
    const std::string kept = Slurp(pc2) + Slurp(obj) + Slurp(cache) + Slurp(dir + "set0000.hmf") +
                             Slurp(dir + "seq_0002.obj");
    for (const auto& c : cases) {
        ToolRun r = Quillstream(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_TRUE(OneErrorLine(r, "quillstream ")) << c.args;
        // The error names the output as the command line spelled it, followed by " is".
        EXPECT_NE(r.err.find(c.output + " is"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("an input of this command"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
    EXPECT_EQ(Slurp(pc2) + Slurp(obj) + Slurp(cache) + Slurp(dir + "set0000.hmf") +
                  Slurp(dir + "seq_0002.obj"),
              kept);
    std::vector<std::string> names = WrittenNames();
    std::sort(names.begin(), names.end());
    // No new OBJ, PC2, SVG or .partial name appeared.
    EXPECT_EQ(names, (std::vector<std::string>{"link.pc2", "seq_0001.obj", "seq_0002.obj",
                                               "victim.obj", "victim.pc2"}));
}

// A cache placed at frame 1001: info says where it starts, a play of frames that show nothing
// says so and fails, and --frame-offset plays it. convert refuses to end at the frame number
// that marks an unfinished save. A multi-file set's own name leads to its first file.
TEST(QuillstreamTool, TheStartFrameIsShownAndARangeThatShowsNothingSaysSo) {
    const std::string obj = qs_test::WriteScratchFile(
        "shot.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nv 2 0 0\nf 1 2 3\nf 2 4 3\n");
    const std::string pc2 =
        qs_test::WriteScratchFile("shot.pc2", qs_test::Pc2Bytes(qs_test::MovingPoints(5, 3)));
    const std::string out = Scratch(L"s1001.hmf");
    const std::string convert = "convert " + Quote(obj) + " " + Quote(pc2) + " -o " + Quote(out);
    // Three samples starting at 1001 cover frames 1001 to 1003.
    ASSERT_EQ(Quillstream(convert + " --start 1001").code, 0);
    ToolRun info = Quillstream("info " + Quote(out));
    EXPECT_NE(info.out.find("\nFrame Range: 1001 to 1003\n"), std::string::npos) << info.out;

    // Without an offset, no scene frame from 1001 to 1003 shows a sample. The message adds that
    // --from and --to are scene frames.
    ToolRun none = Quillstream("play " + Quote(out) + " --from 1001 --to 1003");
    EXPECT_EQ(none.code, 1);
    EXPECT_TRUE(OneErrorLine(none,
                             "quillstream play: no frame from 1001 to 1003 shows a sample "
                             "of the cache; --from and --to are scene frames"));
    // An offset of 1001 plays the cache. Frame 1004, one past its end, only warns.
    ToolRun placed =
        Quillstream("play " + Quote(out) + " --from 1001 --to 1004 --frame-offset 1001");
    EXPECT_EQ(placed.code, 0);
    EXPECT_EQ(placed.err,
              "quillstream play: warning: frame 1004 shows no sample of the cache (--in and --out "
              "hide what lies outside it)\n");

    std::filesystem::remove(qs_test::FsPath(qs_test::ScratchPath(L"s1001.hmf")));
    // 3 frames from 2147483645 would end at 2147483647, past 2147483646, the last frame a cache
    // can number. From 2147483644 they end exactly at 2147483646, and convert succeeds.
    ToolRun reserved = Quillstream(convert + " --start 2147483645");
    EXPECT_EQ(reserved.code, 1);
    EXPECT_TRUE(OneErrorLine(reserved, "quillstream convert: " + pc2 +
                                           ": 3 frames from frame 2147483645 pass the last frame "
                                           "a cache can number (2147483646)"))
        << reserved.err;
    // The refused convert left no file under the output's name.
    EXPECT_FALSE(std::filesystem::exists(qs_test::FsPath(qs_test::ScratchPath(L"s1001.hmf"))));
    EXPECT_EQ(Quillstream(convert + " --start 2147483644").code, 0);

    ASSERT_EQ(Quillstream("make " + Quote(Scratch(L"set.hmf")) + " --multi-file --frames 2").code,
              0);
    // set.hmf itself was never written; the message points to the set's first file instead.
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
TEST(QuillstreamTool, InputsThatAreNotRegularFilesAreRefusedWithoutWaiting) {
    const std::string fifo = Scratch(L"fifo.obj");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string pc2 =
        qs_test::WriteScratchFile("shot.pc2", qs_test::Pc2Bytes(qs_test::MovingPoints(5, 2)));
    // A FIFO that is the first frame of a #### sequence.
    const std::string other = Scratch(L"fifo_0001.obj");
    ASSERT_EQ(mkfifo(other.c_str(), 0600), 0);
    // The shared reason names the kind of file that was given.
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
    // stderr must be exactly this one line.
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
TEST(QuillstreamTool, ErrorsSpeakTheProgramsOwnWords) {
    const std::string example = Quote(QS_EXAMPLES_DIR "/wave.hmf");
    const std::string pc2 =
        qs_test::WriteScratchFile("shot.pc2", qs_test::Pc2Bytes(qs_test::MovingPoints(5, 2)));
    // The parser's refusals in the program's own words: the allowed formats, and whole numbers
    // only, so hexadecimal and exponent forms are refused.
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
    // The help gives --width's range as 16 to 16384.
    EXPECT_NE(Quillstream("view --help").out.find("--width INT in [16 - 16384]"),
              std::string::npos);
    EXPECT_NE(Quillstream("export --help").out.find("--format obj|pc2"), std::string::npos);
    const std::string objAsCache = Scratch(L"exp_####.hmf");
    // An OBJ written under a .hmf name still succeeds, with one warning line.
    ToolRun warned =
        Quillstream("export " + example + " --format obj --to 0 -o " + Quote(objAsCache));
    EXPECT_EQ(warned.code, 0);
    EXPECT_EQ(warned.err, "quillstream export: warning: " + objAsCache +
                              ": OBJ text under a cache's extension (.hmf); .obj names it for "
                              "other tools\n");

    // A cache given where an OBJ belongs is named as a cache file and fails with exit 1.
    ToolRun cacheForObj = Quillstream("convert " + example + " " + Quote(pc2) + " -o x.hmf");
    EXPECT_EQ(cacheForObj.code, 1);
    EXPECT_TRUE(OneErrorLine(cacheForObj, std::string("quillstream convert: ") + QS_EXAMPLES_DIR +
                                              "/wave.hmf: a cache file, not an OBJ"));

    cachewriter::CacheDesc bad = qs_test::TriangleCache(3);
    // Sample 1 gets its own face, with a vertex index of 9, and one texture face.
    bad.samples[1].faces = {cachewriter::FaceRecord{{0, 1, 9}, 1, 7}};
    bad.samples[1].tvFaces = {cachewriter::TVFaceRecord{{0, 1, 2}}};
    // kOwnArray makes sample 1 use these faces instead of sharing sample 0's.
    bad.samples[1].faceIndex = hmf::kOwnArray;
    const std::string file = Scratch(L"bad.hmf");
    ASSERT_TRUE(cachewriter::WriteCacheFile(bad, qs_test::ScratchPath(L"bad.hmf")));
    ToolRun check = Quillstream("check " + Quote(file));
    EXPECT_EQ(check.code, 1);
    // check prints its findings on stdout. stderr gets a single line with the path and the error
    // count.
    EXPECT_EQ(check.err, "quillstream check: " + file + ": 1 error\n");
}
