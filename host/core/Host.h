// The host core, one per process on every platform: the embedding program (a test, the
// command-line tool) sets every input the library reads from the host and reads back everything
// the library showed or printed. The SDK surface reaches it through host/HostCore.h.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/Cursor.h"
#include "host/HostCore.h"
#include "host/INode.h"
#include "host/Interface.h"
#include "host/Platform.h"
#include "host/Time.h"
#include "host/WinTypes.h"
#include "host/core/Scene.h"

namespace hostcore {

struct LogRecord {
    DWORD type = 0;
    bool dialogue = false;
    std::wstring title;
    std::wstring text;
};

struct MessageBoxRecord {
    HWND owner = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT type = 0;
};

enum class PromptOp { Push, Replace, Pop };

struct PromptEvent {
    PromptOp op;
    std::wstring text;
};

class Host final : public HostCore {
public:
    static Host& Get();

    // Back to a fresh host: 30 fps, time 0, nothing recorded, nothing queued.
    void Reset();

    // --- inputs ---
    void SetFrameRate(int fps);
    // Sets the current time; the time-change callbacks hear of it when it changed.
    void SetTime(TimeValue t);
    void SetQuietMode(bool quiet) { quiet_ = quiet; }
    // Answers for the next message boxes, in order; an empty queue answers IDOK.
    void QueueMessageBoxAnswer(int answer) { answers_.push_back(answer); }
    // ESC is seen by the message filter's RunNow call number `n` from now (1 = the next one).
    void PressEscAfter(int runNowCalls) { escCountdown_ = runNowCalls; }
    // Optional live copies of listener and debug output (the command-line tool's stderr).
    void SetListenerEcho(std::function<void(const std::wstring&)> echo) { listenerEcho_ = echo; }
    const std::function<void(const std::wstring&)>& ListenerEcho() const { return listenerEcho_; }
    // Whether every status-line change is kept for PromptEvents() (on after Reset). A program
    // that loads large caches turns it off: the stack of prompts is kept either way.
    void SetRecordPromptEvents(bool record) { recordPrompts_ = record; }
    // Folders the file-resolution manager searches for a file that moved.
    void SetAssetFolders(std::vector<std::wstring> folders) { assetFolders_ = std::move(folders); }
    const std::vector<std::wstring>& AssetFolders() const override { return assetFolders_; }
    // Host folders by their codes (import folder 2, help folder 4).
    void SetDir(int which, std::wstring folder);
    std::wstring Dir(int which) const;
    // Stands in for the system's answer to the OS-version query: that record, or a query that
    // fails (nullopt). UseSystemOSVersion (and Reset) go back to asking the system.
    void SetOSVersion(std::optional<platform::OSVersion> version) {
        osVersionSet_ = true;
        osVersion_ = std::move(version);
    }
    void UseSystemOSVersion() {
        osVersionSet_ = false;
        osVersion_.reset();
    }

    // The scene: its nodes, the classes it can create, its files.
    Scene& GetScene() { return scene_; }

    // Time-change callbacks, in the order they registered.
    void RegisterTimeChangeCallback(TimeChangeCallback* tc);
    void UnRegisterTimeChangeCallback(TimeChangeCallback* tc);
    int TimeChangeCallbackCount() const { return static_cast<int>(timeCallbacks_.size()); }

    // Each viewport draw of an object's mesh is counted and then runs the hook, if any (a test
    // advances the performance counter there to make a draw take time).
    void SetMeshDrawHook(std::function<void()> hook) { drawHook_ = std::move(hook); }
    void RecordMeshDraw(const void* object, INode* node, TimeValue t) override;
    int MeshDraws() const { return meshDraws_; }
    TimeValue LastMeshDrawTime() const { return lastDrawTime_; }

    // --- outputs ---
    const std::wstring& ListenerText() const { return listener_; }
    const std::wstring& DebugText() const { return debug_; }
    const std::vector<LogRecord>& LogRecords() const { return log_; }
    const std::vector<MessageBoxRecord>& MessageBoxes() const { return boxes_; }
    const std::vector<PromptEvent>& PromptEvents() const { return prompts_; }
    // Prompts pushed and not yet popped; the top is the last.
    const std::vector<std::wstring>& PromptStack() const { return promptStack_; }
    int AsyncKeyQueries() const { return asyncKeyQueries_; }
    int UnfilteredWindowsAdded() const { return unfilteredWindows_; }
    // The cursor shown now, and how many times the library changed it.
    HCURSOR Cursor() const { return cursor_; }
    int CursorChanges() const { return cursorChanges_; }
    // Targets the library opened with the shell's "open" verb, in order.
    const std::vector<std::wstring>& ShellOpens() const { return shellOpens_; }
    void ClearOutputs();

    // --- used by the host services ---
    int FrameRate() const { return fps_; }
    int TicksPerFrame() const { return TIME_TICKSPERSEC / fps_; }
    TimeValue Time() const { return time_; }
    bool Quiet() const { return quiet_; }
    HWND MainWindow() const;
    void AppendListener(const std::wstring& text);
    void AppendDebug(const std::wstring& text) { debug_ += text; }
    void AddLog(LogRecord record) { log_.push_back(std::move(record)); }
    int ShowMessageBox(MessageBoxRecord record);
    void Prompt(PromptOp op, const std::wstring& text);
    bool TakeEscPress();
    void CountAsyncKeyQuery() { ++asyncKeyQueries_; }
    void CountUnfilteredWindow() { ++unfilteredWindows_; }
    void RecordShellOpen(const std::wstring& target) { shellOpens_.push_back(target); }
    HCURSOR SetShownCursor(HCURSOR cursor);
    bool QueryOSVersion(platform::OSVersion& out) const;

    // ---- Evaluation: mesh resizes, node selection, playback, performance counter ----
    // The next resize of that array (Any: of any array) to a non-zero count is refused.
    void FailNextMeshResize(MeshArray which = MeshArray::Any) {
        eval_.failResize = which;
        eval_.resizeFailurePending = true;
    }
    // Called by every resize of a mesh array: true when this one is to fail.
    bool TakeMeshResizeFailure(MeshArray which) override;
    // Sets the node's selection and sends the selection-set-changed notification.
    void SelectNode(INode& node, bool selected);
    void SetAnimPlaying(bool playing) { eval_.animPlaying = playing; }
    bool AnimPlaying() const { return eval_.animPlaying; }
    void SetRealTimePlayback(bool on) { eval_.realTimePlayback = on; }
    bool RealTimePlayback() const { return eval_.realTimePlayback; }
    // Puts a counter in place of the system's performance counter: it starts at 0, runs at
    // `frequency` counts per second (0: no counter) and moves only when advanced.
    void UseFakePerformanceCounter(std::int64_t frequency);
    void AdvancePerformanceCounter(std::int64_t counts) { eval_.fakeCount += counts; }
    void AdvancePerformanceCounterSeconds(double seconds);
    bool FakePerformanceCounter() const { return eval_.fakeCounter; }
    std::int64_t FakeCount() const { return eval_.fakeCount; }
    std::int64_t FakeFrequency() const { return eval_.fakeFrequency; }
    // How often the library read the counter while the fake one was in place.
    int PerformanceCounterReads() const { return eval_.counterReads; }
    void CountPerformanceCounterRead() { ++eval_.counterReads; }

private:
    Host() { Reset(); }

    int fps_ = 30;
    TimeValue time_ = 0;
    bool quiet_ = false;
    std::deque<int> answers_;
    int escCountdown_ = 0;
    std::function<void(const std::wstring&)> listenerEcho_;
    std::vector<std::wstring> assetFolders_;
    std::vector<std::pair<int, std::wstring>> dirs_;
    bool osVersionSet_ = false;
    std::optional<platform::OSVersion> osVersion_;
    std::vector<TimeChangeCallback*> timeCallbacks_;
    std::function<void()> drawHook_;
    int meshDraws_ = 0;
    TimeValue lastDrawTime_ = 0;
    Scene scene_;

    std::wstring listener_;
    std::wstring debug_;
    std::vector<LogRecord> log_;
    std::vector<MessageBoxRecord> boxes_;
    std::vector<PromptEvent> prompts_;
    bool recordPrompts_ = true;
    std::vector<std::wstring> promptStack_;
    int asyncKeyQueries_ = 0;
    int unfilteredWindows_ = 0;
    std::vector<std::wstring> shellOpens_;
    HCURSOR cursor_ = nullptr;
    int cursorChanges_ = 0;

    // ---- Evaluation state (see its section above) ----
    struct EvalInputs {
        bool resizeFailurePending = false;
        MeshArray failResize = MeshArray::Any;
        bool animPlaying = false;
        bool realTimePlayback = true;
        bool fakeCounter = false;
        std::int64_t fakeFrequency = 0;
        std::int64_t fakeCount = 0;
        int counterReads = 0;
    };
    EvalInputs eval_;
};

}  // namespace hostcore
