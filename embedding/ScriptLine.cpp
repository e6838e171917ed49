// Reading and splitting script lines.
#include "embedding/ScriptLine.h"

#include <istream>
#include <streambuf>

#include "embedding/DialogConsole.h"

namespace quillstream {

// Reads byte by byte from the stream buffer, so only '\n' ends a line; a '\r' before it is kept
// and later dropped as a blank by the splitter. A last line without '\n' still counts as a Line
// because `any` is set, and reaching the end sets eofbit so the next call returns End.
LineRead ReadScriptLine(std::istream& in, std::string& line, std::size_t limit) {
    line.clear();
    std::streambuf* buf = in.rdbuf();
    if (!in.good() || !buf)
        return LineRead::End;
    bool any = false;
    bool tooLong = false;
    for (;;) {
        const int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            break;
        }
        any = true;
        if (c == '\n')
            break;
        if (line.size() < limit)
            line += static_cast<char>(c);
        else
            tooLong = true;  // the rest is skipped, never stored
    }
    // Nothing of an overlong line is returned. With limit 4 and "abcdef\n", "abcd" is stored, 'e'
    // and 'f' set tooLong, and the newline is consumed. The result is TooLong with an empty line.
    if (tooLong) {
        line.clear();
        return LineRead::TooLong;
    }
    return any ? LineRead::Line : LineRead::End;
}

namespace {

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The quoted word opening at line[open]; `next` is the index after its closing quote.
std::string QuotedWord(const std::string& line, size_t open, size_t* next) {
    std::string word;
    for (size_t i = open + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            *next = i + 1;
            return word;
        }
        if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\'))
            ++i;
        word += line[i];
    }
    throw ScriptError("a quote is not closed");
}

}  // namespace

std::vector<std::string> SplitScriptLine(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (Blank(c)) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            words.push_back(QuotedWord(line, i, &i));
        } else {
            size_t end = i;
            // An unquoted word ends at a blank or a quote, not at '#': a"b c" gives "a" and "b c",
            // and x#y stays one word.
            while (end < line.size() && !Blank(line[end]) && line[end] != '"')
                ++end;
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

}  // namespace quillstream
