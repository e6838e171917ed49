// A strict little XML reader for the tests of written pictures: elements, attributes, text,
// the five named entities and character references. Anything not well-formed fails the parse.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qs_test {

struct XmlElement {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;  // the character data directly inside, entities decoded
    std::vector<std::unique_ptr<XmlElement>> children;

    // Every element below this one (depth first) named `name`.
    std::vector<const XmlElement*> FindAll(const std::string& name) const;
};

// The document's root element; null with `error` set when it is not well-formed.
std::unique_ptr<XmlElement> ParseXml(const std::string& text, std::string& error);

}  // namespace qs_test
