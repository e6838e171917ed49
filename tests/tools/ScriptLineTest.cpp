// A script's lines and words: the line limit holds while reading, and quoted words.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "embedding/DialogConsole.h"
#include "embedding/ScriptLine.h"

using namespace quillstream;

// The limit of 64 is small enough that the second line of this stream runs far past it.
TEST(ScriptLine, ALongLineIsReadNoFurtherThanTheLimit) {
    // The stream holds a short line, a line of 1 << 20 (1048576) 'x' characters, a line ending in
    // "\r\n", and a last line with no newline at all.
    std::istringstream in("create A\n" + std::string(1 << 20, 'x') + "\nlast\r\nend");
    std::string line;
    EXPECT_EQ(ReadScriptLine(in, line, 64), LineRead::Line);
    EXPECT_EQ(line, "create A");
    // The oversized line reports TooLong, and its bytes are not kept in `line`; the next read
    // starts cleanly at "last".
    EXPECT_EQ(ReadScriptLine(in, line, 64), LineRead::TooLong);
    // The megabyte was skipped, not stored.
    EXPECT_LE(line.capacity(), 1024u);
    EXPECT_EQ(ReadScriptLine(in, line, 64), LineRead::Line);
    // Only '\n' ends a line, so the carriage return of "\r\n" stays in the text.
    EXPECT_EQ(line, "last\r");
    EXPECT_EQ(ReadScriptLine(in, line, 64), LineRead::Line) << "a last line without its end";
    EXPECT_EQ(line, "end");
    EXPECT_EQ(ReadScriptLine(in, line, 64), LineRead::End);

    // A line of exactly 64 characters is still within the limit, so the limit is inclusive. The
    // blank line after it comes back as an empty Line before End.
    std::istringstream exact(std::string(64, 'y') + "\n\n");
    EXPECT_EQ(ReadScriptLine(exact, line, 64), LineRead::Line);
    EXPECT_EQ(line.size(), 64u);
    EXPECT_EQ(ReadScriptLine(exact, line, 64), LineRead::Line);
    EXPECT_EQ(line, "");
    EXPECT_EQ(ReadScriptLine(exact, line, 64), LineRead::End);
}

TEST(ScriptLine, QuotedWordsHoldBlanksQuotesAndBackslashes) {
    using Words = std::vector<std::string>;
    const struct {
        const char* line;
        Words words;
    } cases[] = {
        {"set A notes \"two words\" # comment", {"set", "A", "notes", "two words"}},
        {R"(type Cache 3 "say \"hi\"")", {"type", "Cache", "3", "say \"hi\""}},
        {R"(file "C:\shots\a.hmf")", {"file", "C:\\shots\\a.hmf"}},
        {R"(file "C:\shots\\")", {"file", "C:\\shots\\"}},
        {R"(x "" "#")", {"x", "", "#"}},
        {"a\"b c\"d", {"a", "b c", "d"}},
    };
    // These cases show three rules. A '#' outside quotes drops the rest of the line. Quotes split
    // a word, so "a\"b c\"d" gives a, b c and d. An empty quoted word is kept.
    for (const auto& c : cases)
        EXPECT_EQ(SplitScriptLine(c.line), c.words) << c.line;
    // In each of these the quote is still open at the end. In the last, the literal a\\\" reads as
    // an escaped backslash followed by an escaped quote.
    for (const char* open : {"call \"A", R"(x "a\")", "x \"a\\\\\\\""}) {
        try {
            SplitScriptLine(open);
            ADD_FAILURE() << open;
        } catch (const ScriptError& e) {
            EXPECT_STREQ(e.what(), "a quote is not closed");
        }
    }
}
