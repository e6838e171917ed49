// The About rollout, the Support dialog and what it hands the shell: the version, the system
// information for each Windows release, the manual or the question to browse for it, the web
// pages, and a mail link that is a valid URI and decodes back to the system information.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/BinaryFile.h"
#include "host/MessageBox.h"
#include "host/ModuleResources.h"
#include "host/Platform.h"
#include "host/TextConvert.h"
#include "host/core/UserInput.h"
#include "plugin/Module.h"
#include "plugin/ZirudadaVozaraObject.h"
#include "tests/support/TestObject.h"
#include "tests/support/TestRegistry.h"
#include "ui/AboutRollout.h"
#include "ui/SupportConfig.h"
#include "ui/SupportDialog.h"
#include "ui/SupportInfo.h"

namespace {

using hostcore::ControlText;

// The lines before the operating system's, on the host core (release 17000).
const std::wstring kInfoHead =
    L"== System Info ==\n"
    L"Quillstream Build:\t1.8.0A - 17000:x64 (Jun 10 2018)\n"
    L" Status:\t\tReader Only\n"
    L"MAX Version:\t17.0 (COM)\n"
    L"Windows Version:\t";

platform::OSVersion NT(unsigned long major, unsigned long minor, unsigned long build,
                       const wchar_t* servicePack,
                       unsigned long family = platform::kPlatformWin32NT) {
    platform::OSVersion v;
    v.platformId = family;
    v.major = major;
    v.minor = minor;
    v.build = build;
    v.servicePack = servicePack;
    return v;
}

std::wstring ProcessorLine() {
    return L"\nProcessors:\t" + std::to_wstring(platform::ProcessorCount()) + L"\n";
}

std::wstring SystemInfo() {
    std::wstring text;
    AppendSystemInfo(text);
    return text;
}

class SupportTest : public qs_test::RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        // The plug-in's code and its dialog resources are linked into the test program.
        SetModuleInstance(platform::ProgramInstance());
    }
    void TearDown() override {
        if (edited)
            edited->object->EndEditParams(GetCOREInterface(), 0, nullptr);
        edited.reset();
        CloseModuleWindows(ModuleInstance());
        SetModuleInstance(nullptr);
        RegistryTest::TearDown();
    }

    // Opens the rollouts of a new object and returns the About rollout's window.
    HWND OpenAbout() {
        edited = std::make_unique<qs_test::TestObject>();
        edited->object->BeginEditParams(GetCOREInterface(), 0, nullptr);
        return hostcore::FindWindowOfTemplate(IDD_ABOUT);
    }
    // Presses Support on the About rollout; `play` plays the user in the Support dialog.
    void InSupportDialog(HWND about, std::function<void(HWND)> play) {
        bool shown = false;
        hostcore::QueueDialogAnswer([&](HWND dialog) {
            shown = true;
            play(dialog);
        });
        ASSERT_TRUE(hostcore::PressButton(about, IDC_ABOUT_SUPPORT));
        ASSERT_TRUE(shown);
        EXPECT_EQ(hostcore::FindWindowOfTemplate(IDD_SUPPORT), nullptr);
    }

    std::unique_ptr<qs_test::TestObject> edited;
};

TEST_F(SupportTest, AboutRolloutShowsTheVersionAndKeepsItsWindowWhileEditing) {
    HWND about = OpenAbout();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(VersionText(), L"1.80A");
    EXPECT_EQ(ControlText(about, IDC_ABOUT_VERSION), L"Quillstream Reader V1.80A");
    EXPECT_EQ(edited->object->RolloutHWnd(kAboutRollout), about);
    edited->object->EndEditParams(GetCOREInterface(), 0, nullptr);
    EXPECT_EQ(edited->object->RolloutHWnd(kAboutRollout), nullptr);
    edited.reset();
}

TEST_F(SupportTest, SystemInfoNamesEachWindowsRelease) {
    struct Case {
        platform::OSVersion version;
        std::wstring osText;
    };
    const std::vector<Case> cases = {
        {NT(5, 0, 2195, L"Service Pack 4"), L"Windows 2000 Service Pack 4 (Build 2195)"},
        {NT(5, 1, 2600, L"Service Pack 3"), L"Windows XP Service Pack 3 (Build 2600)"},
        {NT(6, 0, 6002, L"Service Pack 2"), L"Vista (6.0) Service Pack 2 (Build 6002)"},
        {NT(6, 1, 7601, L"Service Pack 1"), L"Windows 7 (6.1) Service Pack 1 (Build 7601)"},
        {NT(6, 1, 7600, L""), L"Windows 7 (6.1)  (Build 7600)"},
        {NT(10, 0, 19045, L""), L"Windows 10.0  (Build 19045)"},
        {NT(5, 2, 3790, L"Service Pack 2"), L"Windows 5.2 Service Pack 2 (Build 3790)"},
        {NT(4, 0, 1381, L"Service Pack 6"), L"Windows NT version 4.0 Service Pack 6 (Build 1381)"},
        // Another family: nothing follows the label.
        {NT(4, 10, 67, L"", 1), L""},
    };
    for (const Case& c : cases) {
        host().SetOSVersion(c.version);
        EXPECT_EQ(SystemInfo(), kInfoHead + c.osText + ProcessorLine()) << WideToUtf8(c.osText);
    }
    // Both queries failed: no processor line either.
    host().SetOSVersion(std::nullopt);
    EXPECT_EQ(SystemInfo(), kInfoHead + L"Unknown\n");
}

TEST_F(SupportTest, SupportDialogShowsTheSystemInfoAndOpensTheMakersPages) {
    host().SetOSVersion(NT(6, 1, 7601, L"Service Pack 1"));
    HWND about = OpenAbout();
    ASSERT_NE(about, nullptr);
    InSupportDialog(about, [&](HWND d) {
        EXPECT_EQ(hostcore::CaptionOf(d), L"Quillstream - Support");
        // A rich edit gives its text back with "\r\n" at each line break, as it was set or not.
        std::wstring info =
            kInfoHead + L"Windows 7 (6.1) Service Pack 1 (Build 7601)" + ProcessorLine();
        for (size_t at = 0; (at = info.find(L'\n', at)) != std::wstring::npos; at += 2)
            info.insert(at, 1, L'\r');
        EXPECT_EQ(ControlText(d, IDC_SUPPORT_INFO), info);
        EXPECT_EQ(ControlText(d, IDC_SUPPORT_BUY), L"Buy");
        EXPECT_EQ(ControlText(d, IDC_SUPPORT_MAIL), support_config::kSupportAddressLabel);
        EXPECT_EQ(ControlText(d, IDC_SUPPORT_HOMEPAGE), support_config::kHomePageLabel);
        EXPECT_EQ(ControlText(d, IDC_SUPPORT_HELPFILE), L"Open Help File");
        EXPECT_TRUE(hostcore::PressButton(d, IDC_SUPPORT_HOMEPAGE));
        EXPECT_TRUE(hostcore::PressButton(d, IDC_SUPPORT_BUY));
        EXPECT_TRUE(hostcore::PressButton(d, IDC_SUPPORT_MAIL));
        EXPECT_TRUE(hostcore::PressButton(d, IDOK));
        EXPECT_FALSE(hostcore::PressEscape(d)) << "OK ended the dialog";
    });
    ASSERT_EQ(host().ShellOpens().size(), 3u);
    EXPECT_EQ(host().ShellOpens()[0], support_config::kHomePage);
    EXPECT_EQ(host().ShellOpens()[1], support_config::kShopPage);
    EXPECT_EQ(host().ShellOpens()[2], SupportMailLink());
}

// ---- The mail link ----

bool Unreserved(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
           std::wstring_view(L"-._~").find(c) != std::wstring_view::npos;
}

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;  // lower-case digits are not written
}

// Percent-decodes a query value into UTF-8 and then wide text; false on a character a value
// must not hold as it is, or a malformed escape.
bool Decode(std::wstring_view value, std::wstring& out) {
    std::string bytes;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != L'%') {
            if (!Unreserved(value[i]))
                return false;
            bytes += static_cast<char>(value[i]);
            continue;
        }
        if (i + 2 >= value.size())
            return false;
        const int high = HexValue(value[i + 1]);
        const int low = HexValue(value[i + 2]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return Utf8ToWide(bytes, out);
}

std::wstring CrLfToLf(std::wstring text) {
    for (size_t at; (at = text.find(L"\r\n")) != std::wstring::npos;)
        text.erase(at, 1);
    return text;
}

TEST_F(SupportTest, MailLinkIsAValidUriThatDecodesBackToTheSystemInfo) {
    // A service-pack text with spaces, reserved characters, a tab and a letter outside ASCII.
    host().SetOSVersion(NT(6, 1, 7601, L"SP 1 & more=50% #?/+\t\u00e9"));
    const std::wstring link = SupportMailLink();

    const std::wstring head = std::wstring(L"mailto:") + support_config::kSupportAddress + L"?";
    ASSERT_EQ(link.rfind(head, 0), 0u) << WideToUtf8(link);

    const std::wstring query = link.substr(head.size());
    const size_t amp = query.find(L'&');
    ASSERT_NE(amp, std::wstring::npos);
    const std::wstring subjectField = query.substr(0, amp);
    const std::wstring bodyField = query.substr(amp + 1);
    ASSERT_EQ(subjectField.rfind(L"SUBJECT=", 0), 0u);
    ASSERT_EQ(bodyField.rfind(L"BODY=", 0), 0u);
    // Each value holds only unreserved characters and escapes.
    std::wstring subject, body;
    ASSERT_TRUE(Decode(subjectField.substr(8), subject)) << WideToUtf8(subjectField);
    ASSERT_TRUE(Decode(bodyField.substr(5), body)) << WideToUtf8(bodyField);
    EXPECT_EQ(subject, L"Quillstream Support Request");
    // Mail line breaks are CR LF; without them the body is the description line, a blank
    // line and the system information as the dialog shows it.
    for (size_t i = 0; i < body.size(); ++i)
        if (body[i] == L'\n') {
            ASSERT_TRUE(i > 0 && body[i - 1] == L'\r') << "a bare line feed at " << i;
        }
    EXPECT_EQ(CrLfToLf(body), L"[INSERT DESCRIPTION HERE]\n\n" + SystemInfo());
}

// ---- The manual ----

TEST_F(SupportTest, ManualOpensFromTheHelpFolderOrAsksToBrowseForIt) {
    const std::wstring help = qs_test::ScratchPath(L"help");
    const std::wstring manual = help + platform::kPathSeparator + kManualFileName;
    const std::wstring question = L"Help File: \n\t" + std::wstring(kManualFileName) +
                                  L"\nnot found in Help Directory: \n\t" + help + L"\n\nBrowse?";
    host().SetDir(APP_HELP_DIR, help);
    HWND owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x2222));

    struct Case {
        const char* name;
        bool present;
        int answer;
        std::vector<std::wstring> opened;
    };
    const std::vector<Case> cases = {
        {"absent, No", false, IDNO, {}},
        {"absent, Yes", false, IDYES, {help}},
        {"present", true, 0, {manual}},
    };
    for (const Case& c : cases) {
        host().ClearOutputs();
        if (c.present) {
            std::filesystem::create_directories(qs_test::FsPath(help));
            const unsigned char pdf[] = {'%', 'P', 'D', 'F'};
            ASSERT_TRUE(WriteBinaryFile(manual, pdf));
        }
        if (c.answer)
            host().QueueMessageBoxAnswer(c.answer);
        OpenManual(owner);
        EXPECT_EQ(host().ShellOpens(), c.opened) << c.name;
        if (c.present) {
            EXPECT_TRUE(host().MessageBoxes().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(host().MessageBoxes().size(), 1u) << c.name;
        const hostcore::MessageBoxRecord& box = host().MessageBoxes()[0];
        EXPECT_EQ(box.text, question);
        EXPECT_EQ(box.caption, L"Error Opening Help File");
        EXPECT_EQ(box.type & 0xFu, MB_YESNO);
        EXPECT_EQ(box.owner, owner);
    }
}

TEST_F(SupportTest, OpenHelpFileAsksOnTheSupportDialog) {
    host().SetDir(APP_HELP_DIR, qs_test::ScratchPath(L"no-help-here"));
    host().QueueMessageBoxAnswer(IDNO);
    HWND about = OpenAbout();
    ASSERT_NE(about, nullptr);
    HWND support = nullptr;
    InSupportDialog(about, [&](HWND d) {
        support = d;
        EXPECT_TRUE(hostcore::PressButton(d, IDC_SUPPORT_HELPFILE));
        EXPECT_TRUE(hostcore::PressEscape(d));
    });
    ASSERT_EQ(host().MessageBoxes().size(), 1u);
    EXPECT_EQ(host().MessageBoxes()[0].owner, support);
    EXPECT_TRUE(host().ShellOpens().empty());
}

}  // namespace
