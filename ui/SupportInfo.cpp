// The version text, the system information and the support e-mail link.
#include "ui/SupportInfo.h"

#include "host/FormatText.h"
#include "host/Interface.h"
#include "host/Platform.h"
#include "host/TextConvert.h"
#include "ui/SupportConfig.h"

namespace {

// The version shown to users, and the build numbers of the same release.
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 80;
constexpr const wchar_t* kVersionSuffix = L"A";
// The build numbers are kept separately from the shown version and appear only in the system
// information.
constexpr int kBuildMajor = 1;
constexpr int kBuildMinor = 8;
constexpr int kBuildRevision = 0;
constexpr const wchar_t* kBuildPlatform = L"x64";
constexpr const wchar_t* kBuildDate = L"Jun 10 2018";

// The host release is the high 16 bits of the value Get3DSMAXVersion returns.
int HostRelease() {
    return static_cast<int>((Get3DSMAXVersion() >> 16) & 0xFFFFu);
}

// What follows "Windows Version:\t" for a release of the NT family.
std::wstring NTReleaseText(const platform::OSVersion& v) {
    const int major = static_cast<int>(v.major);
    const int minor = static_cast<int>(v.minor);
    const int build = static_cast<int>(v.build);
    // NT 4 and earlier use the older wording, which has no product name.
    if (major <= 4)
        return FormatText(L"Windows NT version %d.%d %s (Build %d)", major, minor, v.servicePack,
                          build);
    std::wstring name;
    // Only 5.0, 5.1, 6.0 and 6.1 get names. Any other release reads like "Windows 10.0 ", followed
    // by the service pack and "(Build n)".
    if (major == 5 && minor == 0)
        name = L"Windows 2000 ";
    else if (major == 5 && minor == 1)
        name = L"Windows XP ";
    else if (major == 6 && minor == 0)
        name = FormatText(L"Vista (%d.%d) ", 6, 0);
    else if (major == 6 && minor == 1)
        name = FormatText(L"Windows 7 (%d.%d) ", 6, 1);
    else
        name = FormatText(L"Windows %d.%d ", major, minor);
    return name + FormatText(L"%s (Build %d)", v.servicePack, build);
}

// These are the characters a URI may carry without escaping; every other byte is percent-encoded.
bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// A mail body's line breaks are CR LF.
std::wstring WithCrLf(const std::wstring& text) {
    std::wstring out;
    // The reserve leaves room for roughly one inserted CR per 16 characters.
    out.reserve(text.size() + text.size() / 16);
    for (wchar_t c : text) {
        // A CR is inserted before every LF, so "a\nb" becomes "a\r\nb".
        if (c == L'\n')
            out += L'\r';
        out += c;
    }
    return out;
}

}  // namespace

// The text is built once, on the first call, and shared afterwards. Major 1, minor 80 and suffix
// "A" give "1.80A"; %02d would turn a minor of 5 into "05".
const std::wstring& VersionText() {
    static const std::wstring versionText =
        FormatText(L"%d.%02d%s", kVersionMajor, kVersionMinor, kVersionSuffix);
    return versionText;
}

void AppendSystemInfo(std::wstring& text) {
    const int release = HostRelease();
    text += FormatText(L"== System Info ==%s", lineBreak);
    text +=
        FormatText(L"Quillstream Build:\t%d.%d.%d%s - %d:%s (%s)%s", kBuildMajor, kBuildMinor,
                   kBuildRevision, kVersionSuffix, release, kBuildPlatform, kBuildDate, lineBreak);
    text += FormatText(L" Status:\t\tReader Only%s", lineBreak);
    // Splits the release by 1000, so a release of 20000 is shown as "20.0".
    text += FormatText(L"MAX Version:\t%d.%d", release / 1000, release % 1000);
    text += L" (COM)";
    text += lineBreak;
    text += L"Windows Version:\t";
    platform::OSVersion version;
    // When the query fails, the text ends with "Unknown" and no processor count is added.
    if (!platform::QueryOSVersion(version)) {
        text += L"Unknown\n";
        return;
    }
    // A non-NT platform id adds no release text, but the processor line still follows.
    if (version.platformId == platform::kPlatformWin32NT)
        text += NTReleaseText(version);
    text += FormatText(L"\nProcessors:\t%d%s", platform::ProcessorCount(), lineBreak);
}

// Converts the text to UTF-8 first, then writes each byte that is not unreserved as "%" and two
// uppercase hex digits. A space becomes "%20" and "?" becomes "%3F". The result holds only ASCII
// characters.
std::wstring PercentEncode(std::wstring_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::wstring out;
    for (unsigned char c : WideToUtf8(text)) {
        if (Unreserved(c)) {
            out += static_cast<wchar_t>(c);
            continue;
        }
        out += L'%';
        out += static_cast<wchar_t>(kHex[c >> 4]);
        out += static_cast<wchar_t>(kHex[c & 0xF]);
    }
    return out;
}

// The body is the placeholder followed by the system information. Its line breaks are made CR LF
// before encoding, so each one reaches the mail link as "%0D%0A".
std::wstring SupportMailLink() {
    std::wstring body = L"[INSERT DESCRIPTION HERE]\n\n";
    AppendSystemInfo(body);
    return std::wstring(L"mailto:") + support_config::kSupportAddress + L"?SUBJECT=" +
           PercentEncode(L"Quillstream Support Request") + L"&BODY=" +
           PercentEncode(WithCrLf(body));
}
