// Platform services on Windows: the Win32 calls behind host/Platform.h, files written by wide
// path through the runtime's _wfopen family, and UTF-8 conversion by the system. Files are
// read in WindowsBinaryFile.cpp.
#include "host/SystemWindows.h"
// After windows.h, which it needs.
#include <shellapi.h>

#include <io.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "host/BinaryFile.h"
#include "host/Platform.h"
#include "host/TextConvert.h"

namespace {

// Owns the stream that BinaryOutFile::Create opened and closes it in the destructor unless Close
// already has; once closed, every Write returns false.
class WindowsOutFile : public BinaryOutFile {
public:
    explicit WindowsOutFile(FILE* f) : f_(f) {}
    ~WindowsOutFile() override {
        if (f_)
            std::fclose(f_);
    }
    bool Write(const void* src, size_t n) override {
        // A zero-length write succeeds without calling fwrite, so a null src is accepted then; a
        // short fwrite counts as failure.
        return f_ && (n == 0 || std::fwrite(src, 1, n, f_) == n);
    }
    bool Close() override {
        // The member is cleared before fclose, so the destructor never closes the stream a second
        // time, even when fclose fails; a second Close returns false.
        FILE* f = f_;
        f_ = nullptr;
        return f && std::fclose(f) == 0;
    }

private:
    FILE* f_;
};

// FormatMessageW allocates the text itself, hence the pointer to the pointer; a code with no
// system text becomes "error N", and trailing newline, return and space characters are cut off.
std::wstring SystemErrorText(DWORD code) {
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring out = n && text ? std::wstring(text, n) : L"error " + std::to_wstring(code);
    LocalFree(text);
    while (!out.empty() && (out.back() == L'\n' || out.back() == L'\r' || out.back() == L' '))
        out.pop_back();
    return out;
}

// The last error of OpenModule or ModuleSymbol, zero after a success; one value for the whole
// process, which ModuleError turns into text.
DWORD g_moduleError = 0;

}  // namespace

// An empty path fails with ENOENT before any system call; "wb" truncates an existing file, and on
// failure errno is left as _wfopen set it.
std::unique_ptr<BinaryOutFile> BinaryOutFile::Create(const std::wstring& path) {
    if (path.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f)
        return nullptr;
    return std::make_unique<WindowsOutFile>(f);
}

// Two passes: the first call only measures, the second converts into the resized string. Empty
// input gives true and an empty string; input longer than INT_MAX or invalid UTF-8 gives false
// with out empty.
bool Utf8ToWide(std::string_view in, std::wstring& out) {
    out.clear();
    if (in.empty())
        return true;
    if (in.size() > static_cast<size_t>(INT_MAX))
        return false;
    int inLen = static_cast<int>(in.size());
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, in.data(), inLen, nullptr, 0);
    if (n <= 0)
        return false;
    out.resize(static_cast<size_t>(n));
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, in.data(), inLen, out.data(), n) != n) {
        out.clear();
        return false;
    }
    return true;
}

// Empty input, input longer than INT_MAX and a failed measuring call all give an empty string, so
// callers cannot tell them apart.
std::string WideToUtf8(std::wstring_view wide) {
    if (wide.empty() || wide.size() > static_cast<size_t>(INT_MAX))
        return {};
    int inLen = static_cast<int>(wide.size());
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), inLen, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), inLen, out.data(), n, nullptr, nullptr);
    return out;
}

namespace platform {

// The handle is kept open, so the mutex lasts as long as the process; the call also succeeds when
// the name already exists, returning that mutex.
bool CreateNamedMutex(const std::wstring& name) {
    return CreateMutexW(nullptr, FALSE, name.c_str()) != nullptr;
}

bool NamedMutexExists(const std::wstring& name) {
    // Opened only to test for the name and closed at once; any failure, access denied included,
    // reads as absent.
    HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    if (!h)
        return false;
    CloseHandle(h);
    return true;
}

std::int64_t PerformanceCounter() {
    LARGE_INTEGER v;
    QueryPerformanceCounter(&v);
    return v.QuadPart;
}

std::int64_t PerformanceFrequency() {
    LARGE_INTEGER v;
    QueryPerformanceFrequency(&v);
    return v.QuadPart;
}

bool QuerySystemOSVersion(OSVersion& out) {
    // GetVersionEx reports 6.2 on later systems to programs without a compatibility manifest,
    // and a plug-in cannot bring one; ntdll's query tells the truth.
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    OSVERSIONINFOEXW ex{};
    ex.dwOSVersionInfoSize = sizeof(ex);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    FARPROC proc = ntdll ? GetProcAddress(ntdll, "RtlGetVersion") : nullptr;
    // The cast goes through a plain function pointer type to avoid a warning on casting between
    // unrelated function types.
    auto rtlGetVersion = reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void (*)()>(proc));
    // RtlGetVersion returns zero (STATUS_SUCCESS) when it filled the structure; otherwise the
    // deprecated call below is the fallback.
    if (rtlGetVersion && rtlGetVersion(&ex) == 0) {
        out = {ex.dwPlatformId, ex.dwMajorVersion, ex.dwMinorVersion, ex.dwBuildNumber,
               ex.szCSDVersion};
        return true;
    }
    OSVERSIONINFOW plain{};
    plain.dwOSVersionInfoSize = sizeof(plain);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    BOOL ok = GetVersionExW(&plain);
#pragma GCC diagnostic pop
    if (!ok)
        return false;
    out = {plain.dwPlatformId, plain.dwMajorVersion, plain.dwMinorVersion, plain.dwBuildNumber,
           plain.szCSDVersion};
    return true;
}

int ProcessorCount() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    // Callers never see zero: a report of no processors becomes 1.
    return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

ModuleHandle OpenModule(const std::wstring& path) {
    HMODULE module = LoadLibraryW(path.c_str());
    // The error is taken straight after the call, before any other call can replace the thread's
    // last error.
    g_moduleError = module ? 0 : GetLastError();
    return reinterpret_cast<ModuleHandle>(module);
}

void* ModuleSymbol(ModuleHandle module, const char* name) {
    FARPROC proc = GetProcAddress(static_cast<HMODULE>(module), name);
    g_moduleError = proc ? 0 : GetLastError();
    return reinterpret_cast<void*>(proc);
}

void CloseModule(ModuleHandle module) {
    if (module)
        FreeLibrary(static_cast<HMODULE>(module));
}

void DisableThreadAttachCalls(ModuleHandle module) {
    if (module)
        DisableThreadLibraryCalls(static_cast<HMODULE>(module));
}

std::wstring ModuleError() {
    return g_moduleError ? SystemErrorText(g_moduleError) : std::wstring();
}

std::wstring ProgramPath() {
    std::wstring buf(32768, L'\0');
    // 32768 wide characters is the longest path the system accepts; a result that fills the buffer
    // may be cut short and is treated as failure, giving an empty path.
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0 || n >= buf.size())
        return {};
    buf.resize(n);
    return buf;
}

std::vector<std::wstring> WideArguments(int argc, char** argv) {
    std::vector<std::wstring> args;
    int n = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
    // The wide command line is used only when it splits into as many arguments as argc, so both
    // lists describe the same arguments; otherwise argv is converted.
    if (wide && n == argc) {
        args.assign(wide, wide + n);
    } else {
        for (int i = 0; i < argc; ++i) {
            // argv is in the ANSI code page here.
            int len = MultiByteToWideChar(CP_ACP, 0, argv[i], -1, nullptr, 0);
            // A failed conversion still gets a one-character string, which pop_back leaves empty,
            // so each argument keeps its place.
            std::wstring w(len > 0 ? static_cast<size_t>(len) : 1, L'\0');
            if (len > 0)
                MultiByteToWideChar(CP_ACP, 0, argv[i], -1, w.data(), len);
            w.pop_back();  // the terminator
            args.push_back(w);
        }
    }
    if (wide)
        LocalFree(wide);
    return args;
}

// Arguments follow WideArguments; one whose conversion fails becomes an empty string.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (const std::wstring& arg : WideArguments(argc, argv))
        args.push_back(WideToUtf8(arg));
    return args;
}

bool StdoutIsTerminal() {
    // True only for a character device such as a console; output redirected to a file or pipe
    // gives false.
    return _isatty(_fileno(stdout)) != 0;
}
bool StderrIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

}  // namespace platform
