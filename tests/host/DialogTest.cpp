// The headless window system: windows built from a module's templates, the messages their
// procedures hear, the user played through queued answers, rollouts bound to a parameter
// block, the open-file dialog with its hook, and the pictures of what is shown.
#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/ClassDesc.h"
#include "host/Dialog.h"
#include "host/MessageBox.h"
#include "host/ParamBlock.h"
#include "host/ParamBlockDesc.h"
#include "host/TextConvert.h"
#include "host/core/UserInput.h"
#include "host/window/headless/PictureText.h"
#include "tests/support/DialogScaffold.h"
#include "tests/support/MiniXml.h"
#include "tests/support/TestHost.h"

using namespace hostcore;

namespace {

// The module handle every fixture registers its templates under; DialogBoxParamW, the rollouts'
// class descriptor and the open-file request all name it, and a null module finds no template (see
// AMissingTemplateRunsNothing).
const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x7100));

enum : int {
    kLabel = 3000,
    kFirst = 3001,
    kSecond = 3002,
    kThird = 3003,
    kInclude = 3004,
    kCombo = 3005,
    kList = 3006,
    kEdit = 3007,
    kSpin = 3008,
    kMore = 3009,
    kOtherA = 3010,
    kOtherB = 3011,
    kNotes = 3012,
};

// WS_GROUP opens a new radio group, so kFirst to kThird form one group and kOtherA to kOtherB
// another, which RadioButtonsCheckWithinTheirGroup relies on; kMore starts disabled, kNotes is
// multi-line and read-only, and the label's '<' and '&' exercise escaping in the pictures.
constexpr ControlTemplate kAskControls[] = {
    {kLabel, ControlKind::Static, L"Pick <one> & go:", 7, 7, 100, 10},
    {kFirst, ControlKind::RadioButton, L"First", 7, 20, 60, 10, WS_GROUP},
    {kSecond, ControlKind::RadioButton, L"Second", 7, 32, 60, 10},
    {kThird, ControlKind::RadioButton, L"Third", 7, 44, 60, 10},
    {kInclude, ControlKind::CheckBox, L"Include", 7, 56, 60, 10},
    {kCombo, ControlKind::ComboBox, L"", 7, 70, 80, 40},
    {kList, ControlKind::ListBox, L"", 7, 90, 80, 40},
    {kEdit, ControlKind::Edit, L"", 90, 20, 40, 12},
    {kSpin, ControlKind::Spinner, L"", 131, 20, 7, 12},
    {kMore, ControlKind::PushButton, L"More...", 90, 40, 50, 14, WS_DISABLED},
    {kOtherA, ControlKind::RadioButton, L"Other A", 90, 60, 50, 10, WS_GROUP},
    {kOtherB, ControlKind::RadioButton, L"Other B", 90, 72, 50, 10},
    {kNotes, ControlKind::Edit, L"", 90, 84, 100, 30, ES_MULTILINE | ES_READONLY},
    {IDOK, ControlKind::DefPushButton, L"OK", 90, 120, 50, 14},
    {IDCANCEL, ControlKind::PushButton, L"Cancel", 145, 120, 50, 14},
};
// Template 501's only control; the second queued answer in NestedModalDialogsTakeTheNextAnswers
// presses it.
constexpr ControlTemplate kInnerControls[] = {
    {IDOK, ControlKind::DefPushButton, L"OK", 7, 7, 50, 14},
};
// A static three lines high and a rich edit, for the pictures' text layout.
constexpr ControlTemplate kTextControls[] = {
    {kLabel, ControlKind::Static, L"", 7, 7, 80, 24},
    {kNotes, ControlKind::RichEdit, L"", 7, 36, 180, 40, ES_MULTILINE | ES_READONLY},
};
// Each entry gives id, caption, size and controls; 501 is opened by AskProc when kMore is pressed,
// and 502 reuses the ids kLabel and kNotes so AskProc can drive it too.
constexpr DialogTemplate kTemplates[] = {
    {500, L"Ask", 200, 140, kAskControls, std::size(kAskControls)},
    {501, L"Inner", 100, 40, kInnerControls, std::size(kInnerControls)},
    {502, L"Texts", 200, 84, kTextControls, std::size(kTextControls)},
};

// The arguments of one call to a dialog procedure, kept as they arrived.
struct Message {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// What the procedures heard, and what the test wants them to do.
struct Recorder {
    // Every message both procedures received, in order; tests clear it to count only what one
    // action caused.
    std::vector<Message> heard;
    // When false, AskProc ignores IDCANCEL, so the host has to close the dialog itself and
    // DialogBoxParamW returns IDCANCEL.
    bool endOnCancel = true;
    // What the nested DialogBoxParamW returned; 7 when InnerProc ended it through OK.
    INT_PTR innerResult = 0;
    // The inner message box's answer, taken from the host's queued message box answers.
    int boxAnswer = 0;

    // Filters heard by message number, keeping order; heard holding INITDIALOG, COMMAND and
    // DESTROY yields just the one WM_COMMAND.
    std::vector<Message> Of(UINT msg) const {
        std::vector<Message> out;
        for (const Message& m : heard)
            if (m.msg == msg)
                out.push_back(m);
        return out;
    }
};
// The procedures are plain functions with no pointer to the fixture, so they reach it through
// this; it is set in SetUp and cleared in TearDown, so they may only run inside a test.
Recorder* g_rec = nullptr;

// Records each message; OK first asks a yes/no box and then ends the dialog with 7, Cancel ends it
// with 0.
INT_PTR InnerProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    g_rec->heard.push_back({h, msg, wParam, lParam});
    if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
        // A message box from inside a nested dialog keeps its own answers.
        g_rec->boxAnswer = MessageBox(h, L"Sure?", L"Inner", MB_YESNO);
        // Ends only after the box has returned, so the box runs while this nested dialog is still
        // open.
        EndDialog(h, 7);
    }
    if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL)
        EndDialog(h, 0);
    return msg == WM_INITDIALOG || msg == WM_COMMAND;
}

// Keeps the init lParam under DWLP_USER so tests can read it back (42 by default); OK ends with 1,
// and Cancel ends with 0 only while endOnCancel holds.
INT_PTR AskProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    g_rec->heard.push_back({h, msg, wParam, lParam});
    if (msg == WM_INITDIALOG)
        SetWindowLongPtrW(h, DWLP_USER, lParam);
    if (msg == WM_COMMAND && LOWORD(wParam) == IDOK)
        EndDialog(h, 1);
    if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL && g_rec->endOnCancel)
        EndDialog(h, 0);
    if (msg == WM_COMMAND && LOWORD(wParam) == kMore)
        g_rec->innerResult = DialogBoxParamW(kModule, MAKEINTRESOURCEW(501), h, InnerProc, 0);
    return msg == WM_INITDIALOG || msg == WM_COMMAND;
}

class DialogTest : public qs_test::HostTest {
protected:
    // The host is set up first, then the procedures get their recorder, then template 500 onward
    // is registered for kModule for as long as the optional holds it.
    void SetUp() override {
        HostTest::SetUp();
        g_rec = &rec;
        templates.emplace(kModule, kTemplates, std::size(kTemplates));
    }
    void TearDown() override {
        // Resetting the optional drops the registered templates before the procedures lose their
        // recorder.
        templates.reset();
        g_rec = nullptr;
    }
    // Runs dialog 500 with `answer` playing the user; its result.
    INT_PTR Ask(DialogAnswer answer, LPARAM init = 42) {
        // An empty answer is not queued, so the host ends the dialog as by escape (see
        // WithoutAnAnswerTheDialogClosesAsByEscape).
        if (answer)
            QueueDialogAnswer(std::move(answer));
        return DialogBoxParamW(kModule, MAKEINTRESOURCEW(500), host().MainWindow(), AskProc, init);
    }
    // Optional so it can be built in SetUp, after the host exists, and dropped in TearDown.
    std::optional<qs_test::ModuleTemplates> templates;
    Recorder rec;
};

}  // namespace

TEST_F(DialogTest, BuildsTheDialogFromItsTemplateAndReturnsWhatEndDialogPassed) {
    HWND seen = nullptr;
    const INT_PTR result = Ask([&](HWND d) {
        seen = d;
        EXPECT_EQ(OpenWindows(), std::vector<HWND>{d});
        EXPECT_EQ(TemplateOf(d), 500);
        EXPECT_EQ(CaptionOf(d), L"Ask");
        EXPECT_EQ(FindWindowOfTemplate(500), d);
        EXPECT_EQ(GetParent(d), host().MainWindow());
        EXPECT_EQ(GetWindowLongPtrW(d, DWLP_USER), 42);
        EXPECT_EQ(ControlText(d, kLabel), L"Pick <one> & go:");
        EXPECT_EQ(KindOf(d, kCombo), ControlKind::ComboBox);
        EXPECT_FALSE(ControlEnabled(d, kMore));
        EXPECT_TRUE(ControlEnabled(d, IDOK));
        const HWND ok = GetDlgItem(d, IDOK);
        EXPECT_EQ(GetDlgCtrlID(ok), IDOK);
        EXPECT_EQ(GetParent(ok), d);
        EXPECT_EQ(GetDlgItem(d, 9999), nullptr);
        // A buffer of 4 takes 3 characters plus the terminator: GetWindowTextW returns 3 and
        // leaves "Pic".
        wchar_t text[4];
        EXPECT_EQ(GetWindowTextW(GetDlgItem(d, kLabel), text, 4), 3);
        EXPECT_EQ(std::wstring(text), L"Pic");
        // AskProc ends the dialog with 1 on OK, which is the result checked below.
        EXPECT_TRUE(PressButton(d, IDOK));
    });
    EXPECT_EQ(result, 1);
    // Once DialogBoxParamW returns, the handle the answer saw no longer names a window.
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_TRUE(OpenWindows().empty());
    // At least WM_INITDIALOG, the OK command and WM_DESTROY, the first and last in that order.
    ASSERT_GE(rec.heard.size(), 3u);
    EXPECT_EQ(rec.heard.front().msg, WM_INITDIALOG);
    EXPECT_EQ(rec.heard.front().lParam, 42);
    const std::vector<Message> commands = rec.Of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(IDOK, BN_CLICKED));
    // A button's notification carries the button's own handle in lParam, so it cannot be zero.
    EXPECT_NE(commands[0].lParam, 0);
    EXPECT_EQ(rec.heard.back().msg, WM_DESTROY);
}

TEST_F(DialogTest, ASingleLineEditToldItsTextTellsTheDialogAMultiLineOneDoesNot) {
    Ask([&](HWND d) {
        // Drops WM_INITDIALOG so that only the messages caused by setting the texts are counted.
        rec.heard.clear();
        // The single-line edit reports EN_CHANGE with its handle; the multi-line kNotes sends
        // nothing, which is why exactly one command is expected.
        EXPECT_TRUE(SetDlgItemTextW(d, kEdit, L"12"));
        EXPECT_TRUE(SetDlgItemTextW(d, kNotes, L"notes"));
        const std::vector<Message> commands = rec.Of(WM_COMMAND);
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].wParam, MAKEWPARAM(kEdit, EN_CHANGE));
        EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(GetDlgItem(d, kEdit)));
    });
}

TEST_F(DialogTest, WithoutAnAnswerTheDialogClosesAsByEscape) {
    // With nothing queued, the host sends IDCANCEL and AskProc ends the dialog with 0.
    EXPECT_EQ(Ask(nullptr), 0);
    const std::vector<Message> commands = rec.Of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wParam), IDCANCEL);
    // An answer that leaves the dialog open is followed by ESC too.
    rec.heard.clear();
    // Checking the box does not end the dialog, so after the answer returns the host sends escape,
    // and the last command is IDCANCEL.
    EXPECT_EQ(Ask([](HWND d) { PressButton(d, kInclude); }), 0);
    EXPECT_EQ(LOWORD(rec.Of(WM_COMMAND).back().wParam), IDCANCEL);
    // A procedure that ignores ESC is closed by the host.
    rec.endOnCancel = false;
    // AskProc now ignores IDCANCEL, so the host closes the dialog itself and returns IDCANCEL (2)
    // rather than AskProc's 0.
    EXPECT_EQ(Ask(nullptr), IDCANCEL);
    EXPECT_TRUE(OpenWindows().empty());
}

TEST_F(DialogTest, AMissingTemplateRunsNothing) {
    // No template runs here, so this answer is never taken and must stay queued.
    QueueDialogAnswer([](HWND) { ADD_FAILURE() << "no dialog to answer"; });
    // An unknown template id, or a null module, returns -1 without calling the procedure.
    EXPECT_EQ(DialogBoxParamW(kModule, MAKEINTRESOURCEW(999), nullptr, AskProc, 0), -1);
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(500), nullptr, AskProc, 0), -1);
    EXPECT_TRUE(rec.heard.empty());
    EXPECT_EQ(PendingDialogAnswers(), 1);
    // Empties the queue, so no answer is left pending after the test.
    ClearDialogAnswers();
}

TEST_F(DialogTest, DisabledControlsIgnoreTheUser) {
    Ask([&](HWND d) {
        // Gives the combo one line, so ChooseLine(0) below fails only because the combo is
        // disabled, not because the index is out of range.
        SendDlgItemMessageW(d, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"a"));
        for (int id : {kInclude, kCombo, kEdit, kSpin})
            EXPECT_FALSE(EnableWindow(GetDlgItem(d, id), FALSE)) << id;
        const size_t before = rec.heard.size();
        EXPECT_FALSE(PressButton(d, kMore));
        EXPECT_FALSE(PressButton(d, kInclude));
        EXPECT_FALSE(ChooseLine(d, kCombo, 0));
        EXPECT_FALSE(TypeText(d, kEdit, L"x"));
        EXPECT_FALSE(SetSpinner(d, kSpin, 3.0f));
        // Refused actions send the procedure nothing.
        EXPECT_EQ(rec.heard.size(), before);
        EXPECT_FALSE(ControlChecked(d, kInclude));
        EXPECT_EQ(SelectedLine(d, kCombo), -1);
        // Enabled again, they answer; EnableWindow tells it was disabled.
        EXPECT_TRUE(EnableWindow(GetDlgItem(d, kMore), TRUE));
        EXPECT_TRUE(EnableWindow(GetDlgItem(d, kInclude), TRUE));
        EXPECT_TRUE(PressButton(d, kInclude));
        EXPECT_TRUE(ControlChecked(d, kInclude));
        // Kinds that take no such action, and a read-only edit.
        EXPECT_FALSE(PressButton(d, kLabel));
        EXPECT_FALSE(ChooseLine(d, kInclude, 0));
        EXPECT_FALSE(TypeText(d, kNotes, L"x"));
        EXPECT_FALSE(SetSpinner(d, kEdit, 1.0f));
        PressButton(d, IDOK);
        // OK has ended the dialog through AskProc, so further presses are refused.
        EXPECT_FALSE(PressButton(d, IDOK)) << "an ended dialog takes no more presses";
    });
    const std::vector<Message> commands = rec.Of(WM_COMMAND);
    // Exactly two commands: the check box click and OK.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(kInclude, BN_CLICKED));
}

TEST_F(DialogTest, ComboAndListMessagesAnswerErrorsOnEmptyAndOutOfRange) {
    Ask([&](HWND d) {
        // Runs the same steps on the combo and on the list, picking each kind's message numbers.
        for (int id : {kCombo, kList}) {
            const bool combo = id == kCombo;
            const UINT add = combo ? CB_ADDSTRING : LB_ADDSTRING;
            const UINT count = combo ? CB_GETCOUNT : LB_GETCOUNT;
            const UINT get = combo ? CB_GETCURSEL : LB_GETCURSEL;
            const UINT set = combo ? CB_SETCURSEL : LB_SETCURSEL;
            const UINT reset = combo ? CB_RESETCONTENT : LB_RESETCONTENT;
            const auto send = [&](UINT msg, WPARAM w = 0, LPARAM l = 0) {
                return SendDlgItemMessageW(d, id, msg, w, l);
            };
            SCOPED_TRACE(combo ? "combo" : "list");
            EXPECT_EQ(send(get), -1);
            EXPECT_EQ(send(set, 0), -1);
            EXPECT_EQ(send(add, 0, 0), -1) << "no text";
            for (const wchar_t* line : {L"Hide", L"Hold", L"Repeat"})
                send(add, 0, reinterpret_cast<LPARAM>(line));
            EXPECT_EQ(send(count), 3);
            EXPECT_EQ(send(set, 1), 1);
            EXPECT_EQ(send(get), 1);
            // Index 3 is past the last line (2): the call returns -1 and, as the standard control
            // does, clears the selection.
            EXPECT_EQ(send(set, 3), -1);
            EXPECT_EQ(send(get), -1) << "an index past the end clears the selection";
            EXPECT_EQ(send(set, static_cast<WPARAM>(-1)), -1);
            EXPECT_EQ(Lines(d, id), (std::vector<std::wstring>{L"Hide", L"Hold", L"Repeat"}));
            EXPECT_FALSE(ChooseLine(d, id, 3));
            EXPECT_FALSE(ChooseLine(d, id, -1));
            EXPECT_TRUE(ChooseLine(d, id, 2));
            EXPECT_EQ(send(get), 2);
            EXPECT_EQ(LOWORD(rec.heard.back().wParam), id);
            EXPECT_EQ(HIWORD(rec.heard.back().wParam), combo ? CBN_SELCHANGE : LBN_SELCHANGE);
            // A list message sent to a combo, or a combo message sent to a list, answers -1.
            EXPECT_EQ(send(combo ? LB_GETCOUNT : CB_GETCOUNT), -1) << "the other kind's message";
            send(reset);
            EXPECT_EQ(send(count), 0);
            EXPECT_EQ(SelectedLine(d, id), -1);
        }
        // Only index 0 exists, so item data can be set and read there, while index 1 answers
        // LB_ERR both ways.
        SendDlgItemMessageW(d, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"a.hmf"));
        EXPECT_EQ(SendDlgItemMessageW(d, kList, LB_SETITEMDATA, 0, 17), 0);
        EXPECT_EQ(SendDlgItemMessageW(d, kList, LB_SETITEMDATA, 1, 18), LB_ERR);
        EXPECT_EQ(SendDlgItemMessageW(d, kList, LB_GETITEMDATA, 0, 0), 17);
        EXPECT_EQ(SendDlgItemMessageW(d, kList, LB_GETITEMDATA, 1, 0), LB_ERR);
        EXPECT_EQ(LineData(d, kList, 0), 17);
    });
}

TEST_F(DialogTest, RadioButtonsCheckWithinTheirGroup) {
    Ask([&](HWND d) {
        // Checks the second group first, so the click below can show it leaves other groups alone.
        EXPECT_TRUE(CheckRadioButton(d, kOtherA, kOtherB, kOtherB));
        EXPECT_TRUE(CheckRadioButton(d, kFirst, kThird, kFirst));
        // Clicking kThird clears kFirst, because both belong to the group kFirst opens.
        EXPECT_TRUE(PressButton(d, kThird));
        EXPECT_EQ(IsDlgButtonChecked(d, kFirst), BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, kThird), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, kOtherB), BST_CHECKED) << "another group";
        EXPECT_EQ(rec.heard.back().wParam, MAKEWPARAM(kThird, BN_CLICKED));
        EXPECT_EQ(SendDlgItemMessageW(d, kSecond, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        // BM_SETCHECK sets kSecond's check directly, the same state ControlChecked reads.
        SendDlgItemMessageW(d, kSecond, BM_SETCHECK, BST_CHECKED, 0);
        EXPECT_TRUE(ControlChecked(d, kSecond));
        // A static has no check state: it reads unchecked and CheckDlgButton fails.
        EXPECT_EQ(IsDlgButtonChecked(d, kLabel), BST_UNCHECKED);
        EXPECT_FALSE(CheckDlgButton(d, kLabel, BST_CHECKED));
    });
}

TEST_F(DialogTest, NestedModalDialogsTakeTheNextAnswers) {
    std::vector<HWND> order;
    // Answers are taken in the order they were queued: this one goes to the outer dialog, the next
    // to the inner one opened while this answer runs.
    QueueDialogAnswer([&](HWND d) {
        order.push_back(d);
        // kMore starts disabled in its template, so it must be enabled before a press can reach
        // AskProc.
        EnableWindow(GetDlgItem(d, kMore), TRUE);
        // The press returns only after the inner dialog has taken its answer and closed, so its
        // results can be checked right away.
        EXPECT_TRUE(PressButton(d, kMore));
        EXPECT_EQ(rec.innerResult, 7);
        EXPECT_EQ(rec.boxAnswer, IDNO);
        EXPECT_EQ(OpenWindows(), std::vector<HWND>{d}) << "the inner dialog is closed";
        PressButton(d, IDOK);
    });
    QueueDialogAnswer([&](HWND inner) {
        order.push_back(inner);
        EXPECT_EQ(OpenWindows().size(), 2u);
        EXPECT_EQ(GetParent(inner), order.front());
        PressButton(inner, IDOK);
    });
    // Taken by the message box that InnerProc shows when its OK is pressed.
    host().QueueMessageBoxAnswer(IDNO);
    // The outer dialog ends through OK, so AskProc returns 1.
    EXPECT_EQ(Ask(nullptr), 1);
    EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(PendingDialogAnswers(), 0);
}

TEST_F(DialogTest, UnknownAndClosedHandlesFailSafely) {
    HWND closed = nullptr;
    // The answer leaves the dialog open, the host then closes it by escape, and `closed` is left
    // holding a handle that names no window.
    Ask([&](HWND d) { closed = d; });
    for (HWND h : {static_cast<HWND>(nullptr), closed}) {
        // Pre-filled, so the test can show that a failed GetWindowTextW still writes a terminator.
        wchar_t buffer[8] = L"keep";
        RECT r{1, 2, 3, 4};
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(GetDlgItem(h, IDOK), nullptr);
        EXPECT_EQ(GetParent(h), nullptr);
        EXPECT_FALSE(SetWindowTextW(h, L"x"));
        EXPECT_EQ(GetWindowTextW(h, buffer, 8), 0);
        EXPECT_EQ(buffer[0], L'\0');
        EXPECT_EQ(GetWindowTextLengthW(h), 0);
        EXPECT_FALSE(EnableWindow(h, TRUE));
        EXPECT_FALSE(IsWindowEnabled(h));
        EXPECT_EQ(SendMessageW(h, WM_COMMAND, 1, 0), 0);
        EXPECT_EQ(SendDlgItemMessageW(h, kCombo, CB_GETCOUNT, 0, 0), 0);
        EXPECT_FALSE(EndDialog(h, 1));
        EXPECT_FALSE(CheckRadioButton(h, 1, 2, 1));
        EXPECT_EQ(SetWindowLongPtrW(h, DWLP_USER, 5), 0);
        EXPECT_EQ(GetWindowLongPtrW(h, DWLP_USER), 0);
        EXPECT_FALSE(GetWindowRect(h, &r));
        EXPECT_FALSE(SetWindowPos(h, nullptr, 0, 0, 1, 1, 0));
        // Returns nothing to check; it is called on the bad handle along with the rest.
        CenterWindow(h, nullptr);
        EXPECT_EQ(GetISpinner(h), nullptr);
        EXPECT_FALSE(PressButton(h, IDOK));
        EXPECT_FALSE(PressEscape(h));
        EXPECT_FALSE(SelectFile(h, L"a.hmf"));
        EXPECT_FALSE(ChooseFile(h, L"a.hmf"));
        EXPECT_FALSE(MoveWindowTo(h, r));
        EXPECT_EQ(DialogPicture(h), "");
        EXPECT_EQ(ControlText(h, kLabel), L"");
    }
    // A null buffer with size 0 returns 0.
    EXPECT_EQ(GetWindowTextW(nullptr, nullptr, 0), 0);
}

TEST_F(DialogTest, SpinnersClampRoundAndShowTheirValueInTheLinkedEdit) {
    Ask([&](HWND d) {
        // An edit has no spinner interface.
        EXPECT_EQ(GetISpinner(GetDlgItem(d, kEdit)), nullptr);
        ISpinnerControl* spin = GetISpinner(GetDlgItem(d, kSpin));
        ASSERT_NE(spin, nullptr);
        spin->LinkToEdit(GetDlgItem(d, kEdit), EDITTYPE_INT);
        // With limits 0 to 10, setting 12 clamps to 10, and the linked edit shows "10".
        spin->SetLimits(0, 10, FALSE);
        spin->SetValue(12, FALSE);
        EXPECT_EQ(spin->GetIVal(), 10);
        EXPECT_EQ(ControlText(d, kEdit), L"10");
        // The integer value rounds: 2.6 reads back as 3, not 2.
        spin->SetValue(2.6f, FALSE);
        EXPECT_EQ(spin->GetIVal(), 3);
        EXPECT_EQ(SpinnerMax(d, kSpin), 10.0f);
        // Values set with notify FALSE send nothing; with TRUE they send one CC_SPINNER_CHANGE.
        EXPECT_TRUE(rec.Of(CC_SPINNER_CHANGE).empty()) << "no notification asked";
        spin->SetValue(4, TRUE);
        ASSERT_EQ(rec.Of(CC_SPINNER_CHANGE).size(), 1u);

        // The user: the value, then the change and button-up messages.
        rec.heard.clear();
        // The user's -5 clamps to the lower limit 0, then the procedure hears the change followed
        // by the button-up.
        EXPECT_TRUE(SetSpinner(d, kSpin, -5.0f));
        EXPECT_EQ(SpinnerValue(d, kSpin), 0.0f);
        ASSERT_EQ(rec.heard.size(), 2u);
        EXPECT_EQ(rec.heard[0].msg, CC_SPINNER_CHANGE);
        EXPECT_EQ(LOWORD(rec.heard[0].wParam), kSpin);
        EXPECT_EQ(rec.heard[1].msg, CC_SPINNER_BUTTONUP);
        // Typing into the linked edit sets the spinner; text that is no number changes nothing.
        EXPECT_TRUE(TypeText(d, kEdit, L"7"));
        EXPECT_EQ(spin->GetIVal(), 7);
        // "seven" parses as no number, so typing it is refused and the edit keeps "7".
        EXPECT_FALSE(TypeText(d, kEdit, L"seven"));
        EXPECT_EQ(ControlText(d, kEdit), L"7");
        // Relinked as a float, the edit shows 2.5 as it is instead of rounding it.
        spin->LinkToEdit(GetDlgItem(d, kEdit), EDITTYPE_FLOAT);
        spin->SetValue(2.5f, FALSE);
        EXPECT_EQ(ControlText(d, kEdit), L"2.5");
        // Gives back the interface taken through GetISpinner.
        ReleaseISpinner(spin);
    });
}

// ---- Rollouts --------------------------------------------------------------------------------

namespace {

// kMapMain uses template 600; kMapBare names 601, which is never registered, so its map gets no
// window.
enum : short { kMapMain = 0, kMapBare = 1 };
enum : short { pCount = 0, pScale = 1, pOn = 2, pMode = 3, pName = 4 };
enum : int { kCountEdit = 4001, kCountSpin = 4002, kScaleEdit = 4003, kScaleSpin = 4004 };
// Ids of the controls in template 600, each bound to one parameter by MakeDesc.
enum : int { kOn = 4005, kModeA = 4006, kModeB = 4007, kModeC = 4008, kNameText = 4009 };

// Each spinner sits to the right of its edit; the radio group A to C holds the mode, and
// RecordingProc writes kNameText when it is initialised.
constexpr ControlTemplate kRolloutControls[] = {
    {kCountEdit, ControlKind::Edit, L"", 40, 4, 30, 12},
    {kCountSpin, ControlKind::Spinner, L"", 71, 4, 7, 12},
    {kScaleEdit, ControlKind::Edit, L"", 40, 20, 30, 12},
    {kScaleSpin, ControlKind::Spinner, L"", 71, 20, 7, 12},
    {kOn, ControlKind::CheckBox, L"On", 4, 36, 50, 10},
    {kModeA, ControlKind::RadioButton, L"A", 4, 50, 30, 10, WS_GROUP},
    {kModeB, ControlKind::RadioButton, L"B", 40, 50, 30, 10},
    {kModeC, ControlKind::RadioButton, L"C", 76, 50, 30, 10},
    {kNameText, ControlKind::Static, L"", 4, 64, 100, 10},
};
// The empty caption is not what the rollout shows; its caption comes from the map's title "Main".
constexpr DialogTemplate kRolloutTemplates[] = {
    {600, L"", 108, 80, kRolloutControls, std::size(kRolloutControls)},
};

// A parameter with a declared default, placed on the main map; callers add range and control.
ParamDef Def(ParamID id, const wchar_t* name, ParamType2 type, double def) {
    ParamDef d;
    d.id = id;
    d.internalName = name;
    d.type = type;
    d.defaultDeclared = true;
    d.defaultValue = def;
    d.mapId = kMapMain;
    return d;
}

// count: int 1..50 on a spinner; scale: animatable float 0..10; on: a check box; mode: an index
// into its three radio buttons, so the default 1 checks kModeB; name: a string bound to no
// control.
ParamBlockDesc2 MakeDesc() {
    ParamDef count = Def(pCount, L"count", TYPE_INT, 5);
    count.range = ParamRange{1, 50};
    count.control = TYPE_SPINNER;
    count.editType = EDITTYPE_INT;
    count.controlIds = {kCountEdit, kCountSpin};
    ParamDef scale = Def(pScale, L"scale", TYPE_FLOAT, 1.5);
    scale.flags = P_ANIMATABLE;
    scale.range = ParamRange{0.0, 10.0};
    scale.control = TYPE_SPINNER;
    scale.editType = EDITTYPE_FLOAT;
    scale.controlIds = {kScaleEdit, kScaleSpin};
    ParamDef on = Def(pOn, L"on", TYPE_BOOL, 1);
    on.control = TYPE_SINGLECHECKBOX;
    on.controlIds = {kOn};
    ParamDef mode = Def(pMode, L"mode", TYPE_INT, 1);
    mode.control = TYPE_RADIO;
    mode.controlIds = {kModeA, kModeB, kModeC};
    ParamDef name = Def(pName, L"name", TYPE_STRING, 0);
    return ParamBlockDesc2(L"TestParams", 0, 0,
                           {{kMapMain, 600, 0, L"Main", false}, {kMapBare, 601, 0, L"Bare", false}},
                           {count, scale, on, mode, name});
}

// One call to RecordingProc; countThen is read during the call, which lets tests show the block
// was written before the procedure heard the change.
struct Heard {
    TimeValue t;
    UINT msg;
    WPARAM wParam;
    int countThen;  // the count parameter as the procedure saw it
};

class RecordingProc : public ParamMap2UserDlgProc {
public:
    RecordingProc(std::vector<Heard>& heard, int& deleted) : heard_(heard), deleted_(deleted) {}
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM) override {
        // On every call the window passed must be the map's own.
        EXPECT_EQ(hWnd, map->GetHWnd());
        heard_.push_back({t, msg, wParam, map->GetParamBlock()->GetInt(pCount)});
        if (msg == WM_INITDIALOG)
            SetDlgItemTextW(hWnd, kNameText, L"ready");
        return FALSE;
    }
    void DeleteThis() override {
        // Counts before deleting, so tests can tell when the map disposed of a procedure: on
        // replacement and on close.
        ++deleted_;
        delete this;
    }

private:
    // References into the fixture, so a procedure must not outlive its RolloutTest.
    std::vector<Heard>& heard_;
    int& deleted_;
};

class RolloutTest : public qs_test::HostTest {
protected:
    // Templates are registered before the object is made, and cd gets the descriptor before the
    // BlockObject is built from cd.
    void SetUp() override {
        HostTest::SetUp();
        templates.emplace(kModule, kRolloutTemplates, std::size(kRolloutTemplates));
        cd.AddParamBlockDesc(&desc);
        object = std::make_unique<qs_test::BlockObject>(cd);
    }
    void TearDown() override {
        // Ends editing first, which closes any rollout window while the templates are still
        // registered.
        object->EndEditParams(GetCOREInterface(), 0, nullptr);
        object.reset();
        templates.reset();
    }
    // Begins editing, takes the main map and attaches a recording procedure; by the time Open
    // returns it has already heard WM_INITDIALOG.
    IParamMap2* Open() {
        object->BeginEditParams(GetCOREInterface(), 0, nullptr);
        IParamMap2* map = cd.GetParamMap(&desc, kMapMain);
        map->SetUserDlgProc(new RecordingProc(heard, deleted));
        return map;
    }
    IParamBlock2* Block() { return object->block; }

    std::optional<qs_test::ModuleTemplates> templates;
    // Declared before cd, so the descriptor whose address cd holds is built first and destroyed
    // last.
    ParamBlockDesc2 desc = MakeDesc();
    qs_test::ScaffoldClassDesc cd{kModule, Class_ID(1, 2)};
    std::unique_ptr<qs_test::BlockObject> object;
    std::vector<Heard> heard;
    int deleted = 0;
};

}  // namespace

TEST_F(RolloutTest, OpensAWindowPerTemplateAndInitialisesTheProcedureAttached) {
    // The time set here is the t the procedure receives with WM_INITDIALOG.
    host().SetTime(320);
    IParamMap2* map = Open();
    const HWND hwnd = map->GetHWnd();
    ASSERT_TRUE(IsWindow(hwnd));
    // kMapBare's template 601 is not registered, so its map has no window.
    EXPECT_EQ(cd.GetParamMap(&desc, kMapBare)->GetHWnd(), nullptr) << "no template, no window";
    EXPECT_EQ(OpenWindows(), std::vector<HWND>{hwnd});
    EXPECT_EQ(CaptionOf(hwnd), L"Main");
    EXPECT_EQ(TemplateOf(hwnd), 600);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].msg, WM_INITDIALOG);
    EXPECT_EQ(heard[0].t, 320);
    EXPECT_EQ(ControlText(hwnd, kNameText), L"ready");

    // Bound controls show the parameters, spinners within the parameters' ranges.
    EXPECT_EQ(ControlText(hwnd, kCountEdit), L"5");
    // The spinner's limits are taken from count's range, 1 and 50.
    EXPECT_EQ(SpinnerMin(hwnd, kCountSpin), 1.0f);
    EXPECT_EQ(SpinnerMax(hwnd, kCountSpin), 50.0f);
    EXPECT_EQ(ControlText(hwnd, kScaleEdit), L"1.5");
    EXPECT_TRUE(ControlChecked(hwnd, kOn));
    EXPECT_TRUE(ControlChecked(hwnd, kModeB));
    EXPECT_FALSE(ControlChecked(hwnd, kModeA));

    // A second procedure replaces the first, which is deleted, and is initialised too.
    map->SetUserDlgProc(new RecordingProc(heard, deleted));
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(heard.back().msg, WM_INITDIALOG);

    // Ending the edit sends the current procedure WM_DESTROY and deletes it, so deleted becomes 2.
    object->EndEditParams(GetCOREInterface(), 0, nullptr);
    EXPECT_EQ(heard.back().msg, WM_DESTROY);
    EXPECT_EQ(deleted, 2);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(OpenWindows().empty());
}

TEST_F(RolloutTest, ParametersChangedByScriptShowInTheirControls) {
    const HWND hwnd = Open()->GetHWnd();
    // Values written straight into the block; the bound controls follow without the user.
    Block()->SetValue(pCount, 0, 12);
    Block()->SetValue(pScale, 0, 2.25f);
    Block()->SetValue(pOn, 0, 0);
    // Mode 2 is the third button, so kModeC becomes checked and kModeB cleared.
    Block()->SetValue(pMode, 0, 2);
    EXPECT_EQ(ControlText(hwnd, kCountEdit), L"12");
    EXPECT_EQ(SpinnerValue(hwnd, kCountSpin), 12.0f);
    EXPECT_EQ(ControlText(hwnd, kScaleEdit), L"2.25");
    EXPECT_FALSE(ControlChecked(hwnd, kOn));
    EXPECT_TRUE(ControlChecked(hwnd, kModeC));
    EXPECT_FALSE(ControlChecked(hwnd, kModeB));
    EXPECT_TRUE(heard.size() == 1u) << "showing a value sends the procedure nothing";
}

TEST_F(RolloutTest, TheUsersChangeWritesTheParameterBeforeTheProcedureHearsIt) {
    const HWND hwnd = Open()->GetHWnd();
    host().SetTime(480);
    // 70 is over count's range, so both the spinner and the parameter become 50.
    EXPECT_TRUE(SetSpinner(hwnd, kCountSpin, 70.0f));
    EXPECT_EQ(Block()->GetInt(pCount), 50) << "limited to the range";
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[1].msg, CC_SPINNER_CHANGE);
    // heard[0] is the initialisation; the change comes next, already seeing 50 and carrying the
    // time set after Open, 480.
    EXPECT_EQ(heard[1].countThen, 50);
    EXPECT_EQ(heard[1].t, 480);

    EXPECT_TRUE(TypeText(hwnd, kScaleEdit, L"3.5"));
    // Scale is animatable, so it is read at the time the value was typed in, 480.
    EXPECT_FLOAT_EQ(Block()->GetFloat(pScale, 480), 3.5f);

    EXPECT_TRUE(PressButton(hwnd, kOn));
    // Pressing the check box turns on's default 1 into 0.
    EXPECT_EQ(Block()->GetInt(pOn), 0);
    EXPECT_TRUE(PressButton(hwnd, kModeA));
    // Pressing kModeA writes mode 0 first, and only then does the procedure hear WM_COMMAND.
    EXPECT_EQ(Block()->GetInt(pMode), 0);
    EXPECT_EQ(heard.back().msg, WM_COMMAND);
    EXPECT_EQ(heard.back().wParam, MAKEWPARAM(kModeA, BN_CLICKED));

    // The descriptor's request to show everything again brings back a value set behind the map.
    SetDlgItemTextW(hwnd, kCountEdit, L"stale");
    desc.InvalidateUI();
    EXPECT_EQ(ControlText(hwnd, kCountEdit), L"50");
}

TEST_F(RolloutTest, UnregisteringTheModuleClosesItsWindows) {
    IParamMap2* map = Open();
    const HWND hwnd = map->GetHWnd();
    // Unregistering kModule's templates closes the open rollout, whose procedure hears WM_DESTROY.
    UnregisterDialogResources(kModule);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(heard.back().msg, WM_DESTROY);
    const size_t before = heard.size();
    // The window is already closed, so ending the edit adds nothing to heard.
    object->EndEditParams(GetCOREInterface(), 0, nullptr);
    EXPECT_EQ(heard.size(), before) << "a closed window hears nothing more";
    // Reopening without templates makes no windows.
    object->BeginEditParams(GetCOREInterface(), 0, nullptr);
    EXPECT_EQ(cd.GetParamMap(&desc, kMapMain)->GetHWnd(), nullptr);
}

// ---- The open-file dialog --------------------------------------------------------------------

namespace {

enum : int { kSummaryPath = 5001, kSummaryNote = 5002 };
// The -1 label needs no id; the hook writes the selected path into kSummaryPath.
constexpr ControlTemplate kPanelControls[] = {
    {-1, ControlKind::Static, L"Selected:", 4, 4, 40, 10},
    {kSummaryPath, ControlKind::Static, L"", 46, 4, 300, 10},
    {kSummaryNote, ControlKind::Edit, L"", 4, 18, 300, 30, ES_MULTILINE | ES_READONLY},
};
// The panel template; OPENFILENAMEW's lpTemplateName names it as 700.
constexpr DialogTemplate kPanelTemplates[] = {
    {700, L"", 380, 60, kPanelControls, std::size(kPanelControls)},
};

// What the hook heard and did. The dialog goes where `place` says, or is centred on its owner.
struct HookRecord {
    // WM_NOTIFY is stored as its notification code, so plain messages and CDN_ codes share one
    // ordered list.
    std::vector<UINT> heard;  // messages, WM_NOTIFY as its code
    // The WM_INITDIALOG lParam: the address of the OPENFILENAMEW passed in.
    LPARAM initParam = 0;
    bool place = false;
    RECT placeAt{};
    // The dialog's rectangle as the hook hears WM_DESTROY.
    RECT atDestroy{};
    HWND notifiedFrom = nullptr;
};

// Gets its record from the OPENFILENAMEW's lCustData on WM_INITDIALOG and keeps it in a function
// static until WM_DESTROY, so messages outside that span are ignored; the hook's window is the
// panel, and the dialog is its parent.
UINT_PTR TestHook(HWND panel, UINT msg, WPARAM, LPARAM lParam) {
    static HookRecord* rec = nullptr;
    const HWND dialog = GetParent(panel);
    if (msg == WM_INITDIALOG) {
        auto* ofn = reinterpret_cast<OPENFILENAMEW*>(lParam);
        rec = reinterpret_cast<HookRecord*>(ofn->lCustData);
        rec->initParam = lParam;
        // With SWP_NOSIZE only left and top are used, which moves the dialog without resizing it;
        // otherwise it is centred on its owner.
        if (rec->place)
            SetWindowPos(dialog, nullptr, rec->placeAt.left, rec->placeAt.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER);
        else
            CenterWindow(dialog, GetParent(dialog));
    }
    if (!rec)
        return 0;
    if (msg == WM_NOTIFY) {
        const auto* note = reinterpret_cast<const OFNOTIFYW*>(lParam);
        rec->heard.push_back(note->hdr.code);
        rec->notifiedFrom = note->hdr.hwndFrom;
        if (note->hdr.code == CDN_SELCHANGE) {
            wchar_t path[512];
            // A positive result is the length the path needs including its terminator; with
            // nothing selected the dialog answers below zero and the panel is left as it was.
            if (SendMessageW(dialog, CDM_GETFILEPATH, 512, reinterpret_cast<LPARAM>(path)) > 0)
                SetDlgItemTextW(panel, kSummaryPath, path);
        }
    } else {
        rec->heard.push_back(msg);
    }
    if (msg == WM_DESTROY) {
        // Records the dialog's last place, then drops the record so a later dialog starts again
        // from its own lCustData.
        GetWindowRect(dialog, &rec->atDestroy);
        rec = nullptr;
    }
    return 0;
}

class OpenFileTest : public qs_test::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        templates.emplace(kModule, kPanelTemplates, std::size(kPanelTemplates));
        // Writes a one-byte mesh.hmf, so OFN_FILEMUSTEXIST accepts it.
        existing = qs_test::ScratchPath(L"mesh.hmf");
        std::ofstream(qs_test::FsPath(existing)) << "x";
        // An empty buffer means no initial file.
        buffer[0] = L'\0';
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = host().MainWindow();
        ofn.hInstance = kModule;
        // Pairs of description and pattern, each ended by a null; the host reports them with '|'
        // separators.
        ofn.lpstrFilter = L"Mesh Files (*.hmf)\0*.hmf\0";
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = 512;
        ofn.lpstrFileTitle = title;
        ofn.nMaxFileTitle = 64;
        ofn.lpstrInitialDir = L"C:\\shots";
        // Explorer style, the file must exist, and both the hook and the panel template are
        // enabled.
        ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
        ofn.lpstrDefExt = L"hmf";
        // Lets TestHook reach this fixture's record.
        ofn.lCustData = reinterpret_cast<LPARAM>(&hook);
        ofn.lpfnHook = TestHook;
        ofn.lpTemplateName = MAKEINTRESOURCEW(700);
    }
    void TearDown() override { templates.reset(); }
    // Like Ask: an empty answer is not queued, and the dialog is then cancelled.
    BOOL Open(DialogAnswer answer) {
        if (answer)
            QueueDialogAnswer(std::move(answer));
        return GetOpenFileNameW(&ofn);
    }
    std::optional<qs_test::ModuleTemplates> templates;
    std::wstring existing;
    wchar_t buffer[512];
    wchar_t title[64] = L"";
    OPENFILENAMEW ofn{};
    HookRecord hook;
};

}  // namespace

TEST_F(OpenFileTest, TheHookPlacesTheDialogFollowsTheSelectionAndHearsOk) {
    hook.place = true;
    hook.placeAt = {100, 50, 0, 0};
    // Cuts the 4 characters ".hmf"; choosing this name succeeds because the default extension
    // "hmf" is added back.
    const std::wstring noExtension = existing.substr(0, existing.size() - 4);
    const BOOL chosen = Open([&](HWND d) {
        const OpenFileRequest& r = LastOpenFileRequest();
        EXPECT_EQ(r.filter, L"Mesh Files (*.hmf)|*.hmf|");
        EXPECT_EQ(r.defaultExtension, L"hmf");
        EXPECT_EQ(r.initialFolder, L"C:\\shots");
        EXPECT_EQ(r.templateId, 700);
        EXPECT_EQ(r.owner, host().MainWindow());
        // The dialog opens where the hook placed it, 600 wide; the panel's 60 adds to its height.
        EXPECT_EQ(r.rect.left, 100);
        EXPECT_EQ(r.rect.top, 50);
        EXPECT_EQ(r.rect.right - r.rect.left, 600);
        EXPECT_GT(r.rect.bottom - r.rect.top, 420) << "the panel adds its height";
        const HWND panel = OpenDialogPanel(d);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(GetParent(panel), d);
        EXPECT_EQ(TemplateOf(panel), 700);
        EXPECT_EQ(FindWindowOfTemplate(700), panel);

        // Selecting raises CDN_SELCHANGE, whose hook writes the path into the panel.
        EXPECT_TRUE(SelectFile(d, existing));
        EXPECT_EQ(ControlText(panel, kSummaryPath), existing);
        EXPECT_TRUE(MoveWindowTo(d, {300, 200, 900, 700}));
        RECT moved{};
        GetWindowRect(panel, &moved);
        // The dialog moved to x 300, and the panel went with it.
        EXPECT_EQ(moved.left, 300) << "the panel moves with its dialog";
        EXPECT_TRUE(ChooseFile(d, noExtension));
    });
    EXPECT_EQ(chosen, TRUE);
    EXPECT_EQ(std::wstring(buffer), existing);
    EXPECT_EQ(std::wstring(title), L"mesh.hmf");
    // existing ends in "mesh.hmf", 8 characters, so a path of size 20 gives the name at 12 and the
    // extension, after the dot, at 17.
    EXPECT_EQ(ofn.nFileOffset, existing.size() - 8);
    EXPECT_EQ(ofn.nFileExtension, existing.size() - 3);
    EXPECT_EQ(hook.initParam, reinterpret_cast<LPARAM>(&ofn));
    EXPECT_EQ(hook.heard, (std::vector<UINT>{WM_INITDIALOG, CDN_INITDONE, CDN_SELCHANGE, CDN_FILEOK,
                                             WM_DESTROY}));
    EXPECT_EQ(hook.atDestroy.left, 300);
    EXPECT_EQ(hook.atDestroy.top, 200);
    EXPECT_TRUE(OpenWindows().empty());
}

TEST_F(OpenFileTest, AMissingFileIsRefusedAndTheDialogStaysOpenUntilCancelled) {
    // Shows up in the request as initialFile; a cancelled dialog leaves it in the buffer.
    wcscpy(buffer, L"old.hmf");
    const BOOL chosen = Open([&](HWND d) {
        EXPECT_EQ(LastOpenFileRequest().initialFile, L"old.hmf");
        // With OFN_FILEMUSTEXIST a missing file is refused, and so is a folder; the dialog stays
        // open.
        EXPECT_FALSE(ChooseFile(d, qs_test::ScratchPath(L"gone.hmf")));
        EXPECT_FALSE(ChooseFile(d, qs_test::ScratchDir()));
        EXPECT_TRUE(IsWindow(d));
        wchar_t path[4] = L"abc";
        // Nothing selected yet, so the answer is negative.
        EXPECT_LT(SendMessageW(d, CDM_GETFILEPATH, 4, reinterpret_cast<LPARAM>(path)), 0)
            << "nothing selected";
        SelectFile(d, existing);
        // A buffer of 4 is too small: the call returns the length plus terminator and copies the
        // first 3 characters.
        EXPECT_EQ(SendMessageW(d, CDM_GETFILEPATH, 4, reinterpret_cast<LPARAM>(path)),
                  static_cast<LRESULT>(existing.size() + 1))
            << "a buffer too small learns the size it needs";
        EXPECT_EQ(std::wstring(path), existing.substr(0, 3));
        // Escape cancels: GetOpenFileNameW returns FALSE and the hook never hears CDN_FILEOK.
        EXPECT_TRUE(PressEscape(d));
    });
    EXPECT_EQ(chosen, FALSE);
    EXPECT_EQ(std::wstring(buffer), L"old.hmf");
    EXPECT_EQ(hook.heard,
              (std::vector<UINT>{WM_INITDIALOG, CDN_INITDONE, CDN_SELCHANGE, WM_DESTROY}));
}

TEST_F(OpenFileTest, APathLongerThanTheBufferFailsAndLeavesTheBufferAlone) {
    // Exactly the path's length leaves no room for the terminator.
    ofn.nMaxFile = static_cast<DWORD>(existing.size());  // one short for the terminator
    wcscpy(buffer, L"keep");
    // The dialog accepts the choice, yet GetOpenFileNameW returns FALSE and leaves "keep" in the
    // buffer.
    EXPECT_EQ(Open([&](HWND d) { EXPECT_TRUE(ChooseFile(d, existing)); }), FALSE);
    EXPECT_EQ(std::wstring(buffer), L"keep");
    EXPECT_EQ(hook.heard, (std::vector<UINT>{WM_INITDIALOG, CDN_INITDONE, WM_DESTROY}));
}

TEST_F(OpenFileTest, WithoutAnAnswerTheDialogIsCancelledAndTheHookCentresIt) {
    EXPECT_EQ(Open(nullptr), FALSE);
    const RECT r = LastOpenFileRequest().rect;
    RECT screen{};
    GetWindowRect(host().MainWindow(), &screen);
    // With place false the hook centred the dialog on the main window, so both rectangles have the
    // same left plus right.
    EXPECT_EQ(r.left + r.right, screen.left + screen.right);
    EXPECT_EQ(hook.heard.back(), static_cast<UINT>(WM_DESTROY));
    // A request the dialog cannot serve opens nothing.
    const size_t heard = hook.heard.size();
    // A zero structure size, a request without OFN_EXPLORER, a null file buffer and a null request
    // are each refused; the second makes no panel, so the hook hears nothing.
    ofn.lStructSize = 0;
    EXPECT_EQ(GetOpenFileNameW(&ofn), FALSE);
    ofn.lStructSize = sizeof ofn;
    ofn.Flags &= ~OFN_EXPLORER;
    EXPECT_EQ(GetOpenFileNameW(&ofn), FALSE);
    EXPECT_EQ(hook.heard.size(), heard) << "no panel was made";
    ofn.Flags |= OFN_EXPLORER;
    ofn.lpstrFile = nullptr;
    EXPECT_EQ(GetOpenFileNameW(&ofn), FALSE);
    EXPECT_EQ(GetOpenFileNameW(nullptr), FALSE);
}

TEST_F(OpenFileTest, AFileNeedNotExistWithoutTheFlagAndAHookAloneGetsAnEmptyPanel) {
    // No OFN_FILEMUSTEXIST and no OFN_ENABLETEMPLATE: a missing file is accepted, and the hook
    // still gets a panel, with template id 0.
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK;
    const std::wstring fresh = qs_test::ScratchPath(L"new.hmf");
    EXPECT_EQ(Open([&](HWND d) {
                  EXPECT_NE(OpenDialogPanel(d), nullptr);
                  EXPECT_EQ(LastOpenFileRequest().templateId, 0);
                  EXPECT_TRUE(ChooseFile(d, fresh));
              }),
              TRUE);
    EXPECT_EQ(std::wstring(buffer), fresh);
}

// ---- Pictures --------------------------------------------------------------------------------

namespace {

// The first <g> whose data-id is the control id in decimal, or nullptr when none has it.
const qs_test::XmlElement* ControlGroup(const qs_test::XmlElement& root, int id) {
    for (const qs_test::XmlElement* g : root.FindAll("g"))
        if (g->attributes.count("data-id") && g->attributes.at("data-id") == std::to_string(id))
            return g;
    return nullptr;
}

// x and the y attribute, read as the text's baseline, of one text element.
struct PictureText {
    int x, baseline;
    std::string text;
};

std::vector<PictureText> TextsOf(const qs_test::XmlElement& e) {
    std::vector<PictureText> texts;
    for (const qs_test::XmlElement* t : e.FindAll("text"))
        texts.push_back(
            {std::stoi(t->attributes.at("x")), std::stoi(t->attributes.at("y")), t->text});
    return texts;
}

// A control's rectangle in the picture of its dialog.
RECT PictureBox(HWND dialog, int id) {
    RECT d{}, c{};
    GetWindowRect(dialog, &d);
    GetWindowRect(GetDlgItem(dialog, id), &c);
    return {c.left - d.left, c.top - d.top, c.right - d.left, c.bottom - d.top};
}

// Each text element's text followed by a newline, so a list of "one" and "two" gives "one\ntwo\n".
std::string AllText(const qs_test::XmlElement& e) {
    std::string text;
    for (const qs_test::XmlElement* t : e.FindAll("text"))
        text += t->text + "\n";
    return text;
}

}  // namespace

TEST_F(DialogTest, APictureShowsWhatTheUserSeesWithEveryTextEscaped) {
    // With recording on, each dialog run leaves a ShownDialog with its pictures as opened and as
    // closed.
    RecordDialogPictures(true);
    Ask([&](HWND d) {
        // Markup in the caption must come back from the parser as literal text, which only happens
        // if the picture escaped it.
        SetWindowTextW(d, L"Ask <b>&amp;</b>");
        for (const wchar_t* line : {L"Hide", L"Hold & \"Go\""})
            SendDlgItemMessageW(d, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        SendDlgItemMessageW(d, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
        SendDlgItemMessageW(d, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"two"));
        SetDlgItemTextW(d, kNotes, L"line one\n<script>alert(1)</script>");
        CheckRadioButton(d, kFirst, kThird, kSecond);
        PressButton(d, kInclude);
        ChooseLine(d, kCombo, 1);
        ChooseLine(d, kList, 1);
        std::string error;
        const auto root = qs_test::ParseXml(DialogPicture(d), error);
        ASSERT_TRUE(root) << error;
        // The script written into kNotes must stay text, so no script element may appear.
        EXPECT_TRUE(root->FindAll("script").empty());
        ASSERT_EQ(root->FindAll("title").size(), 1u);
        EXPECT_EQ(root->FindAll("title")[0]->text, "Ask <b>&amp;</b>");
        EXPECT_NE(AllText(*root).find("Pick <one> & go:"), std::string::npos);
        // A multi-line edit shows each line; a combo its selected line; a list every line,
        // the selected one highlighted.
        EXPECT_EQ(AllText(*ControlGroup(*root, kNotes)), "line one\n<script>alert(1)</script>\n");
        EXPECT_EQ(AllText(*ControlGroup(*root, kCombo)), "Hold & \"Go\"\n");
        EXPECT_EQ(AllText(*ControlGroup(*root, kList)), "one\ntwo\n");
        // Two rectangles: the field, and the selected line's highlight, which alone has a class.
        EXPECT_EQ(ControlGroup(*root, kList)->FindAll("rect").size(), 2u);
        for (const qs_test::XmlElement* r : ControlGroup(*root, kList)->FindAll("rect")) {
            if (!r->attributes.count("class"))
                continue;  // the field
            // The highlight holds its line from the capitals' tops to the descenders.
            const int top = std::stoi(r->attributes.at("y"));
            const int bottom = top + std::stoi(r->attributes.at("height"));
            // Line [1] is "two", the line chosen above.
            const int baseline = TextsOf(*ControlGroup(*root, kList))[1].baseline;
            EXPECT_GE(baseline - 9, top);
            EXPECT_LE(baseline + 3, bottom);
        }
        // A checked radio draws two circles, ring and dot; an unchecked one draws only the ring.
        EXPECT_EQ(ControlGroup(*root, kSecond)->FindAll("circle").size(), 2u) << "checked";
        EXPECT_EQ(ControlGroup(*root, kFirst)->FindAll("circle").size(), 1u);
        EXPECT_EQ(ControlGroup(*root, kInclude)->FindAll("polyline").size(), 1u);
        EXPECT_EQ(ControlGroup(*root, kMore)->attributes.count("data-disabled"), 1u);
        EXPECT_EQ(ControlGroup(*root, IDOK)->attributes.count("data-disabled"), 0u);
        PressButton(d, IDOK);
    });
    // The second run has no answer and ends by escape; it is still recorded, making two.
    Ask(nullptr);  // ended in the answer-less way: still shown
    const std::vector<ShownDialog> shown = TakeShownDialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].templateId, 500);
    EXPECT_EQ(shown[0].caption, L"Ask");
    // pictureOpened was taken when the dialog was handed to the answer, before the combo got its
    // lines.
    EXPECT_EQ(shown[0].pictureOpened.find("Hold"), std::string::npos) << "as it was handed over";
    EXPECT_NE(shown[0].pictureClosed.find("Hold"), std::string::npos) << "as it closed";
    // Taking the pictures empties the record.
    EXPECT_TRUE(TakeShownDialogs().empty());
    // With recording off, a further run records nothing.
    RecordDialogPictures(false);
    Ask(nullptr);
    EXPECT_TRUE(TakeShownDialogs().empty());
}

// A static breaks its text at spaces to its box's width, a line under the other, and leaves
// out the lines its box has no room for; the rich edit breaks a word wider than itself.
TEST_F(DialogTest, LongTextsBreakIntoLinesWithinTheirBoxes) {
    const std::string words =
        "Frames read from the cache on demand are kept until the cache is flushed or the scene "
        "is closed";
    // 120 characters with no space, so the rich edit must break inside the word.
    const std::wstring word(120, L'w');
    QueueDialogAnswer([&](HWND d) {
        SetDlgItemTextW(d, kLabel, std::wstring(words.begin(), words.end()).c_str());
        SetDlgItemTextW(d, kNotes, word.c_str());
        std::string error;
        const auto root = qs_test::ParseXml(DialogPicture(d), error);
        ASSERT_TRUE(root) << error;

        // Box and lines in the picture's own coordinates, so they can be compared directly.
        const RECT box = PictureBox(d, kLabel);
        const std::vector<PictureText> lines = TextsOf(*ControlGroup(*root, kLabel));
        ASSERT_EQ(lines.size(), 3u) << "three lines of 13 pixels in a box 39 high";
        std::string shown;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].x, box.left);
            EXPECT_EQ(lines[i].baseline, lines[0].baseline + 13 * static_cast<int>(i));
            EXPECT_LE(lines[i].baseline + 3, box.bottom) << "the descent inside the box";
            const std::wstring wide(lines[i].text.begin(), lines[i].text.end());
            EXPECT_LE(headless::picture_text::TextWidth(wide), box.right - box.left)
                << lines[i].text;
            shown += (i ? " " : "") + lines[i].text;
        }
        // words must start with the shown lines joined by spaces and then a space, so whole words
        // were shown in order and at least one more was left out.
        EXPECT_EQ(words.rfind(shown + " ", 0), 0u) << "whole words, in order, the rest left out";

        const RECT edit = PictureBox(d, kNotes);
        const std::vector<PictureText> pieces = TextsOf(*ControlGroup(*root, kNotes));
        // Each piece is only w's and, at 9 pixels per w, no wider than the edit.
        EXPECT_EQ(pieces.size(), 4u) << "as many lines as the edit holds";
        for (const PictureText& p : pieces) {
            EXPECT_EQ(p.text, std::string(p.text.size(), 'w'));
            EXPECT_LE(p.text.size() * 9, static_cast<size_t>(edit.right - edit.left));
        }
        PressEscape(d);
    });
    // Template 502 with AskProc; the escape above ends it with 0.
    DialogBoxParamW(kModule, MAKEINTRESOURCEW(502), host().MainWindow(), AskProc, 0);
}

// A tab moves the text after it to the next stop, every 48 pixels from the text's start.
TEST_F(DialogTest, TabsAdvanceToTheNextTabStop) {
    QueueDialogAnswer([&](HWND d) {
        // Four lines, each with one or two tabs.
        SetDlgItemTextW(d, kNotes, L"a\tb\n\tc\na\t\td\nabcdefghij\te");
        std::string error;
        const auto root = qs_test::ParseXml(DialogPicture(d), error);
        ASSERT_TRUE(root) << error;
        // The edit's 3-pixel margin, from which the tab stops are measured.
        const int start = PictureBox(d, kNotes).left + 3;  // inside the edit's margin
        std::vector<std::pair<std::string, int>> runs;
        for (const PictureText& t : TextsOf(*ControlGroup(*root, kNotes)))
            runs.emplace_back(t.text, t.x - start);
        const std::vector<std::pair<std::string, int>> expected = {
            {"a", 0}, {"b", 48}, {"c", 48}, {"a", 0}, {"d", 96}, {"abcdefghij", 0}, {"e", 96}};
        EXPECT_EQ(runs, expected);
        PressEscape(d);
    });
    DialogBoxParamW(kModule, MAKEINTRESOURCEW(502), host().MainWindow(), AskProc, 0);
}

TEST_F(OpenFileTest, ThePictureOfTheOpenDialogHoldsItsPanel) {
    RecordDialogPictures(true);
    Open([&](HWND d) {
        SelectFile(d, existing);
        // The answer ends without closing the dialog, so it is closed by escape and pictureClosed
        // shows this note.
        SetDlgItemTextW(OpenDialogPanel(d), kSummaryNote, L"Frames: 10\nArtist: A & B");
    });
    const std::vector<ShownDialog> shown = TakeShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    std::string error;
    const auto root = qs_test::ParseXml(shown[0].pictureClosed, error);
    ASSERT_TRUE(root) << error;
    const std::string text = AllText(*root);
    EXPECT_NE(text.find("Artist: A & B"), std::string::npos);
    EXPECT_NE(text.find("mesh.hmf"), std::string::npos);
    EXPECT_NE(text.find("Mesh Files (*.hmf)"), std::string::npos);
    // The picture is as wide as the open dialog, 600.
    EXPECT_EQ(root->attributes.at("width"), "600");
}

// "Look in:" names the dialog's folder: the one asked for, the current one when none was, and
// a selected file's once it is selected.
TEST_F(OpenFileTest, LookInNamesTheDialogsFolder) {
    // The host's own control that names the dialog's folder.
    constexpr int kFolderText = 1101;  // the host's own control
    Open([&](HWND d) { EXPECT_EQ(ControlText(d, kFolderText), L"C:\\shots"); });
    // With no initial folder the dialog starts in the current directory.
    ofn.lpstrInitialDir = nullptr;
    const std::u8string here = std::filesystem::current_path().u8string();
    std::wstring current;
    // current_path is converted through UTF-8 so it compares against the control's wide text.
    ASSERT_TRUE(Utf8ToWide(std::string(here.begin(), here.end()), current));
    Open([&](HWND d) {
        EXPECT_EQ(ControlText(d, kFolderText), current);
        SelectFile(d, existing);
        // Cuts "mesh.hmf" and the separator before it (9 characters), which leaves the file's
        // folder.
        EXPECT_EQ(ControlText(d, kFolderText), existing.substr(0, existing.size() - 9));
        // The bare name is taken in the selected file's folder, and the default extension is
        // added.
        EXPECT_TRUE(ChooseFile(d, L"mesh"));
    });
    // Compares the files rather than the strings, so differences in spelling of the same path do
    // not matter.
    EXPECT_TRUE(std::filesystem::equivalent(qs_test::FsPath(buffer), qs_test::FsPath(existing)));
}

TEST_F(OpenFileTest, ANameAloneIsTakenInTheDialogsFolder) {
    const std::wstring folder = qs_test::ScratchDir();
    // ScratchDir ends with a separator; this drops it.
    const std::wstring bare = folder.substr(0, folder.size() - 1);  // without its separator
    ofn.lpstrInitialDir = bare.c_str();
    // "mesh" is resolved in the initial folder, and "hmf" is added, giving the existing file.
    EXPECT_EQ(Open([&](HWND d) { EXPECT_TRUE(ChooseFile(d, L"mesh")); }), TRUE);
    EXPECT_TRUE(std::filesystem::equivalent(qs_test::FsPath(buffer), qs_test::FsPath(existing)));
    EXPECT_EQ(std::wstring(title), L"mesh.hmf");
}
