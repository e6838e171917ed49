// Reaching an object's parameters as a script host does: by their internal names in the block
// the object references, never by the plug-in's parameter ids.
#pragma once

#include <optional>
#include <string>

#include "host/ParamBlock.h"

class ClassDesc2;
class Object;
class ParamBlockDesc2;
struct ParamDef;

namespace quillstream {

struct NamedParam {
    IParamBlock2* block = nullptr;
    const ParamDef* def = nullptr;
};

// The parameter named `name` (compared exactly) of the first parameter block the object
// references. `hasBlock` tells a missing block from a missing name.
std::optional<NamedParam> FindNamedParam(Object& object, const std::string& name,
                                         bool* hasBlock = nullptr);

// The definition named `name` in a block descriptor; null when it has none.
const ParamDef* FindParamDef(const ParamBlockDesc2& desc, const std::string& name);
// The parameter named `name` in the block descriptors the plug-in's class publishes (its type,
// range and default as a host reads them before any object exists); null when it has none.
const ParamDef* FindPublishedParam(const ClassDesc2& cd, const std::string& name);

// Sets the object's parameter `name` at time 0. False when the object has no such parameter.
template <class T>
bool SetNamedParam(Object& object, const std::string& name, T value) {
    const std::optional<NamedParam> p = FindNamedParam(object, name);
    return p && p->block->SetValue(p->def->id, 0, value);
}

}  // namespace quillstream
