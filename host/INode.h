// A scene node as the library sees it: a handle with a name. Parameter blocks hold these in
// node tables; they borrow the node, the scene owns it.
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

private:
    std::wstring name_;
};
