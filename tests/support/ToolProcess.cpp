// Running the quillstream program from the tests.
#include "tests/support/ToolProcess.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "cachewriter/WaveGenerator.h"
#include "host/TextConvert.h"
#include "tests/support/TestHost.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace qs_test {

#ifdef _WIN32
namespace {

// Opens `path` to read, or creates or truncates it to write, as a handle the child inherits; a
// failed open gives INVALID_HANDLE_VALUE, which the constructor skips when closing.
HANDLE InheritableFile(const std::string& path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    std::wstring wide;
    Utf8ToWide(path, wide);
    return CreateFileW(wide.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// The program parses the command line exactly as it would from a console; the wide call keeps
// non-ASCII arguments.
Process::Process(const std::string& commandLine, const std::string& out, const std::string& err) {
    std::wstring wide;
    Utf8ToWide(commandLine, wide);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = InheritableFile("NUL", false);
    startup.hStdOutput = InheritableFile(out, true);
    startup.hStdError = InheritableFile(err, true);
    // TRUE hands the three files to the child, and the buffer is writable because CreateProcessW
    // may change it. A failed start leaves process_ zeroed, so Running is false and Wait returns
    // -1.
    if (!CreateProcessW(nullptr, wide.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process_))
        ADD_FAILURE() << "could not start " << commandLine << " (error " << GetLastError() << ")";
    // The child holds its own copies, so the parent's are closed whether or not it started.
    for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
}

bool Process::Running() {
    return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

int Process::Wait() {
    if (!process_.hProcess)
        return code_;
    WaitForSingleObject(process_.hProcess, INFINITE);
    // If GetExitCodeProcess fails, the code stays 0xFFFFFFFF, which is above 255, and Wait reports
    // -1.
    DWORD code = static_cast<DWORD>(-1);
    GetExitCodeProcess(process_.hProcess, &code);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    // Zeroed so that later calls, the destructor's too, return code_ without touching closed
    // handles.
    process_ = {};
    // An exception the program did not catch ends it with its code (0xC0000005 and others).
    code_ = code > 255 ? -1 : static_cast<int>(code);
    return code_;
}
#else
Process::Process(const std::string& commandLine, const std::string& out, const std::string& err) {
    // exec makes the shell become the program, so pid_ and the exit status are the program's, not
    // the shell's.
    const std::string shell =
        "exec " + commandLine + " </dev/null >\"" + out + "\" 2>\"" + err + "\"";
    pid_ = fork();
    if (pid_ == 0) {
        execl("/bin/sh", "sh", "-c", shell.c_str(), static_cast<char*>(nullptr));
        // Reached only when exec fails; _exit skips the exit handlers copied from the test
        // process.
        _exit(127);
    }
    if (pid_ < 0)
        ADD_FAILURE() << "could not start " << commandLine;
}

bool Process::Running() {
    if (pid_ <= 0)
        return false;
    // 0 means still running; any other result reaps, and the comma expression yields false.
    return waitpid(pid_, &status_, WNOHANG) == 0 || (Reap(), false);
}

int Process::Wait() {
    if (pid_ > 0 && waitpid(pid_, &status_, 0) == pid_)
        Reap();
    return code_;
}

void Process::Reap() {
    // A normal exit gives its status, 0 to 255, and a signal gives -1; pid_ = -1 stops any further
    // wait.
    code_ = WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    pid_ = -1;
}
#endif

Process::~Process() {
    // Leaves no child running or unreaped; after an explicit Wait it just returns code_.
    Wait();
}

std::string QuillstreamLine(const std::string& args) {
    return std::string("\"") + QS_QUILLSTREAM_EXE + "\" " + args;
}

// Each run overwrites the same two scratch files, which are read once Wait has seen the child end.
ToolRun Quillstream(const std::string& args) {
    const std::string out = Scratch(L"stdout.txt"), err = Scratch(L"stderr.txt");
    ToolRun r;
    r.code = Process(QuillstreamLine(args), out, err).Wait();
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Scratch(const std::wstring& name) {
    return WideToUtf8(ScratchPath(name));
}

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

std::string Unquoted(const std::string& s) {
    // Strips quotes only when both ends have one; a lone quote character stays as it is.
    return s.size() >= 2 && s.front() == '"' && s.back() == '"' ? s.substr(1, s.size() - 2) : s;
}

::testing::AssertionResult OneErrorLine(const ToolRun& r, const std::string& prefix) {
    // The first newline must be the last character: "x: bad\n" passes, while "x: bad" and "a\nb\n"
    // fail.
    if (r.err.rfind(prefix, 0) != 0 || r.err.find('\n') != r.err.size() - 1)
        return ::testing::AssertionFailure() << "stderr: [" << r.err << "]";
    return ::testing::AssertionSuccess();
}

cachewriter::CacheDesc SmallWave(int fps) {
    cachewriter::WaveOptions w;
    w.grid = 3;
    w.frames = 12;
    w.fps = fps;
    w.textureVerts = false;
    return cachewriter::MakeWaveCache(w);
}

std::string WriteCache(const cachewriter::CacheDesc& desc, const std::wstring& name) {
    const std::wstring path = ScratchPath(name);
    EXPECT_TRUE(cachewriter::WriteCacheFile(desc, path));
    return Quote(WideToUtf8(path));
}

std::string WithoutAddresses(std::string text) {
    // The decimal index before each address is kept: "\t3 - (1A2F) " becomes "\t3 - (ADDR) ".
    static const std::regex address(R"(\t(\d+) - \([0-9A-F]+\) )");
    return std::regex_replace(text, address, "\t$1 - (ADDR) ");
}

std::vector<std::string> WrittenNames() {
    std::vector<std::string> names;
    // Takes top-level entries only, matched by suffix, in the directory's unspecified order.
    for (const auto& e : std::filesystem::directory_iterator(FsPath(ScratchDir()))) {
        const std::string name = e.path().filename().string();
        for (const char* kind : {".obj", ".pc2", ".svg", ".partial"})
            if (name.ends_with(kind))
                names.push_back(name);
    }
    return names;
}

}  // namespace qs_test
