// The quillstream program run by the tests as a user runs it: a process of its own whose output
// goes to files, and what the tests of its commands share (the run's texts, caches written for
// them, the names an output may leave behind).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cachewriter/CacheWriter.h"

#ifdef _WIN32
#include "host/SystemWindows.h"
#else
#include <sys/types.h>
#endif

namespace qs_test {

// A program running beside the test (`commandLine`, quoted as a command line), its standard
// input empty and its output and errors going to the files `out` and `err`. It is started
// itself rather than through a command interpreter: under Wine every cmd.exe is one more
// process that can fail on its own, and its exit code would stand in for the program's.
class Process {
public:
    Process(const std::string& commandLine, const std::string& out, const std::string& err);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Running();
    // The exit code; -1 for a process ended by a crash or a signal.
    int Wait();

private:
#ifdef _WIN32
    PROCESS_INFORMATION process_{};
#else
    void Reap();
    pid_t pid_ = -1;
    int status_ = 0;
#endif
    int code_ = -1;
};

// "<the program under test>" `args`: a command line that runs quillstream.
std::string QuillstreamLine(const std::string& args);

struct ToolRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs quillstream with `args` (already quoted as a command line) to its end.
ToolRun Quillstream(const std::string& args);

// The file's text, read in text mode: the program ends its lines as its platform does.
std::string Slurp(const std::string& path);
// ScratchPath(name) as UTF-8.
std::string Scratch(const std::wstring& name);
std::string Quote(const std::string& s);
std::string Unquoted(const std::string& s);
// One line on stderr, starting with `prefix`.
::testing::AssertionResult OneErrorLine(const ToolRun& r, const std::string& prefix);

// The headless windows are pictured as SVG, the system's windows as PNG of their own pixels.
#ifdef QS_REAL_WINDOWS
constexpr const char* kPictureOption = "--png";
constexpr const char* kOtherPictureOption = "--svg";
#else
constexpr const char* kPictureOption = "--svg";
constexpr const char* kOtherPictureOption = "--png";
#endif

// A 3 x 3 wave grid over 12 frames (at 30 fps 160 ticks a frame), without texture vertices.
cachewriter::CacheDesc SmallWave(int fps = 30);
// Writes `desc` to the scratch file `name`; its path, quoted.
std::string WriteCache(const cachewriter::CacheDesc& desc, const std::wstring& name);

// A dump's text with the address it prints for each instance, which differs from run to run,
// as "(ADDR)".
std::string WithoutAddresses(std::string text);

// Names in the test's scratch folder that an export, a picture or a make may have left.
std::vector<std::string> WrittenNames();

}  // namespace qs_test
