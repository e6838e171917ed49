// The support information: the library's version text, the block of system information a user
// copies into a support request, and the support e-mail link that carries that block.
#pragma once

#include <string>
#include <string_view>

// The separator of the system information's lines.
inline constexpr const wchar_t* lineBreak = L"\n";

// "1.80A": the version numbers and suffix, as the About rollout and the Support dialog show it.
const std::wstring& VersionText();

// Appends the system information: the library build, the host's version, the operating system
// (from the platform's version query) and the processor count, line by line.
void AppendSystemInfo(std::wstring& text);

// The text as one part of a URI: its UTF-8 bytes, every one but the unreserved letters, digits
// and "-._~" written as %XX.
std::wstring PercentEncode(std::wstring_view text);

// The mail link of a support request: addressed to the maker's support address, with a
// subject, and a body that leaves room for the user's description and then holds the system
// information. Everything in the query is percent-encoded; its line breaks are CR LF.
std::wstring SupportMailLink();
