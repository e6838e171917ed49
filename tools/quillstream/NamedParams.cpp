// Parameters found by name, as the script console and the evaluation options set them.
#include "NamedParams.h"

#include "host/Object.h"
#include "host/ParamBlockDesc.h"
#include "host/TextConvert.h"

namespace quillstream {

// Converts the UTF-8 name to wide once, then compares it with each definition's internalName in
// turn and returns the first match, or null when none matches.
const ParamDef* FindParamDef(const ParamBlockDesc2& desc, const std::string& name) {
    std::wstring wide;
    Utf8ToWide(name, wide);
    for (int i = 0; i < desc.Count(); ++i)
        if (wide == desc.GetParamDef(i).internalName)
            return &desc.GetParamDef(i);
    return nullptr;
}

std::optional<NamedParam> FindNamedParam(Object& object, const std::string& name, bool* hasBlock) {
    IParamBlock2* block = nullptr;
    // Takes the first reference that is a parameter block and stops there. hasBlock lets a caller
    // tell "no block" from "no such name", since both return nullopt.
    for (int i = 0; i < object.NumRefs() && !block; ++i)
        block = dynamic_cast<IParamBlock2*>(object.GetReference(i));
    if (hasBlock)
        *hasBlock = block != nullptr;
    if (!block)
        return std::nullopt;
    const ParamDef* def = FindParamDef(block->GetDesc(), name);
    if (!def)
        return std::nullopt;
    return NamedParam{block, def};
}

}  // namespace quillstream
