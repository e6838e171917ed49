// The headless host's state and the host services written on it.
#include "HeadlessHost.h"

#include <algorithm>

#include "../Debug.h"
#include "HeadlessDialogs.h"
#include "../Listener.h"
#include "../MessageBox.h"
#include "../MessageFilter.h"
#include "../Notify.h"
#include "../PerformanceCounter.h"
#include "../Platform.h"
#include "../Viewport.h"

namespace headless {

HeadlessHost& HeadlessHost::Get() {
    // One host per process, created on first call. All free functions below reach their state
    // through it.
    static HeadlessHost host;
    return host;
}

void HeadlessHost::Reset() {
    // Time is set directly, so registered time callbacks are not called and stay registered.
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
    ResetViewportSettings();
    ResetWindows();
    // Outputs are cleared last, after the settings they may depend on.
    ClearOutputs();
}

void HeadlessHost::SetTime(TimeValue t) {
    // An unchanged time calls no callback.
    if (t == time_)
        return;
    time_ = t;
    // Iterates a copy, so a callback may register or unregister others. Each one is looked up in
    // the live list, so one removed by an earlier callback is skipped. One added during the loop
    // waits for the next change.
    const std::vector<TimeChangeCallback*> callbacks = timeCallbacks_;
    for (TimeChangeCallback* tc : callbacks)
        if (std::find(timeCallbacks_.begin(), timeCallbacks_.end(), tc) != timeCallbacks_.end())
            tc->TimeChanged(t);
}

void HeadlessHost::SetDir(int which, std::wstring folder) {
    // A linear list: an existing code gets its folder replaced; a new one is appended. Dir returns
    // an empty string for unknown codes.
    for (auto& [code, text] : dirs_)
        if (code == which) {
            text = std::move(folder);
            return;
        }
    dirs_.emplace_back(which, std::move(folder));
}

std::wstring HeadlessHost::Dir(int which) const {
    for (const auto& [code, text] : dirs_)
        if (code == which)
            return text;
    return L"";
}

bool HeadlessHost::QueryOSVersion(platform::OSVersion& out) const {
    // There are three states: never set asks the system; set but empty reports failure; set with a
    // value returns it.
    if (!osVersionSet_)
        return platform::QuerySystemOSVersion(out);
    if (!osVersion_)
        return false;
    out = *osVersion_;
    return true;
}

void HeadlessHost::RegisterTimeChangeCallback(TimeChangeCallback* tc) {
    // Duplicates are ignored, so the remove in UnRegister erases the one entry. An unknown pointer
    // is a no-op there.
    if (std::find(timeCallbacks_.begin(), timeCallbacks_.end(), tc) == timeCallbacks_.end())
        timeCallbacks_.push_back(tc);
}

void HeadlessHost::UnRegisterTimeChangeCallback(TimeChangeCallback* tc) {
    timeCallbacks_.erase(std::remove(timeCallbacks_.begin(), timeCallbacks_.end(), tc),
                         timeCallbacks_.end());
}

void HeadlessHost::RecordMeshDraw(const void*, INode*, TimeValue t) {
    ++meshDraws_;
    lastDrawTime_ = t;
    // The hook runs after the count and time are updated, so it sees them.
    if (drawHook_)
        drawHook_();
}

void HeadlessHost::ClearOutputs() {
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
    // lastDrawTime_ is not reset here; the cursor goes back to the arrow handle.
    cursor_ = LoadStandardCursor(StandardCursor::Arrow);
    cursorChanges_ = 0;
}

HCURSOR HeadlessHost::SetShownCursor(HCURSOR cursor) {
    HCURSOR previous = cursor_;
    cursor_ = cursor;
    // Counted on every call, even when the handle is the same.
    ++cursorChanges_;
    return previous;
}

void HeadlessHost::SetFrameRate(int fps) {
    // Clamped to [1, TIME_TICKSPERSEC].
    fps_ = fps < 1 ? 1 : (fps > TIME_TICKSPERSEC ? TIME_TICKSPERSEC : fps);
}

void HeadlessHost::AppendListener(const std::wstring& text) {
    listener_ += text;
    if (listenerEcho_)
        listenerEcho_(text);
}

int HeadlessHost::ShowMessageBox(MessageBoxRecord record) {
    // The box is always recorded. Queued answers are given in order, and IDOK once the queue is
    // empty.
    boxes_.push_back(std::move(record));
    if (answers_.empty())
        return IDOK;
    int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void HeadlessHost::Prompt(PromptOp op, const std::wstring& text) {
    // recordPrompts_ controls only the log; the stack is kept either way.
    if (recordPrompts_)
        prompts_.push_back({op, text});
    switch (op) {
        case PromptOp::Push:
            promptStack_.push_back(text);
            break;
        case PromptOp::Replace:
            // Replace on an empty stack acts as a push.
            if (promptStack_.empty())
                promptStack_.push_back(text);
            else
                promptStack_.back() = text;
            break;
        case PromptOp::Pop:
            // A pop on an empty stack is ignored, though it is still logged.
            if (!promptStack_.empty())
                promptStack_.pop_back();
            break;
    }
}

bool HeadlessHost::TakeEscPress() {
    // A countdown of n gives n-1 false calls, then one true, then false again. Example: 3 gives
    // false, false, true, false….
    if (escCountdown_ <= 0)
        return false;
    return --escCountdown_ == 0;
}

// ---- Evaluation: mesh resizes, node selection, playback, performance counter ----

bool HeadlessHost::TakeMeshResizeFailure(MeshArray which) {
    // A one-shot failure: only a matching array (or Any) consumes it; a non-matching call leaves
    // it pending.
    if (!eval_.resizeFailurePending)
        return false;
    if (eval_.failResize != MeshArray::Any && eval_.failResize != which)
        return false;
    eval_.resizeFailurePending = false;
    return true;
}

void HeadlessHost::SelectNode(INode& node, bool selected) {
    node.SetSelected(selected);
    // Broadcast after the node changes, so listeners see the new state.
    BroadcastNotification(NOTIFY_SELECTIONSET_CHANGED);
}

void HeadlessHost::UseFakePerformanceCounter(std::int64_t frequency) {
    eval_.fakeCounter = true;
    // A negative frequency becomes 0. The count and the read counter restart.
    eval_.fakeFrequency = frequency < 0 ? 0 : frequency;
    eval_.fakeCount = 0;
    eval_.counterReads = 0;
}

void HeadlessHost::AdvancePerformanceCounterSeconds(double seconds) {
    double counts = seconds * static_cast<double>(eval_.fakeFrequency);
    // Truncated toward zero on each call, so fractions are lost. Example: frequency 1000 and
    // 0.0015 s adds 1.
    eval_.fakeCount += static_cast<std::int64_t>(counts);
}

// ---- end of the evaluation section ----

namespace {

// Sends written text into the host's listener text, echo included.
class HeadlessStream : public CharStream {
public:
    void puts(const std::wstring& text) override { HeadlessHost::Get().AppendListener(text); }
};

class HeadlessLog : public LogSys {
public:
    void Write(DWORD type, bool dialogue, const std::wstring& title,
               const std::wstring& text) override {
        HeadlessHost::Get().AddLog({type, dialogue, title, text});
    }
};

// Forwards each call to the host singleton, so it keeps no state beyond its log.
class HeadlessInterface : public Interface {
public:
    TimeValue GetTime() override { return HeadlessHost::Get().Time(); }
    void RegisterTimeChangeCallback(TimeChangeCallback* tc) override {
        HeadlessHost::Get().RegisterTimeChangeCallback(tc);
    }
    void UnRegisterTimeChangeCallback(TimeChangeCallback* tc) override {
        HeadlessHost::Get().UnRegisterTimeChangeCallback(tc);
    }
    std::wstring GetDir(int which) override { return HeadlessHost::Get().Dir(which); }
    void PushPrompt(const std::wstring& text) override {
        HeadlessHost::Get().Prompt(PromptOp::Push, text);
    }
    void ReplacePrompt(const std::wstring& text) override {
        HeadlessHost::Get().Prompt(PromptOp::Replace, text);
    }
    // The empty text is ignored by Pop but still logged.
    void PopPrompt() override { HeadlessHost::Get().Prompt(PromptOp::Pop, L""); }
    HWND GetMAXHWnd() override { return HeadlessHost::Get().MainWindow(); }
    BOOL GetQuietMode() override { return HeadlessHost::Get().Quiet() ? TRUE : FALSE; }
    LogSys* Log() override { return &log_; }
    BOOL IsAnimPlaying() override { return HeadlessHost::Get().AnimPlaying() ? TRUE : FALSE; }
    BOOL GetRealTimePlayback() override {
        return HeadlessHost::Get().RealTimePlayback() ? TRUE : FALSE;
    }
    float SnapAngle(float angle, BOOL fastSnap, BOOL forceSnap) override {
        return headless::SnapAngle(angle, fastSnap, forceSnap);
    }

private:
    HeadlessLog log_;
};

// Objects in one file are constructed in order, so g_stream exists before g_listener is built with
// its address.
HeadlessStream g_stream;
Listener g_listener{&g_stream};

}  // namespace
}  // namespace headless

Listener* the_listener = &headless::g_listener;

Interface* GetCOREInterface() {
    // Created on first call; every caller gets the same instance.
    static headless::HeadlessInterface core;
    return &core;
}

int GetFrameRate() {
    return headless::HeadlessHost::Get().FrameRate();
}
int GetTicksPerFrame() {
    return headless::HeadlessHost::Get().TicksPerFrame();
}

void DebugPrintText(const std::wstring& text) {
    headless::HeadlessHost::Get().AppendDebug(text);
}

int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    return headless::HeadlessHost::Get().ShowMessageBox({owner, text, caption, type});
}

bool platform::QueryOSVersion(OSVersion& out) {
    return headless::HeadlessHost::Get().QueryOSVersion(out);
}

DWORD Get3DSMAXVersion() {
    return kHeadlessHostVersion;
}

void ShellOpen(const std::wstring& target) {
    headless::HeadlessHost::Get().RecordShellOpen(target);
}

HCURSOR LoadStandardCursor(StandardCursor shape) {
    // Stable handles, one per shape, that nothing dereferences.
    static char arrow;
    static char wait;
    // Any shape other than Wait gets the arrow handle.
    return reinterpret_cast<HCURSOR>(shape == StandardCursor::Wait ? &wait : &arrow);
}

HCURSOR SetCursorShape(HCURSOR cursor) {
    return headless::HeadlessHost::Get().SetShownCursor(cursor);
}

short GetAsyncKeyState(int) {
    // Each query is counted, and no key is ever reported down.
    headless::HeadlessHost::Get().CountAsyncKeyQuery();
    return 0;
}

namespace MaxSDK {

void WindowsMessageFilter::AddUnfilteredWindow(HWND) {
    // Counted both on this filter and host-wide.
    ++unfilteredWindows_;
    headless::HeadlessHost::Get().CountUnfilteredWindow();
}

void WindowsMessageFilter::RunNow() {
    // Each run reports whether ESC was among the messages it processed.
    aborted_ = headless::HeadlessHost::Get().TakeEscPress();
}

}  // namespace MaxSDK

// ---- Evaluation: the performance counter the library reads ----

std::int64_t QueryPerformanceCount() {
    headless::HeadlessHost& host = headless::HeadlessHost::Get();
    // The fake counter moves only through AdvancePerformanceCounterSeconds. Reads are counted only
    // in fake mode.
    if (!host.FakePerformanceCounter())
        return platform::PerformanceCounter();
    host.CountPerformanceCounterRead();
    return host.FakeCount();
}

std::int64_t QueryPerformanceCountFrequency() {
    headless::HeadlessHost& host = headless::HeadlessHost::Get();
    // Follows the same mode as the count; the fake frequency may be 0.
    return host.FakePerformanceCounter() ? host.FakeFrequency() : platform::PerformanceFrequency();
}
