// The console's rollouts, dialog answers and pictures.
#include "embedding/DialogConsole.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cwctype>
#include <ostream>

#include <fmt/format.h>

#include "host/ClassDesc.h"
#include "host/Interface.h"
#include "host/Object.h"
#include "host/OutputFile.h"
#include "host/ParamBlockDesc.h"
#include "host/TextConvert.h"
#include "host/core/UserInput.h"

namespace quillstream {

// Converts script words to wide text; input that is not valid UTF-8 throws ScriptError, quoting
// the word, instead of passing on half-converted text.
std::wstring Wide(const std::string& utf8) {
    std::wstring wide;
    if (!Utf8ToWide(utf8, wide))
        throw ScriptError("\"" + utf8 + "\" is not UTF-8 text");
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    return WideToUtf8(wide);
}

namespace {

using Kind = UserStep::Kind;

// Builds a step from its kind, control and text; the spin value stays 0, since only ParseStep
// makes Spin steps.
UserStep Step(Kind kind, int control = 0, std::string text = {}) {
    UserStep s;
    s.kind = kind;
    s.control = control;
    s.text = std::move(text);
    return s;
}

// The whole word must parse as a decimal int, and it must lie from -1 to 0xFFFF. So "12" gives 12,
// "12a" is refused because the parse stops before the end, and "-2" is refused by the range check.
int ControlId(const std::string& word) {
    int id = 0;
    const char* end = word.data() + word.size();
    auto [p, ec] = std::from_chars(word.data(), end, id);
    if (ec != std::errc() || p != end || id < -1 || id > 0xFFFF)
        throw ScriptError("\"" + word + "\" is not a control id");
    return id;
}

// The value must be a finite number no larger than 3.0e38 in magnitude, so the cast to float
// cannot overflow. For example, "2.5" gives 2.5f, while "1e39" and "nan" are refused.
float SpinValue(const std::string& word) {
    double v = 0.0;
    const char* end = word.data() + word.size();
    auto [p, ec] = std::from_chars(word.data(), end, v);
    if (ec != std::errc() || p != end || !std::isfinite(v) || std::fabs(v) > 3.0e38)
        throw ScriptError("\"" + word + "\" is not a number");
    return static_cast<float>(v);
}

// Every text a step carries reaches the dialog as wide text: refused here, when the statement
// is read, rather than inside the dialog.
void CheckText(const std::string& text) {
    (void)Wide(text);
}

// One step from words[i]; `next` is the index after its words.
UserStep ParseStep(const std::vector<std::string>& w, size_t i, size_t* next, const char* context) {
    // Each branch sets *next past the words it used, so that callers can read several steps from
    // one list.
    const std::string& verb = w[i];
    // Checks that n words follow the verb. The context is put before the usage, so a dialog answer
    // with a short spin reports "usage: dialog ... spin ID VALUE".
    const auto need = [&](size_t n, const char* usage) {
        if (i + n >= w.size())
            throw ScriptError(std::string("usage: ") + context + usage);
    };
    UserStep s;
    if (verb == "press" || verb == "show") {
        need(1, verb == "press" ? "press ID" : "show ID");
        s.kind = verb == "press" ? Kind::Press : Kind::Show;
        s.control = ControlId(w[i + 1]);
        *next = i + 2;
    } else if (verb == "spin") {
        need(2, "spin ID VALUE");
        s.kind = Kind::Spin;
        s.control = ControlId(w[i + 1]);
        s.value = SpinValue(w[i + 2]);
        *next = i + 3;
    } else if (verb == "choose" || verb == "type") {
        need(2, verb == "choose" ? "choose ID LINE" : "type ID TEXT");
        s.kind = verb == "choose" ? Kind::Choose : Kind::Type;
        s.control = ControlId(w[i + 1]);
        s.text = w[i + 2];
        CheckText(s.text);
        *next = i + 3;
    } else {
        throw ScriptError("\"" + verb + "\" is not press, spin, choose, type or show");
    }
    return s;
}

// The verb in a refusal message; the kinds not listed here read "used".
const char* What(Kind k) {
    switch (k) {
        case Kind::Press:
            return "pressed";
        case Kind::Spin:
            return "spun";
        case Kind::Choose:
            return "chosen from";
        case Kind::Type:
            return "typed into";
        default:
            return "used";
    }
}

// Why a step on a control did nothing.
std::string Refusal(HWND window, const std::string& where, const UserStep& s) {
    // The reasons are tried in order: a missing control, then a disabled one, and only then a
    // control that the step's kind cannot act on.
    if (!hostcore::ControlExists(window, s.control))
        return where + " has no control " + std::to_string(s.control);
    if (!hostcore::ControlEnabled(window, s.control))
        return where + ": control " + std::to_string(s.control) + " is disabled";
    return where + ": control " + std::to_string(s.control) + " cannot be " + What(s.kind);
}

// A line of a combo or list box by its text, or by its number from 1; -1 when none.
int LineIndex(HWND window, int control, const std::string& line) {
    // An exact text match is tried before a line number. With lines "Low", "High" and "2", the
    // word "2" chooses the third line rather than the second. Text matching is case-sensitive.
    const std::vector<std::wstring> lines = hostcore::Lines(window, control);
    const std::wstring wide = Wide(line);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == wide)
            return static_cast<int>(i);
    int number = 0;
    const char* end = line.data() + line.size();
    auto [p, ec] = std::from_chars(line.data(), end, number);
    if (ec == std::errc() && p == end && number >= 1 && number <= static_cast<int>(lines.size()))
        return number - 1;
    return -1;
}

// At most `bytes` bytes of UTF-8 text, cut before a character.
std::string CutText(std::string text, size_t bytes) {
    if (text.size() <= bytes)
        return text;
    // text[bytes] is the first byte dropped. While it is a UTF-8 continuation byte, the cut moves
    // back, so that no character is split. For "aé" (61 C3 A9) cut to 2 bytes, the cut moves to 1
    // and leaves "a".
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;  // a continuation byte: its character starts before it
    text.resize(bytes);
    return text;
}

// A file name part: ASCII letters and digits and every character beyond ASCII kept, any other
// run of bytes one '-'. At most 96 bytes, so that any node name or caption gives a name every
// file system takes; a rollout's node name takes at most 64 of them, leaving room for the title.
constexpr size_t kMaxNamePart = 96;
constexpr size_t kMaxNodePart = 64;

// Bytes that are not kept collapse into one '-', and a leading run adds none. So "Wave Cache (v6)"
// becomes "Wave-Cache-v6" once the trailing '-' is removed. Trimming after the cut also removes a
// '-' that the cut left at the end, and an empty result becomes "untitled".
std::string FileNamePart(const std::string& utf8) {
    std::string out;
    for (unsigned char c : utf8) {
        const bool keep = std::isalnum(c) || c == '_' || c >= 0x80;
        if (keep)
            out += static_cast<char>(c);
        else if (!out.empty() && out.back() != '-')
            out += '-';
    }
    out = CutText(std::move(out), kMaxNamePart);
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    return out.empty() ? "untitled" : out;
}

// Case-insensitive equality of whole titles: a null title never matches, the lengths must be
// equal, and the characters are compared after towlower.
bool TitleMatches(const wchar_t* title, const std::wstring& wanted) {
    if (!title)
        return false;
    const std::wstring t = title;
    if (t.size() != wanted.size())
        return false;
    for (size_t i = 0; i < t.size(); ++i)
        if (std::towlower(t[i]) != std::towlower(wanted[i]))
            return false;
    return true;
}

}  // namespace

// The context is empty, so a short step reports its own usage, such as "usage: spin ID VALUE". A
// word left after the one step is refused rather than ignored.
UserStep ParseControlStep(const std::vector<std::string>& words, size_t first) {
    size_t next = 0;
    if (first >= words.size())
        throw ScriptError("usage: press|spin|choose|type|show ROLLOUT ID ...");
    UserStep s = ParseStep(words, first, &next, "");
    if (next != words.size())
        throw ScriptError("\"" + words[next] + "\" follows a complete step");
    return s;
}

// ParseStep moves i forward through its pointer. The loop refuses any word after esc. The last
// step must be press or esc; for example, "spin 3 2.5 press 1" is accepted, while "press 1 spin 3
// 2" is refused.
std::vector<UserStep> ParseDialogAnswer(const std::vector<std::string>& words, size_t first) {
    std::vector<UserStep> steps;
    for (size_t i = first; i < words.size();) {
        if (!steps.empty() && steps.back().kind == Kind::Escape)
            throw ScriptError("\"" + words[i] + "\" follows esc, which closes the dialog");
        if (words[i] == "esc") {
            steps.push_back(Step(Kind::Escape));
            ++i;
            continue;
        }
        steps.push_back(ParseStep(words, i, &i, "dialog ... "));
    }
    if (steps.empty() || (steps.back().kind != Kind::Press && steps.back().kind != Kind::Escape))
        throw ScriptError("usage: dialog [STEP...] press ID|esc");
    return steps;
}

// Any single word except "cancel" is taken as the path to open, whatever it spells. Otherwise the
// words are read as steps, and open or cancel must come last.
std::vector<UserStep> ParseFileAnswer(const std::vector<std::string>& words, size_t first) {
    std::vector<UserStep> steps;
    if (words.size() == first + 1 && words[first] != "cancel") {
        CheckText(words[first]);
        steps.push_back(Step(Kind::Open, 0, words[first]));
        return steps;
    }
    for (size_t i = first; i < words.size();) {
        const std::string& verb = words[i];
        if (!steps.empty() &&
            (steps.back().kind == Kind::Open || steps.back().kind == Kind::Cancel))
            throw ScriptError("\"" + verb + "\" follows the step that closes the dialog");
        if (verb == "cancel") {
            steps.push_back(Step(Kind::Cancel));
            ++i;
        } else if ((verb == "select" || verb == "open") && i + 1 < words.size()) {
            CheckText(words[i + 1]);
            steps.push_back(Step(verb == "select" ? Kind::Select : Kind::Open, 0, words[i + 1]));
            i += 2;
        } else if (verb == "show" && i + 1 < words.size()) {
            steps.push_back(Step(Kind::Show, ControlId(words[i + 1])));
            i += 2;
        } else {
            throw ScriptError("usage: file [select PATH|show ID]... open PATH|cancel");
        }
    }
    if (steps.empty() || (steps.back().kind != Kind::Open && steps.back().kind != Kind::Cancel))
        throw ScriptError("usage: file [select PATH|show ID]... open PATH|cancel");
    return steps;
}

// The class may be null. Rollout lookups then find no rollout, and no rollout pictures are taken.
DialogConsole::DialogConsole(ClassDesc2* pluginClass, std::ostream& out)
    : class_(pluginClass), out_(out) {}

// The rollout pictures are written during CloseRollouts, and a failed write throws. The destructor
// drops that exception so that it never leaves the destructor.
DialogConsole::~DialogConsole() {
    try {
        CloseRollouts();
    } catch (const std::exception&) {
        // Pictures that could not be written were reported by the statements that showed them.
    }
}

// An empty folder turns the host's recording of dialog pictures off, and it also stops all picture
// writing here.
void DialogConsole::WritePicturesTo(const std::string& folder) {
    pictureFolder_ = folder;
    hostcore::RecordDialogPictures(!folder.empty());
}

// Opening the same object again does nothing, and the node name stays as it was. For a different
// object, the old rollouts close first, and the old object is passed to BeginEditParams as the
// previous one.
void DialogConsole::OpenRollouts(Object& object, const std::string& node) {
    Object* previous = edited_;
    if (previous && previous != &object)
        CloseRollouts();
    else if (previous)
        return;
    edited_ = &object;
    editedNode_ = node;
    object.BeginEditParams(GetCOREInterface(), 0, previous);
}

void DialogConsole::CloseRollouts() {
    Object* object = edited_;
    if (!object)
        return;
    // The pictures are drawn while the windows are open and written once the panel has let
    // go of the object: a picture that cannot be written never keeps the panel holding it.
    const std::vector<Picture> pictures = RolloutPictures();
    // The object is cleared before EndEditParams, so a call into CloseRollouts during it returns
    // at once. A picture write that throws ends the loop, and the later pictures are not written.
    edited_ = nullptr;
    object->EndEditParams(GetCOREInterface(), 0, nullptr);
    for (const Picture& p : pictures)
        WritePicture(p.what, p.bytes);
}

// Needs rollouts open. The first rollout whose title matches, ignoring case, is used; its map must
// exist and show a live window. *canonical receives the title as the plug-in spells it, for
// messages and picture names.
HWND DialogConsole::RolloutWindow(const std::string& title, std::string* canonical) const {
    if (!edited_)
        throw ScriptError("no rollouts are open: rollouts open NODE first");
    const std::wstring wanted = Wide(title);
    for (int d = 0; class_ && d < class_->NumParamBlockDescs(); ++d) {
        ParamBlockDesc2* desc = class_->GetParamBlockDesc(d);
        for (const RolloutDef& r : desc->Rollouts()) {
            if (!TitleMatches(r.title, wanted))
                continue;
            IParamMap2* map = class_->GetParamMap(desc, r.mapId);
            const HWND hwnd = map ? map->GetHWnd() : nullptr;
            if (!IsWindow(hwnd))
                throw ScriptError("the " + Narrow(r.title) + " rollout shows no window");
            *canonical = Narrow(r.title);
            return hwnd;
        }
    }
    throw ScriptError("no rollout titled \"" + title + "\"");
}

// Show only prints. Other steps go through RunStep, which records why a step failed. That last
// entry is taken back off and thrown, so problems_ keeps only the problems of queued answers.
void DialogConsole::Act(const std::string& rollout, const UserStep& step) {
    std::string title;
    const HWND hwnd = RolloutWindow(rollout, &title);
    if (step.kind == Kind::Show) {
        Show(hwnd, title, step.control);
        return;
    }
    if (!RunStep(hwnd, title, step)) {
        const std::string problem = problems_.back();
        problems_.pop_back();
        throw ScriptError(problem);
    }
}

// An open-file dialog is recognised by a template of 0. If one opens here instead, the problem is
// recorded and no step runs. The lambda captures this, so the console must outlive the queued
// answer.
void DialogConsole::QueueDialogAnswer(std::vector<UserStep> steps) {
    hostcore::QueueDialogAnswer([this, steps = std::move(steps)](HWND dialog) {
        if (hostcore::TemplateOf(dialog) == 0) {
            problems_.push_back("the open-file dialog opened where a dialog answer was queued");
            return;
        }
        RunSteps(dialog, Narrow(hostcore::CaptionOf(dialog)), steps);
    });
}

// The reverse check: a dialog with a template opening where an open-file answer was queued is
// recorded by its caption, and no step runs.
void DialogConsole::QueueFileAnswer(std::vector<UserStep> steps) {
    hostcore::QueueDialogAnswer([this, steps = std::move(steps)](HWND dialog) {
        if (hostcore::TemplateOf(dialog) != 0) {
            problems_.push_back("dialog \"" + Narrow(hostcore::CaptionOf(dialog)) +
                                "\" opened where an open-file answer was queued");
            return;
        }
        RunSteps(dialog, "the open-file dialog", steps);
    });
}

void DialogConsole::RunSteps(HWND window, const std::string& where,
                             const std::vector<UserStep>& steps) {
    // The answer runs inside the plug-in's call that opened the dialog, which may itself run
    // inside a host notification: nothing may unwind through them. The first step that fails
    // ends the answer; the dialog then closes as by ESC.
    try {
        for (const UserStep& step : steps)
            if (!RunStep(window, where, step))
                return;
    } catch (const std::exception& e) {
        // An exception raised by a step is kept as a problem with where it happened, and the
        // remaining steps are skipped.
        problems_.push_back(where + ": " + e.what());
    }
}

// Returns whether the step took effect. Failed press, spin, choose, type and show steps record a
// reason through Refusal, and select and open record their own. Escape and cancel return
// PressEscape's result directly.
bool DialogConsole::RunStep(HWND window, const std::string& where, const UserStep& s) {
    bool done = false;
    switch (s.kind) {
        case Kind::Press:
            done = hostcore::PressButton(window, s.control);
            break;
        case Kind::Spin:
            done = hostcore::SetSpinner(window, s.control, s.value);
            break;
        case Kind::Choose: {
            const int line = LineIndex(window, s.control, s.text);
            // A missing line is reported only when the control exists. For a missing control,
            // ChooseLine gets -1, and Refusal then reports the missing control.
            if (line < 0 && hostcore::ControlExists(window, s.control)) {
                problems_.push_back(where + ": control " + std::to_string(s.control) +
                                    " has no line \"" + s.text + "\"");
                return false;
            }
            done = hostcore::ChooseLine(window, s.control, line);
            break;
        }
        case Kind::Type:
            done = hostcore::TypeText(window, s.control, Wide(s.text));
            break;
        case Kind::Show: {
            // In an open-file dialog (template 0), controls are looked up in the panel that
            // OpenDialogPanel returns. A missing control falls through to the refusal.
            const HWND panel =
                hostcore::TemplateOf(window) == 0 ? hostcore::OpenDialogPanel(window) : window;
            if (!hostcore::ControlExists(panel, s.control))
                break;
            Show(panel, where, s.control);
            return true;
        }
        case Kind::Escape:
        case Kind::Cancel:
            return hostcore::PressEscape(window);
        case Kind::Select:
            if (!hostcore::SelectFile(window, Wide(s.text))) {
                problems_.push_back("the open-file dialog shows no file \"" + s.text +
                                    "\" to select");
                return false;
            }
            return true;
        case Kind::Open:
            if (!hostcore::ChooseFile(window, Wide(s.text))) {
                problems_.push_back("the open-file dialog refused \"" + s.text +
                                    "\": no such file");
                return false;
            }
            return true;
    }
    if (!done)
        problems_.push_back(Refusal(window, where, s));
    return done;
}

// Prints one line such as `Main.12 = "High" disabled checked`. For combo and list boxes, the text
// is the selected line, and empty when no line is selected or the index is out of range.
void DialogConsole::Show(HWND window, const std::string& where, int control) {
    if (!hostcore::ControlExists(window, control))
        throw ScriptError(where + " has no control " + std::to_string(control));
    std::wstring text = hostcore::ControlText(window, control);
    const ControlKind kind = hostcore::KindOf(window, control);
    if (kind == ControlKind::ComboBox || kind == ControlKind::ListBox) {
        const int line = hostcore::SelectedLine(window, control);
        const std::vector<std::wstring> lines = hostcore::Lines(window, control);
        text = line >= 0 && line < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(line)]
                                                                  : L"";
    }
    out_ << where << "." << control << " = \"" << Narrow(text) << "\"";
    if (!hostcore::ControlEnabled(window, control))
        out_ << " disabled";
    if (hostcore::ControlChecked(window, control))
        out_ << " checked";
    out_ << "\n";
}

// Each dialog shown gives two pictures, opened then closed, numbered one after the other. The
// problems are cleared before the first is thrown, so the later ones are dropped and the next
// statement starts with none.
void DialogConsole::CheckAnswers() {
    if (!pictureFolder_.empty())
        for (const hostcore::ShownDialog& d : hostcore::TakeShownDialogs()) {
            const std::string caption = Narrow(d.caption);
            WritePicture(caption + "-dialog-opened", d.pictureOpened);
            WritePicture(caption + "-dialog-closed", d.pictureClosed);
        }
    if (problems_.empty())
        return;
    const std::string first = problems_.front();
    problems_.clear();
    throw ScriptError(first);
}

// Only rollouts whose map shows a live window are drawn. The name is the node cut to 64 bytes, the
// title, and "rollout"; for example, node Plane001 and title Wave give "Plane001-Wave-rollout".
std::vector<DialogConsole::Picture> DialogConsole::RolloutPictures() const {
    std::vector<Picture> pictures;
    if (pictureFolder_.empty() || !class_)
        return pictures;
    for (int d = 0; d < class_->NumParamBlockDescs(); ++d) {
        ParamBlockDesc2* desc = class_->GetParamBlockDesc(d);
        for (const RolloutDef& r : desc->Rollouts()) {
            IParamMap2* map = class_->GetParamMap(desc, r.mapId);
            if (map && IsWindow(map->GetHWnd()))
                pictures.push_back({CutText(editedNode_, kMaxNodePart) + "-" +
                                        Narrow(r.title ? r.title : L"") + "-rollout",
                                    hostcore::DialogPicture(map->GetHWnd())});
        }
    }
    return pictures;
}

void DialogConsole::WritePicture(const std::string& what, const std::string& bytes) {
    // A dialog gone before it could be drawn closed has no picture: none is written, rather
    // than an empty file.
    if (bytes.empty())
        return;
    const char* extension =
        hostcore::DialogPictureFormat() == hostcore::PictureFormat::Png ? "png" : "svg";
    // The counter advances only for pictures that have bytes, and it is padded to two digits, so
    // the third picture is "03-Plane001-Wave-rollout.png" and the hundredth starts "100". A failed
    // write still uses up its number.
    const std::string name = fmt::format("{:02}-{}.{}", ++pictures_, FileNamePart(what), extension);
    const std::string path = pictureFolder_ + "/" + name;
    std::wstring error;
    if (!WriteOutputFile(Wide(path),
                         {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()},
                         error))
        throw ScriptError(Narrow(error));
}

}  // namespace quillstream
