// The tests' XML reader.
#include "MiniXml.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace qs_test {
namespace {

// Reads recursively over one string. `pos_` is the cursor every step advances. `error_` keeps the
// first failure's message, since a nested Element returns null without calling Fail again.
class Reader {
public:
    Reader(const std::string& s, std::string& error) : s_(s), error_(error) {}

    std::unique_ptr<XmlElement> Document() {
        SkipSpace();
        // The declaration is skipped whole; its contents are not checked.
        if (s_.compare(pos_, 5, "<?xml") == 0) {
            const size_t end = s_.find("?>", pos_);
            if (end == std::string::npos)
                return Fail("unterminated declaration");
            pos_ = end + 2;
        }
        SkipMisc();
        auto root = Element();
        if (!root)
            return nullptr;
        SkipMisc();
        if (pos_ != s_.size())
            return Fail("content after the root element");
        return root;
    }

private:
    // Records the reason with the cursor's byte offset, unless a reason is already there.
    std::unique_ptr<XmlElement> Fail(const std::string& why) {
        if (error_.empty())
            error_ = why + " at byte " + std::to_string(pos_);
        return nullptr;
    }
    void SkipSpace() {
        while (pos_ < s_.size() && std::string(" \t\r\n").find(s_[pos_]) != std::string::npos)
            ++pos_;
    }
    // Skips whitespace and comments over and over. A comment without its end moves the cursor to
    // the end of the input.
    void SkipMisc() {
        for (;;) {
            SkipSpace();
            if (s_.compare(pos_, 4, "<!--") != 0)
                return;
            const size_t end = s_.find("-->", pos_);
            pos_ = end == std::string::npos ? s_.size() : end + 3;
        }
    }
    // Takes letters, digits and ':_-.' in any order, so a name may start with a digit. An empty
    // result is how callers see a missing name.
    std::string Name() {
        const size_t start = pos_;
        while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) ||
                                    std::string(":_-.").find(s_[pos_]) != std::string::npos))
            ++pos_;
        return s_.substr(start, pos_ - start);
    }
    // Character data up to `stop`, entities decoded; false on a bare '<' or '&'.
    bool Chars(char stop, std::string& out) {
        while (pos_ < s_.size() && s_[pos_] != stop) {
            const char c = s_[pos_];
            if (c == '<')
                return false;
            if (c != '&') {
                out += c;
                ++pos_;
                continue;
            }
            // A reference runs from '&' to the next ';'; without a ';' the data is bad.
            const size_t end = s_.find(';', pos_);
            if (end == std::string::npos)
                return false;
            const std::string ref = s_.substr(pos_ + 1, end - pos_ - 1);
            static const std::map<std::string, std::string> named{
                {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}};
            if (auto it = named.find(ref); it != named.end()) {
                out += it->second;
            } else if (ref.size() > 1 && ref[0] == '#') {
                // &#65; and &#x41; both give 'A'; code points from 0x80 up become '?'.
                const bool hex = ref[1] == 'x';
                const std::uint32_t cp = static_cast<std::uint32_t>(
                    std::strtoul(ref.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10));
                if (cp < 0x80) {
                    out += static_cast<char>(cp);
                } else {
                    out += "?";  // the tests look at ASCII references only
                }
            } else {
                return false;
            }
            pos_ = end + 1;
        }
        return true;
    }
    // Entered with the cursor on '<', it returns with the cursor just past the element's end tag
    // or '/>'. On any failure the partly built element is dropped.
    std::unique_ptr<XmlElement> Element() {
        if (pos_ >= s_.size() || s_[pos_] != '<')
            return Fail("expected an element");
        ++pos_;
        auto e = std::make_unique<XmlElement>();
        e->name = Name();
        if (e->name.empty())
            return Fail("element without a name");
        for (;;) {
            SkipSpace();
            if (pos_ >= s_.size())
                return Fail("unterminated tag");
            if (s_.compare(pos_, 2, "/>") == 0) {
                pos_ += 2;
                return e;
            }
            if (s_[pos_] == '>') {
                ++pos_;
                break;
            }
            const std::string name = Name();
            SkipSpace();
            // An attribute is a name, '=' and a quoted value, with optional whitespace before and
            // after the '='.
            if (name.empty() || pos_ >= s_.size() || s_[pos_] != '=')
                return Fail("bad attribute");
            ++pos_;
            SkipSpace();
            if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\''))
                return Fail("attribute value without quotes");
            const char quote = s_[pos_++];
            std::string value;
            // Chars stops at the matching quote or at the end of input, and the end means the
            // value is unclosed.
            if (!Chars(quote, value) || pos_ >= s_.size())
                return Fail("bad attribute value");
            ++pos_;
            // A repeated attribute name fails rather than replacing the first.
            if (!e->attributes.emplace(name, value).second)
                return Fail("attribute given twice");
        }
        for (;;) {
            // Text before, between and after children all goes into the same `text`:
            // <a>hi<b/>yo</a> gives a.text "hiyo" and one child b.
            if (!Chars('<', e->text))
                return Fail("bad character data");
            if (pos_ >= s_.size())
                return Fail("unclosed element " + e->name);
            // SkipMisc also skips the whitespace after a comment, so that whitespace never reaches
            // the text.
            if (s_.compare(pos_, 4, "<!--") == 0) {
                SkipMisc();
                continue;
            }
            if (s_.compare(pos_, 2, "</") == 0) {
                pos_ += 2;
                if (Name() != e->name)
                    return Fail("mismatched end tag for " + e->name);
                SkipSpace();
                if (pos_ >= s_.size() || s_[pos_] != '>')
                    return Fail("bad end tag");
                ++pos_;
                return e;
            }
            // Nesting depth is recursion depth, and a child's failure has already set `error_`.
            auto child = Element();
            if (!child)
                return nullptr;
            e->children.push_back(std::move(child));
        }
    }

    const std::string& s_;
    std::string& error_;
    size_t pos_ = 0;
};

// Pre-order: each child is added before its own descendants, and `e` itself never is.
void Collect(const XmlElement& e, const std::string& name, std::vector<const XmlElement*>& out) {
    for (const auto& c : e.children) {
        if (c->name == name)
            out.push_back(c.get());
        Collect(*c, name, out);
    }
}

}  // namespace

std::vector<const XmlElement*> XmlElement::FindAll(const std::string& name) const {
    std::vector<const XmlElement*> out;
    Collect(*this, name, out);
    return out;
}

std::unique_ptr<XmlElement> ParseXml(const std::string& text, std::string& error) {
    // Cleared so that Fail, which keeps only the first message, records this parse's reason.
    error.clear();
    return Reader(text, error).Document();
}

}  // namespace qs_test
