// Parameters found by name, as the script console and the evaluation options set them.
#include "embedding/NamedParams.h"

#include "host/ClassDesc.h"
#include "host/Object.h"
#include "host/ParamBlockDesc.h"
#include "host/TextConvert.h"

namespace quillstream {

// Converts the name to wide text once, then compares it exactly, case included, with each
// definition's internalName in index order. When two definitions share a name, the first one wins.
const ParamDef* FindParamDef(const ParamBlockDesc2& desc, const std::string& name) {
    std::wstring wide;
    Utf8ToWide(name, wide);
    for (int i = 0; i < desc.Count(); ++i)
        if (wide == desc.GetParamDef(i).internalName)
            return &desc.GetParamDef(i);
    return nullptr;
}

// Searches the class's block descriptors in index order and returns the first match, so a name
// used in two blocks resolves to the earlier block.
const ParamDef* FindPublishedParam(const ClassDesc2& cd, const std::string& name) {
    for (int d = 0; d < cd.NumParamBlockDescs(); ++d)
        if (const ParamDef* def = FindParamDef(*cd.GetParamBlockDesc(d), name))
            return def;
    return nullptr;
}

std::optional<NamedParam> FindNamedParam(Object& object, const std::string& name, bool* hasBlock) {
    IParamBlock2* block = nullptr;
    // Only the first reference that is a parameter block is searched: the loop stops as soon as
    // `block` is set, so a name held only by a later block is not found.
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
