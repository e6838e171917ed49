// The console's rollouts and dialog answers, on a small object of the test's own: steps parsed
// from words with errors naming the bad word, steps on rollout controls, queued answers of
// modal and open-file dialogs and what they could not do, and the pictures written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "embedding/DialogConsole.h"
#include "host/ClassDesc.h"
#include "host/Dialog.h"
#include "host/ModuleResources.h"
#include "host/Object.h"
#include "host/ParamBlock.h"
#include "host/ParamBlockDesc.h"
#include "host/TextConvert.h"
#include "host/core/UserInput.h"
#include "tests/support/DialogScaffold.h"
#include "tests/support/TestHost.h"

using namespace quillstream;

namespace {

// The templates are the test program's own resources (DialogConsoleTest.rc).
HINSTANCE Module() {
    // The dialog templates 601 and 602 and the class descriptor's resources come from this module,
    // so DialogBoxParamW and the open-file dialog's custom template are given it.
    return platform::ProgramInstance();
}

// These ids must equal those in the test's resource templates; the console's steps name controls
// by them, as in "press 4010".
enum : int { kCountEdit = 4001, kCountSpin = 4002, kMode = 4003, kStatus = 4004 };
enum : int { kAsk = 4010, kOpen = 4011, kNever = 4012 };
// These are controls of the Ask dialog, which the console's output calls "Fill <Cache>".
enum : int { kFrom = 3116, kFromSpin = 3117, kAll = 3113, kRange = 3114, kWhat = 3120 };
enum : int { kSummary = 5001 };

enum : short { pCount = 0 };

// One int parameter, default 3 and kept within 0 to 20, is shown as an edit and spinner pair on
// map 0. The block has two rollouts, titled Main and Hidden, and the tests expect Hidden to show
// no window.
ParamBlockDesc2 MakeDesc() {
    ParamDef count;
    count.id = pCount;
    count.internalName = L"count";
    count.type = TYPE_INT;
    count.defaultDeclared = true;
    count.defaultValue = 3;
    count.range = ParamRange{0, 20};
    count.mapId = 0;
    count.control = TYPE_SPINNER;
    count.editType = EDITTYPE_INT;
    count.controlIds = {kCountEdit, kCountSpin};
    return ParamBlockDesc2(L"Params", 0, 0,
                           {{0, 600, 0, L"Main", false}, {1, 699, 0, L"Hidden", true}}, {count});
}

// What the Ask dialog's OK read.
struct AskResult {
    // All three stay -1 until OK is read, so a dialog closed any other way leaves "-1" in the last
    // three places of the status text.
    int mode = -1;
    int from = -1;
    int line = -1;
};

INT_PTR AskProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        // DialogBoxParamW passes the caller's AskResult as lParam; it is kept in DWLP_USER until
        // OK writes through it.
        SetWindowLongPtrW(h, DWLP_USER, lParam);
        CheckRadioButton(h, kAll, kRange, kAll);
        ISpinnerControl* spin = GetISpinner(GetDlgItem(h, kFromSpin));
        spin->LinkToEdit(GetDlgItem(h, kFrom), EDITTYPE_INT);
        // The limits clamp what a step spins: "spin 3117 12" reads back as 9.
        spin->SetLimits(0, 9, FALSE);
        ReleaseISpinner(spin);
        for (const wchar_t* line : {L"vertices", L"faces & more"})
            SendDlgItemMessageW(h, kWhat, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        return TRUE;
    }
    if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
        auto* result = reinterpret_cast<AskResult*>(GetWindowLongPtrW(h, DWLP_USER));
        // Gives 1 with the range button checked, else 0; the all button is checked at start.
        result->mode = IsDlgButtonChecked(h, kRange) ? 1 : 0;
        ISpinnerControl* spin = GetISpinner(GetDlgItem(h, kFromSpin));
        result->from = spin->GetIVal();
        ReleaseISpinner(spin);
        // The selected line's index, from 0, or -1 with none; "choose 3120 2" selects index 1.
        result->line = static_cast<int>(SendDlgItemMessageW(h, kWhat, LB_GETCURSEL, 0, 0));
        // DialogBoxParamW then returns 1, while IDCANCEL makes it return 0.
        EndDialog(h, 1);
    }
    if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL)
        EndDialog(h, 0);
    return msg == WM_COMMAND;
}

UINT_PTR SummaryHook(HWND panel, UINT msg, WPARAM, LPARAM lParam) {
    // On each new selection, the hook, running for the panel from template 602, asks the open-file
    // dialog for the full path and writes "summary of <path>" into the panel, where a "show 5001"
    // step reads it.
    if (msg == WM_NOTIFY && reinterpret_cast<const OFNOTIFYW*>(lParam)->hdr.code == CDN_SELCHANGE) {
        wchar_t path[512];
        if (SendMessageW(GetParent(panel), CDM_GETFILEPATH, 512, reinterpret_cast<LPARAM>(path)) >
            0)
            SetDlgItemTextW(panel, kSummary, (std::wstring(L"summary of ") + path).c_str());
    }
    // Returning 0 lets the dialog go on with its own handling.
    return 0;
}

// The rollout's procedure: Ask opens the modal dialog, Open the open-file dialog; each writes
// what came back into the status text.
class MainProc : public ParamMap2UserDlgProc {
public:
    INT_PTR DlgProc(TimeValue, IParamMap2*, HWND h, UINT msg, WPARAM wParam, LPARAM) override {
        // The three lines go in this order, so "choose 4003 3" selects index 2, "Repeat".
        if (msg == WM_INITDIALOG)
            for (const wchar_t* line : {L"Hide", L"Hold", L"Repeat"})
                SendDlgItemMessageW(h, kMode, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        if (msg != WM_COMMAND)
            return FALSE;
        if (LOWORD(wParam) == kAsk) {
            // Kept on the stack: AskProc writes it before DialogBoxParamW returns, and the status
            // then reads "returned mode from line", e.g. "1 1 9 1".
            AskResult r;
            const INT_PTR ok = DialogBoxParamW(Module(), MAKEINTRESOURCEW(601), h, AskProc,
                                               reinterpret_cast<LPARAM>(&r));
            SetDlgItemTextW(h, kStatus,
                            (std::to_wstring(ok) + L" " + std::to_wstring(r.mode) + L" " +
                             std::to_wstring(r.from) + L" " + std::to_wstring(r.line))
                                .c_str());
        }
        if (LOWORD(wParam) == kOpen) {
            wchar_t file[512] = L"";
            OPENFILENAMEW ofn{};
            ofn.lStructSize = sizeof ofn;
            ofn.hwndOwner = h;
            ofn.hInstance = Module();
            ofn.lpstrFilter = L"Mesh Files (*.hmf)\0*.hmf\0";
            ofn.lpstrFile = file;
            ofn.nMaxFile = 512;
            // The hook and the template 602 panel come from Module(); OFN_FILEMUSTEXIST is why an
            // answer naming a missing file is refused.
            ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
            ofn.lpfnHook = SummaryHook;
            ofn.lpTemplateName = MAKEINTRESOURCEW(602);
            // A false return, refused or cancelled, shows "cancelled"; otherwise the status shows
            // the chosen path.
            SetDlgItemTextW(h, kStatus, GetOpenFileNameW(&ofn) ? file : L"cancelled");
        }
        return TRUE;
    }
    // It was allocated with new in onEdit, so it deletes itself.
    void DeleteThis() override { delete this; }
};

class DialogConsoleTest : public qs_test::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // desc joins the class descriptor before the object is made from it; onEdit installs a
        // fresh MainProc on map 0 of block description 0.
        cd.AddParamBlockDesc(&desc);
        object = std::make_unique<qs_test::BlockObject>(cd);
        object->onEdit = [](ClassDesc2& c) {
            c.GetParamMap(c.GetParamBlockDesc(0), 0)->SetUserDlgProc(new MainProc);
        };
    }
    void TearDown() override {
        // The console goes before the object it may still hold as Edited().
        console.reset();
        object.reset();
    }
    HWND Main() { return cd.GetParamMap(&desc, 0)->GetHWnd(); }
    // Splits on whitespace, so a word never holds a space; tests with paths build the words
    // themselves.
    static std::vector<std::string> Words(const std::string& line) {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;)
            words.push_back(w);
        return words;
    }
    // The error text of running `f`, empty when it threw none.
    template <class F>
    static std::string ErrorOf(F f) {
        // Only ScriptError is caught; any other exception leaves the test failing.
        try {
            f();
        } catch (const ScriptError& e) {
            return e.what();
        }
        return {};
    }

    ParamBlockDesc2 desc = MakeDesc();
    qs_test::ScaffoldClassDesc cd{Module(), Class_ID(3, 4)};
    std::unique_ptr<qs_test::BlockObject> object;
    std::ostringstream out;
    // Declared after cd and out, which it is built with.
    std::unique_ptr<DialogConsole> console = std::make_unique<DialogConsole>(&cd, out);
};

}  // namespace

TEST_F(DialogConsoleTest, StepsAreParsedAndBadWordsNamed) {
    const UserStep spin = ParseControlStep(Words("spin 3117 4.5"), 0);
    EXPECT_EQ(spin.kind, UserStep::Kind::Spin);
    EXPECT_EQ(spin.control, 3117);
    EXPECT_EQ(spin.value, 4.5f);
    // press 3114, type 3116 7 and press 1 make three steps; the closing press counts as one.
    EXPECT_EQ(ParseDialogAnswer(Words("dialog press 3114 type 3116 7 press 1"), 1).size(), 3u);
    EXPECT_EQ(ParseFileAnswer(Words("file a.hmf"), 1)[0].kind, UserStep::Kind::Open);
    // A bare path means open, while select, show and cancel make three steps.
    EXPECT_EQ(ParseFileAnswer(Words("file select a.hmf show 1 cancel"), 1).size(), 3u);

    struct Case {
        const char* words;
        const char* error;
    } cases[] = {
        {"spin 3117 four", "\"four\" is not a number"},
        {"spin 3117 nan", "\"nan\" is not a number"},
        {"press OK", "\"OK\" is not a control id"},
        {"press", "usage: press ID"},
        {"press 1 2", "\"2\" follows a complete step"},
        {"poke 1", "\"poke\" is not press, spin, choose, type or show"},
    };
    // Every error quotes the offending word or gives the usage.
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf([&] { ParseControlStep(Words(c.words), 0); }), c.error) << c.words;
    // An answer must end with a press or esc, and nothing may follow the one that closes the
    // dialog.
    EXPECT_EQ(ErrorOf([&] { ParseDialogAnswer(Words("dialog spin 1 2"), 1); }),
              "usage: dialog [STEP...] press ID|esc");
    EXPECT_EQ(ErrorOf([&] { ParseDialogAnswer(Words("dialog esc press 1"), 1); }),
              "\"press\" follows esc, which closes the dialog");
    EXPECT_EQ(ErrorOf([&] { ParseFileAnswer(Words("file select a.hmf"), 1); }),
              "usage: file [select PATH|show ID]... open PATH|cancel");
    EXPECT_EQ(ErrorOf([&] { ParseFileAnswer(Words("file cancel open a.hmf"), 1); }),
              "\"open\" follows the step that closes the dialog");
}

TEST_F(DialogConsoleTest, StepsOnRolloutsFindThemByTitleAndSayWhyTheyFail) {
    EXPECT_EQ(ErrorOf([&] { console->Act("Main", ParseControlStep(Words("show 4004"), 0)); }),
              "no rollouts are open: rollouts open NODE first");
    console->OpenRollouts(*object, "Box01");
    EXPECT_EQ(console->Edited(), object.get());
    const auto act = [&](const std::string& rollout, const std::string& step) {
        return ErrorOf([&] { console->Act(rollout, ParseControlStep(Words(step), 0)); });
    };
    // The title is matched ignoring case, and 25 lands on 20, the parameter's upper limit.
    EXPECT_EQ(act("main", "spin 4002 25"), "");
    EXPECT_EQ(object->block->GetInt(pCount), 20) << "the spinner's range";
    EXPECT_EQ(act("Main", "choose 4003 Hold"), "");
    EXPECT_EQ(act("Main", "choose 4003 3"), "");
    EXPECT_EQ(hostcore::SelectedLine(Main(), kMode), 2);
    // Typing into the edit changes the parameter too.
    EXPECT_EQ(act("Main", "type 4001 7"), "");
    EXPECT_EQ(object->block->GetInt(pCount), 7);
    EXPECT_EQ(act("Main", "show 4001"), "");
    EXPECT_EQ(act("Main", "show 4003"), "");
    EXPECT_EQ(act("Main", "show 4012"), "");
    // Each show prints rollout.id and the control's text, adding "disabled" where the control is.
    EXPECT_EQ(out.str(),
              "Main.4001 = \"7\"\nMain.4003 = \"Repeat\"\nMain.4012 = \"Never\" disabled\n");

    // Each refusal names the rollout and the reason: an unknown title, a rollout with no window,
    // or a missing, disabled or unpressable control, or a missing line.
    EXPECT_EQ(act("Kitchen", "press 1"), "no rollout titled \"Kitchen\"");
    EXPECT_EQ(act("Hidden", "press 1"), "the Hidden rollout shows no window");
    EXPECT_EQ(act("Main", "press 9"), "Main has no control 9");
    EXPECT_EQ(act("Main", "press 4012"), "Main: control 4012 is disabled");
    EXPECT_EQ(act("Main", "press 4004"), "Main: control 4004 cannot be pressed");
    EXPECT_EQ(act("Main", "choose 4003 Loop"), "Main: control 4003 has no line \"Loop\"");
    EXPECT_EQ(act("Main", "show 77"), "Main has no control 77");

    // Closing clears Edited() and leaves no window open.
    console->CloseRollouts();
    EXPECT_EQ(console->Edited(), nullptr);
    EXPECT_TRUE(hostcore::OpenWindows().empty());
}

TEST_F(DialogConsoleTest, QueuedAnswersPlayTheNextDialogs) {
    console->OpenRollouts(*object, "Box01");
    console->QueueDialogAnswer(ParseDialogAnswer(
        Words("dialog press 3114 spin 3117 12 choose 3120 2 show 3116 press 1"), 1));
    console->Act("Main", ParseControlStep(Words("press 4010"), 0));
    // Raises what an answer could not do; here there is nothing.
    console->CheckAnswers();
    EXPECT_EQ(hostcore::ControlText(Main(), kStatus), L"1 1 9 1");
    EXPECT_EQ(out.str(), "Fill <Cache>.3116 = \"9\"\n");

    // Without an answer a dialog closes as by ESC.
    console->Act("Main", ParseControlStep(Words("press 4010"), 0));
    EXPECT_EQ(hostcore::ControlText(Main(), kStatus), L"0 -1 -1 -1");

    // A step the dialog cannot take ends the answer; the statement that opened it reports it.
    console->QueueDialogAnswer(ParseDialogAnswer(Words("dialog press 3999 press 1"), 1));
    // The step on the missing control 3999 ends the answer, the dialog then closes without OK, and
    // the status is again "0 -1 -1 -1".
    console->Act("Main", ParseControlStep(Words("press 4010"), 0));
    EXPECT_EQ(hostcore::ControlText(Main(), kStatus), L"0 -1 -1 -1");
    // The error is raised by the following CheckAnswers, and only once.
    EXPECT_EQ(ErrorOf([&] { console->CheckAnswers(); }), "Fill <Cache> has no control 3999");
    EXPECT_EQ(ErrorOf([&] { console->CheckAnswers(); }), "") << "reported once";

    // An answer meant for the other kind of dialog answers nothing.
    console->QueueFileAnswer(ParseFileAnswer(Words("file cancel"), 1));
    // A modal dialog meets a queued file answer, and CheckAnswers reports the mismatch.
    console->Act("Main", ParseControlStep(Words("press 4010"), 0));
    EXPECT_EQ(ErrorOf([&] { console->CheckAnswers(); }),
              "dialog \"Fill <Cache>\" opened where an open-file answer was queued");
}

TEST_F(DialogConsoleTest, FileAnswersSelectShowAndOpenOrAreRefused) {
    std::wstring file = qs_test::ScratchPath(L"mesh.hmf");
#ifdef _WIN32
    std::replace(file.begin(), file.end(), L'/', L'\\');  // as the system's dialog names it
#endif
    // The file must exist, since the dialog takes only existing files.
    std::ofstream(qs_test::FsPath(file)) << "x";
    const std::string path = WideToUtf8(file);
    console->OpenRollouts(*object, "Box01");
    // Built word by word so that a path with spaces stays one word.
    console->QueueFileAnswer(ParseFileAnswer(
        {"file", "select", path, "show", std::to_string(kSummary), "open", path}, 1));
    console->Act("Main", ParseControlStep(Words("press 4011"), 0));
    console->CheckAnswers();
    // The status holds the opened path, and the output holds the summary panel's text, which
    // SummaryHook set when the path was selected.
    EXPECT_EQ(hostcore::ControlText(Main(), kStatus), file);
    EXPECT_EQ(out.str(), "the open-file dialog." + std::to_string(kSummary) + " = \"summary of " +
                             path + "\"\n");

    const std::string gone = WideToUtf8(qs_test::ScratchPath(L"gone.hmf"));
    console->QueueFileAnswer(ParseFileAnswer({"file", gone}, 1));
    // Opening the missing file is refused, so the dialog returns false and the status reads
    // "cancelled".
    console->Act("Main", ParseControlStep(Words("press 4011"), 0));
    EXPECT_EQ(hostcore::ControlText(Main(), kStatus), L"cancelled");
    EXPECT_EQ(ErrorOf([&] { console->CheckAnswers(); }),
              "the open-file dialog refused \"" + gone + "\": no such file");
    // Selecting it fails too, and the steps after it are not taken.
    console->QueueFileAnswer(ParseFileAnswer({"file", "select", gone, "open", path}, 1));
    console->Act("Main", ParseControlStep(Words("press 4011"), 0));
    EXPECT_EQ(hostcore::ControlText(Main(), kStatus), L"cancelled");
    EXPECT_EQ(ErrorOf([&] { console->CheckAnswers(); }),
              "the open-file dialog shows no file \"" + gone + "\" to select");

    // A dialog answer queued for the open-file dialog is a mismatch too.
    console->QueueDialogAnswer(ParseDialogAnswer(Words("dialog press 1"), 1));
    console->Act("Main", ParseControlStep(Words("press 4011"), 0));
    EXPECT_EQ(ErrorOf([&] { console->CheckAnswers(); }),
              "the open-file dialog opened where a dialog answer was queued");
}

// The headless windows are pictured as SVG; the system's draw themselves.
#ifndef QS_REAL_WINDOWS
TEST_F(DialogConsoleTest, PicturesOfEveryRolloutAndDialogShownAreWrittenInOrder) {
    const std::wstring folder = qs_test::ScratchDir();
    // Set before the rollouts open. Each picture's name starts with a running number, then the
    // title with spaces made into hyphens and "<" and ">" dropped, then what happened.
    console->WritePicturesTo(WideToUtf8(folder));
    console->OpenRollouts(*object, "Box 01");
    console->QueueDialogAnswer(ParseDialogAnswer(Words("dialog press 1"), 1));
    console->Act("Main", ParseControlStep(Words("press 4010"), 0));
    console->CheckAnswers();
    console->CloseRollouts();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(qs_test::FsPath(folder)))
        names.push_back(entry.path().filename().string());
    // Sorted because directory order is unspecified; the numbers give the order the pictures were
    // written, the rollout's last, at its closing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"01-Fill-Cache-dialog-opened.svg",
                                               "02-Fill-Cache-dialog-closed.svg",
                                               "03-Box-01-Main-rollout.svg"}));
    std::ifstream rollout(qs_test::FsPath(folder + L"03-Box-01-Main-rollout.svg"));
    const std::string svg((std::istreambuf_iterator<char>(rollout)), {});
    EXPECT_NE(svg.find("<title>Main</title>"), std::string::npos);
    // Called at the end so that picture recording does not carry into later tests.
    hostcore::RecordDialogPictures(false);
}

TEST_F(DialogConsoleTest, ThePanelLetsGoEvenWhenAPictureCannotBeWritten) {
    // Any node name gives a picture name every file system takes.
    const std::wstring folder = qs_test::ScratchDir();
    console->WritePicturesTo(WideToUtf8(folder));
    // The name has 300 letters, a path separator with "..", a non-ASCII character and more
    // letters. The picture must still land in the folder itself, with a name of 110 bytes at most.
    const std::string longName = std::string(300, 'n') + "/../\xC3\xA9" + std::string(40, 'e');
    console->OpenRollouts(*object, longName);
    console->CloseRollouts();
    EXPECT_EQ(console->Edited(), nullptr);
    EXPECT_TRUE(hostcore::OpenWindows().empty());
    bool written = false;
    for (const auto& entry : std::filesystem::directory_iterator(qs_test::FsPath(folder))) {
        const std::string name = entry.path().filename().string();
        // The name keeps the running number, the start of the node name and the rollout part.
        written = written ||
                  (name.rfind("01-nnn", 0) == 0 && name.find("-Main-rollout") != std::string::npos);
        EXPECT_LE(name.size(), 110u) << name;
    }
    EXPECT_TRUE(written);

    // A folder that is gone: closing fails naming the picture, and still closes.
    const std::wstring gone = qs_test::ScratchPath(L"gone-folder");
    console->WritePicturesTo(WideToUtf8(gone));
    console->OpenRollouts(*object, "Box01");
    EXPECT_NE(ErrorOf([&] { console->CloseRollouts(); }).find("could not be written"),
              std::string::npos);
    EXPECT_EQ(console->Edited(), nullptr);
    EXPECT_TRUE(hostcore::OpenWindows().empty());
    hostcore::RecordDialogPictures(false);
}
#endif

TEST_F(DialogConsoleTest, AnswersThatAreNotTextAreRefusedWhenRead) {
    // Refused by the statement, never inside the dialog the plug-in (or a notification) runs.
    const std::string bad = "caf\xE9";
    // Each kind of answer checks its words when parsed: typed text, a chosen line and a file path.
    EXPECT_EQ(ErrorOf([&] {
                  ParseDialogAnswer({"dialog", "type", "3116", bad, "press", "1"}, 1);
              }),
              "\"" + bad + "\" is not UTF-8 text");
    EXPECT_EQ(ErrorOf([&] {
                  ParseControlStep({"choose", "4003", bad}, 0);
              }),
              "\"" + bad + "\" is not UTF-8 text");
    for (const std::vector<std::string>& words : {std::vector<std::string>{"file", bad},
                                                  {"file", "select", bad, "cancel"},
                                                  {"file", "open", bad}})
        EXPECT_EQ(ErrorOf([&] { ParseFileAnswer(words, 1); }), "\"" + bad + "\" is not UTF-8 text");
}
