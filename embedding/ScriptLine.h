// A script's lines and words: a line is read no further than the console's limit, and split
// into words the way the console's README describes.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace quillstream {

enum class LineRead { Line, TooLong, End };

// Reads the next line of `in` into `line` (without its line end). A line of more than `limit`
// characters is read no further than the limit: the rest of it is skipped unstored and the
// result is TooLong. End when nothing was left to read.
LineRead ReadScriptLine(std::istream& in, std::string& line, std::size_t limit);

// Splits a line into words: blanks separate them, double quotes hold blanks inside one word,
// "#" outside quotes starts a comment. Inside quotes \" is a quote and \\ a backslash; any
// other backslash stands for itself (C:\shots\a.hmf). Throws ScriptError for an unterminated
// quote.
std::vector<std::string> SplitScriptLine(const std::string& line);

}  // namespace quillstream
