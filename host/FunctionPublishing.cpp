// Published interface descriptors.
#include "FunctionPublishing.h"

#include <cwctype>

#include "ClassDesc.h"

namespace {

// Case-insensitive equality, comparing towlower of each character; strings of different length
// never match, so "Foo" equals "foo" but not "Foo ".
bool SameName(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

}  // namespace

FPInterfaceDesc::FPInterfaceDesc(Interface_ID id, std::wstring internalName, ClassDesc2* cd,
                                 ULONG flags, std::vector<FPFunctionDef> functions)
    : id_(id),
      internalName_(std::move(internalName)),
      flags_(flags),
      functions_(std::move(functions)) {
    // With a null class descriptor the interface stays unregistered; otherwise it is added to that
    // descriptor's interfaces.
    if (cd)
        cd->AddInterface(this);
}

const FPFunctionDef* FPInterfaceDesc::GetFnDef(FunctionID id) const {
    for (const FPFunctionDef& f : functions_)
        if (f.id == id)
            return &f;
    return nullptr;
}

// Linear search: when two functions' names differ only in case, the first in declaration order is
// found.
const FPFunctionDef* FPInterfaceDesc::GetFnDef(const std::wstring& name) const {
    for (const FPFunctionDef& f : functions_)
        if (SameName(f.internalName, name))
            return &f;
    return nullptr;
}

FunctionID FPInterfaceDesc::FindFn(const std::wstring& name) const {
    const FPFunctionDef* f = GetFnDef(name);
    return f ? f->id : FP_NO_FUNCTION;
}
