// A scene node as the library sees it: a handle with a name, its selection and its display
// flags. Parameter blocks hold these in node tables; they borrow the node, the scene owns it.
#pragma once

#include <string>
#include <utility>

class INode {
public:
    INode() = default;
    explicit INode(std::wstring name) : name_(std::move(name)) {}
    virtual ~INode() = default;

    INode(const INode&) = delete;
    INode& operator=(const INode&) = delete;

    const wchar_t* GetName() const { return name_.c_str(); }
    void SetName(const wchar_t* name) { name_ = name ? name : L""; }

    // Selection; the headless host's SelectNode sets it and tells the library.
    int Selected() const { return selected_ ? 1 : 0; }
    void SetSelected(bool selected) { selected_ = selected; }
    // Whether the viewports show the node's mesh as vertex ticks.
    int GetVertTicks() const { return vertTicks_; }
    void SetVertTicks(int on) { vertTicks_ = on ? 1 : 0; }

private:
    std::wstring name_;
    bool selected_ = false;
    int vertTicks_ = 0;
};
