// What reading a cache file tells whoever asked for it, and asks of them: how far a load has
// come, whether the user wants it stopped, and the errors and warnings met on the way (during
// the load and in the reads of samples on demand after it). The plug-in answers with the
// host's status prompt, ESC filter, message box, listener and log; the base class reads
// silently and is never cancelled, as a reader with no user needs.
#pragma once

#include <string>

class ReadObserver {
public:
    virtual ~ReadObserver() = default;

    // A load starts (at 0%), has read `tenths` tenths of its samples (0..9), and ends.
    virtual void LoadStarted() {}
    virtual void LoadProgress(int tenths) { (void)tenths; }
    virtual void LoadEnded() {}
    // From WatchForCancel on, CancelRequested is asked between records: true stops the load.
    virtual void WatchForCancel() {}
    virtual bool CancelRequested() { return false; }

    // A fault the user acknowledges before the load goes on (a file version not read).
    virtual void ShowError(const std::wstring& text, const std::wstring& caption) {
        (void)text;
        (void)caption;
    }
    // A warning or note for the scripting listener, a whole line.
    virtual void Warn(const std::wstring& text) { (void)text; }
    // An entry of the host's error log, shown to the user unless the host runs quietly.
    virtual void LogError(const std::wstring& title, const std::wstring& text) {
        (void)title;
        (void)text;
    }
};

// The silent observer: for readers with no user (summaries, tools, the Python module).
ReadObserver& SilentReadObserver();
