// The console's hands on the plug-in's windows: the host's modify panel (an object's rollouts,
// found by their titles), the user's steps on a rollout's controls, the answers of the next
// modal and open-file dialogs, and the pictures of every rollout and dialog shown.
//
// An answer runs inside the plug-in's call that opened the dialog, so it never throws: what it
// could not do is kept and reported by the statement that opened the dialog (CheckAnswers).
#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/WinTypes.h"

class ClassDesc2;
class Object;

namespace quillstream {

// A statement the console cannot carry out; the console reports it with the statement's line.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A script's words as wide text (ScriptError when a word is not UTF-8), and wide text back.
std::wstring Wide(const std::string& utf8);
std::string Narrow(const std::wstring& wide);

// One thing the user does in a window.
struct UserStep {
    enum class Kind { Press, Spin, Choose, Type, Show, Escape, Select, Open, Cancel };
    Kind kind = Kind::Press;
    int control = 0;
    float value = 0.0f;  // Spin
    std::string text;    // Choose (a line's text, or its number from 1), Type, Select, Open
};

// The steps of a rollout statement's words from `first`: "press ID", "spin ID VALUE",
// "choose ID LINE", "type ID TEXT", "show ID".
UserStep ParseControlStep(const std::vector<std::string>& words, size_t first);
// A modal dialog's answer: control steps and "esc", ending with "press ID" or "esc".
std::vector<UserStep> ParseDialogAnswer(const std::vector<std::string>& words, size_t first);
// An open-file dialog's answer: "select PATH" and "show ID" (a panel control), ending with
// "open PATH" or "cancel"; a lone PATH is "open PATH".
std::vector<UserStep> ParseFileAnswer(const std::vector<std::string>& words, size_t first);

class DialogConsole {
public:
    // `out` takes what "show" prints.
    DialogConsole(ClassDesc2* pluginClass, std::ostream& out);
    // Closes the rollouts still open.
    ~DialogConsole();
    DialogConsole(const DialogConsole&) = delete;
    DialogConsole& operator=(const DialogConsole&) = delete;

    // Pictures of every rollout (when it closes) and dialog (as handed to the user and as it
    // closed) go to `folder` (UTF-8), numbered in the order shown.
    void WritePicturesTo(const std::string& folder);

    // The modify panel: the object's rollouts open, the ones open before closed first.
    void OpenRollouts(Object& object, const std::string& node);
    void CloseRollouts();
    // The object whose rollouts are open; null when none.
    Object* Edited() const { return edited_; }

    // A step on a control of the open rollout titled `rollout`.
    void Act(const std::string& rollout, const UserStep& step);

    void QueueDialogAnswer(std::vector<UserStep> steps);
    void QueueFileAnswer(std::vector<UserStep> steps);

    // After every statement: writes the pictures of the dialogs it showed, then throws the
    // first thing an answer could not do.
    void CheckAnswers();

private:
    HWND RolloutWindow(const std::string& title, std::string* canonical) const;
    void RunSteps(HWND window, const std::string& where, const std::vector<UserStep>& steps);
    bool RunStep(HWND window, const std::string& where, const UserStep& step);
    void Show(HWND window, const std::string& where, int control);
    struct Picture {
        std::string what;   // the name's words: node, title and kind
        std::string bytes;  // the picture file's
    };
    std::vector<Picture> RolloutPictures() const;
    void WritePicture(const std::string& what, const std::string& bytes);

    ClassDesc2* class_;
    std::ostream& out_;
    Object* edited_ = nullptr;
    std::string editedNode_;
    std::vector<std::string> problems_;
    std::string pictureFolder_;
    int pictures_ = 0;
};

}  // namespace quillstream
