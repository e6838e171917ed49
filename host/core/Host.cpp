// The host core's state and the host services written on it.
#include "host/core/Host.h"

#include <algorithm>

#include "host/Debug.h"
#include "host/Listener.h"
#include "host/MessageBox.h"
#include "host/MessageFilter.h"
#include "host/Notify.h"
#include "host/PerformanceCounter.h"
#include "host/Platform.h"
#include "host/Viewport.h"
#include "host/core/UserInput.h"
#include "host/window/WindowBackend.h"

namespace hostcore {

// This is a function-local static, so there is one Host per process, built on first use. Its
// constructor runs Reset, so the first caller already sees the fresh state.
Host& Host::Get() {
    static Host host;
    return host;
}

HostCore& Core() {
    return Host::Get();
}

// Registered time-change callbacks and the scene's registered classes survive a Reset, since only
// nodes are cleared. Assigning eval_ = {} also turns the fake performance counter off and drops
// any pending mesh-resize failure.
void Host::Reset() {
    fps_ = 30;
    time_ = 0;
    quiet_ = false;
    answers_.clear();
    escCountdown_ = 0;
    listenerEcho_ = nullptr;
    assetFolders_.clear();
    recordPrompts_ = true;
    eval_ = {};
    dirs_.clear();
    UseSystemOSVersion();
    drawHook_ = nullptr;
    scene_.Clear();
    viewport::ResetViewportSettings();
    ResetWindows();
    ClearOutputs();
}

void Host::SetTime(TimeValue t) {
    // Setting the same time again is a no-op, so callbacks fire only on a real change.
    if (t == time_)
        return;
    time_ = t;
    // The loop walks a copy, and each entry is checked against the live list before it is called.
    // A callback that unregisters itself or another during TimeChanged therefore neither breaks
    // the loop nor gets a removed callback called. Ones registered during the loop wait for the
    // next change.
    const std::vector<TimeChangeCallback*> callbacks = timeCallbacks_;
    for (TimeChangeCallback* tc : callbacks)
        if (std::find(timeCallbacks_.begin(), timeCallbacks_.end(), tc) != timeCallbacks_.end())
            tc->TimeChanged(t);
}

void Host::SetDir(int which, std::wstring folder) {
    // The folders form a small list of (code, folder) pairs. Setting a code that is already there
    // replaces its text instead of adding a second entry.
    for (auto& [code, text] : dirs_)
        if (code == which) {
            text = std::move(folder);
            return;
        }
    dirs_.emplace_back(which, std::move(folder));
}

std::wstring Host::Dir(int which) const {
    for (const auto& [code, text] : dirs_)
        if (code == which)
            return text;
    // A code never set gives an empty folder.
    return L"";
}

bool Host::QueryOSVersion(platform::OSVersion& out) const {
    // There are three cases. If nothing was set, the system is asked. If nullopt was set, the
    // query fails with out untouched. If a record was set, it is copied out.
    if (!osVersionSet_)
        return platform::QuerySystemOSVersion(out);
    if (!osVersion_)
        return false;
    out = *osVersion_;
    return true;
}

void Host::RegisterTimeChangeCallback(TimeChangeCallback* tc) {
    // A second registration of the same callback is ignored, so each one hears each change once.
    if (std::find(timeCallbacks_.begin(), timeCallbacks_.end(), tc) == timeCallbacks_.end())
        timeCallbacks_.push_back(tc);
}

void Host::UnRegisterTimeChangeCallback(TimeChangeCallback* tc) {
    timeCallbacks_.erase(std::remove(timeCallbacks_.begin(), timeCallbacks_.end(), tc),
                         timeCallbacks_.end());
}

// The object and node are not used; a draw only bumps the count, records its time and runs the
// hook.
void Host::RecordMeshDraw(const void*, INode*, TimeValue t) {
    ++meshDraws_;
    lastDrawTime_ = t;
    if (drawHook_)
        drawHook_();
}

void Host::ClearOutputs() {
    listener_.clear();
    debug_.clear();
    log_.clear();
    boxes_.clear();
    prompts_.clear();
    promptStack_.clear();
    asyncKeyQueries_ = 0;
    unfilteredWindows_ = 0;
    shellOpens_.clear();
    meshDraws_ = 0;
    // The shown cursor goes back to the arrow, and the change count restarts at zero afterwards,
    // so this reset is not counted.
    cursor_ = LoadStandardCursor(StandardCursor::Arrow);
    cursorChanges_ = 0;
}

HWND Host::MainWindow() const {
    return backend::MainWindow();
}

HCURSOR Host::SetShownCursor(HCURSOR cursor) {
    // The previous cursor is returned so the caller can restore it. Every call counts as a change,
    // even one that sets the same cursor.
    HCURSOR previous = cursor_;
    cursor_ = cursor;
    ++cursorChanges_;
    return previous;
}

void Host::SetFrameRate(int fps) {
    // The rate is clamped into 1..TIME_TICKSPERSEC, so TicksPerFrame never divides by zero and
    // never yields 0. For example, SetFrameRate(0) gives 1 fps.
    fps_ = fps < 1 ? 1 : (fps > TIME_TICKSPERSEC ? TIME_TICKSPERSEC : fps);
}

void Host::AppendListener(const std::wstring& text) {
    listener_ += text;
    // The echo receives each piece as it is appended, not the whole text.
    if (listenerEcho_)
        listenerEcho_(text);
}

int Host::ShowMessageBox(MessageBoxRecord record) {
    // The box is recorded before the answer is chosen, so even boxes answered by the IDOK default
    // appear in MessageBoxes(). Queued answers are used first in, first out.
    boxes_.push_back(std::move(record));
    if (answers_.empty())
        return IDOK;
    int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void Host::Prompt(PromptOp op, const std::wstring& text) {
    // Only the event log depends on recordPrompts_; the stack below is updated either way.
    if (recordPrompts_)
        prompts_.push_back({op, text});
    switch (op) {
        case PromptOp::Push:
            promptStack_.push_back(text);
            break;
        case PromptOp::Replace:
            // Replace on an empty stack acts as a push, so the status line still shows the text.
            if (promptStack_.empty())
                promptStack_.push_back(text);
            else
                promptStack_.back() = text;
            break;
        case PromptOp::Pop:
            // A pop with nothing pushed is ignored.
            if (!promptStack_.empty())
                promptStack_.pop_back();
            break;
    }
}

bool Host::TakeEscPress() {
    // Zero or a negative countdown means ESC is never seen. With PressEscAfter(2), the first call
    // goes 2→1 and returns false, the second goes 1→0 and returns true, and later calls stay
    // false.
    if (escCountdown_ <= 0)
        return false;
    return --escCountdown_ == 0;
}

// ---- Evaluation: mesh resizes, node selection, playback, performance counter ----

bool Host::TakeMeshResizeFailure(MeshArray which) {
    if (!eval_.resizeFailurePending)
        return false;
    // A resize of a different array leaves the failure pending, so it waits for a matching one.
    // The flag clears only when a resize actually fails.
    if (eval_.failResize != MeshArray::Any && eval_.failResize != which)
        return false;
    eval_.resizeFailurePending = false;
    return true;
}

void Host::SelectNode(INode& node, bool selected) {
    node.SetSelected(selected);
    BroadcastNotification(NOTIFY_SELECTIONSET_CHANGED);
}

void Host::UseFakePerformanceCounter(std::int64_t frequency) {
    eval_.fakeCounter = true;
    // A negative frequency is clamped to 0. The count and the read tally restart with each call.
    eval_.fakeFrequency = frequency < 0 ? 0 : frequency;
    eval_.fakeCount = 0;
    eval_.counterReads = 0;
}

void Host::AdvancePerformanceCounterSeconds(double seconds) {
    // The result is truncated toward zero and accumulated in counts. For example, at 1000 counts
    // per second, 0.0015 s adds 1, and with frequency 0 nothing moves.
    double counts = seconds * static_cast<double>(eval_.fakeFrequency);
    eval_.fakeCount += static_cast<std::int64_t>(counts);
}

// ---- end of the evaluation section ----

namespace {

class ListenerStream : public CharStream {
public:
    // Listener output goes into the host's listener text and through its echo.
    void puts(const std::wstring& text) override { Host::Get().AppendListener(text); }
};

class RecordedLog : public LogSys {
public:
    void Write(DWORD type, bool dialogue, const std::wstring& title,
               const std::wstring& text) override {
        Host::Get().AddLog({type, dialogue, title, text});
    }
};

// Every Interface call is forwarded to the Host singleton, except Log, which hands out the member
// log_, whose writes land in Host::LogRecords().
class CoreInterface : public Interface {
public:
    TimeValue GetTime() override { return Host::Get().Time(); }
    void RegisterTimeChangeCallback(TimeChangeCallback* tc) override {
        Host::Get().RegisterTimeChangeCallback(tc);
    }
    void UnRegisterTimeChangeCallback(TimeChangeCallback* tc) override {
        Host::Get().UnRegisterTimeChangeCallback(tc);
    }
    std::wstring GetDir(int which) override { return Host::Get().Dir(which); }
    void PushPrompt(const std::wstring& text) override { Host::Get().Prompt(PromptOp::Push, text); }
    void ReplacePrompt(const std::wstring& text) override {
        Host::Get().Prompt(PromptOp::Replace, text);
    }
    void PopPrompt() override { Host::Get().Prompt(PromptOp::Pop, L""); }
    HWND GetMAXHWnd() override { return Host::Get().MainWindow(); }
    BOOL GetQuietMode() override { return Host::Get().Quiet() ? TRUE : FALSE; }
    LogSys* Log() override { return &log_; }
    BOOL IsAnimPlaying() override { return Host::Get().AnimPlaying() ? TRUE : FALSE; }
    BOOL GetRealTimePlayback() override { return Host::Get().RealTimePlayback() ? TRUE : FALSE; }
    float SnapAngle(float angle, BOOL fastSnap, BOOL forceSnap) override {
        return viewport::SnapAngle(angle, fastSnap, forceSnap);
    }

private:
    RecordedLog log_;
};

// This is defined before g_listener in the same file, so it is constructed first; the listener
// keeps its address.
ListenerStream g_stream;
Listener g_listener{&g_stream};

}  // namespace
}  // namespace hostcore

Listener* the_listener = &hostcore::g_listener;

Interface* GetCOREInterface() {
    static hostcore::CoreInterface core;
    return &core;
}

int GetFrameRate() {
    return hostcore::Host::Get().FrameRate();
}
int GetTicksPerFrame() {
    return hostcore::Host::Get().TicksPerFrame();
}

void DebugPrintText(const std::wstring& text) {
    hostcore::Host::Get().AppendDebug(text);
}

int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    // The host records the box and picks the answer. The backend is then given that answer, and
    // its return value is what the caller gets.
    const int answer = hostcore::Host::Get().ShowMessageBox({owner, text, caption, type});
    return backend::ShowMessageBox(owner, text, caption, type, answer);
}

bool platform::QueryOSVersion(OSVersion& out) {
    return hostcore::Host::Get().QueryOSVersion(out);
}

DWORD Get3DSMAXVersion() {
    return kHostCoreVersion;
}

void ShellOpen(const std::wstring& target) {
    hostcore::Host::Get().RecordShellOpen(target);
}

HCURSOR LoadStandardCursor(StandardCursor shape) {
    return backend::CursorOf(shape);
}

HCURSOR SetCursorShape(HCURSOR cursor) {
    backend::ShowCursorShape(cursor);
    return hostcore::Host::Get().SetShownCursor(cursor);
}

#ifndef QS_REAL_WINDOWS
// Without real windows, every key reads as up, and each query is counted.
short GetAsyncKeyState(int) {
    hostcore::Host::Get().CountAsyncKeyQuery();
    return 0;
}
#endif

namespace MaxSDK {

void WindowsMessageFilter::AddUnfilteredWindow(HWND) {
    // The count is kept both on this filter and on the host, so a test can read it from the host
    // without reaching the filter.
    ++unfilteredWindows_;
    hostcore::Host::Get().CountUnfilteredWindow();
}

// Each run uses up one step of the host's ESC countdown through TakeEscPress.
void WindowsMessageFilter::RunNow() {
    // Each run reports whether ESC was among the messages it processed.
    aborted_ = hostcore::Host::Get().TakeEscPress();
}

}  // namespace MaxSDK

// ---- Evaluation: the performance counter the library reads ----

std::int64_t QueryPerformanceCount() {
    hostcore::Host& host = hostcore::Host::Get();
    // Reads are counted only while the fake counter is in place; otherwise the system counter
    // answers.
    if (!host.FakePerformanceCounter())
        return platform::PerformanceCounter();
    host.CountPerformanceCounterRead();
    return host.FakeCount();
}

std::int64_t QueryPerformanceCountFrequency() {
    hostcore::Host& host = hostcore::Host::Get();
    // The frequency follows the same switch as the count, so the two always come from the same
    // source.
    return host.FakePerformanceCounter() ? host.FakeFrequency() : platform::PerformanceFrequency();
}
