// The string table: fixed texts, and the display names and rollout titles the parameter block
// descriptor names by id.
#include "StringTable.h"

#include <map>
#include <string>

#include "plugin/Module.h"
#include "plugin/QuillstreamParamBlock.h"

namespace {

// Builds the library's string table once: four fixed texts, then every parameter display name and
// rollout title that the block descriptor numbers with a non-zero id. Because emplace keeps the
// first text seen for an id, a later duplicate id never replaces an earlier text.
std::map<int, std::wstring> BuildTable() {
    std::map<int, std::wstring> table{
        {IDS_CATEGORY, L"Compound Objects"},
        {IDS_LIBDESCRIPTION, L"Quillstream Object"},
        {IDS_CLASS_NAME, L"Quillstream"},
        {IDS_OBJECT_NAME, L"Quillstream"},
    };
    const ParamBlockDesc2& desc = GetQuillstreamParamBlockDesc();
    for (int i = 0; i < desc.Count(); ++i) {
        const ParamDef& def = desc.GetParamDef(i);
        if (def.localNameId != 0)
            table.emplace(def.localNameId, def.localName);
    }
    for (const RolloutDef& rollout : desc.Rollouts())
        if (rollout.titleId != 0)
            table.emplace(rollout.titleId, rollout.title);
    return table;
}

}  // namespace

const wchar_t* GetString(int id) {
    if (!ModuleInstance())
        return nullptr;
    // The table is built on the first call that finds the module instance set. A call made before
    // that returns null and builds nothing, so the descriptor is not read too early.
    static const std::map<int, std::wstring> table = BuildTable();
    auto it = table.find(id);
    return it == table.end() ? nullptr : it->second.c_str();
}
