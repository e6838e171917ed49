// The console's help texts.
#include "embedding/ConsoleHelp.h"

#include <cwctype>

#include <fmt/format.h>

#include "embedding/DialogConsole.h"
#include "host/ClassDesc.h"
#include "host/Dialog.h"
#include "host/FunctionPublishing.h"
#include "host/ParamBlockDesc.h"
#include "host/core/UserInput.h"

namespace quillstream {
namespace {

// The word the help prints for a parameter or result type; TYPE_VOID and any type not listed here
// both print "void".
const char* TypeName(ParamType2 type) {
    switch (type) {
        case TYPE_FLOAT:
            return "float";
        case TYPE_INT:
            return "int";
        case TYPE_BOOL:
            return "bool";
        case TYPE_STRING:
            return "string";
        case TYPE_TIMEVALUE:
            return "time";
        case TYPE_INODE_TAB:
            return "node table";
        case TYPE_INODE:
            return "node";
        case TYPE_INDEX:
            return "index";
        case TYPE_VOID:
            break;
    }
    return "void";
}

// The kind word of a ControlsHelp line; both push button kinds print "button", and a kind not
// listed here prints "control".
const char* KindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            return "button";
        case ControlKind::CheckBox:
            return "check box";
        case ControlKind::RadioButton:
            return "radio button";
        case ControlKind::GroupBox:
            return "group";
        case ControlKind::Static:
            return "text";
        case ControlKind::Edit:
            return "edit";
        case ControlKind::Spinner:
            return "spinner";
        case ControlKind::ComboBox:
            return "combo box";
        case ControlKind::ListBox:
            return "list box";
        case ControlKind::RichEdit:
            return "rich text";
        case ControlKind::Bitmap:
            return "picture";
    }
    return "control";
}

// The default as ParametersHelp prints it. A string is quoted, and a null default prints as two
// quotes. A bool is true for any nonzero value. Every other type goes through fmt's shortest form
// of the double, so 1.0 prints 1 and 0.001 prints 0.001.
std::string DefaultText(const ParamDef& def) {
    switch (def.type) {
        case TYPE_STRING:
            return fmt::format("\"{}\"", Narrow(def.defaultString ? def.defaultString : L""));
        case TYPE_BOOL:
            return def.defaultValue != 0.0 ? "true" : "false";
        default:
            return fmt::format("{}", def.defaultValue);
    }
}

// Titles match regardless of case. A null title never matches and the lengths must be equal; then
// each character is compared after towlower, so "wave" matches "Wave" but not "Waves".
bool SameTitle(const wchar_t* title, const std::wstring& wanted) {
    if (!title || std::wstring(title).size() != wanted.size())
        return false;
    for (size_t i = 0; i < wanted.size(); ++i)
        if (std::towlower(title[i]) != std::towlower(wanted[i]))
            return false;
    return true;
}

// The parameter a control of map `map` shows, if any.
const ParamDef* BoundParam(const ParamBlockDesc2& desc, MapID map, int control) {
    // Definitions are searched in the block's order, and the first whose map is `map` and whose
    // control ids include `control` wins. A control that no definition lists gives null, and its
    // line names no parameter.
    for (int i = 0; i < desc.Count(); ++i) {
        const ParamDef& def = desc.GetParamDef(i);
        if (def.mapId != map)
            continue;
        for (int id : def.controlIds)
            if (id == control)
                return &def;
    }
    return nullptr;
}

}  // namespace

// Fixed text, unlike the other helps, which read the plug-in's tables, so a statement's usage
// appears here only when written into it.
std::string StatementsHelp() {
    return "create NODE | clone NODE NEWNODE | delete NODE\n"
           "set NODE PARAM VALUE | get NODE PARAM | call NODE FUNCTION [ARG...]\n"
           "time TICKS|Nf | fps N | select [NODE...] | save|open|merge PATH | render begin|end\n"
           "answer ok|cancel|yes|no | esc N\n"
           "rollouts open NODE | rollouts close\n"
           "press|show ROLLOUT ID | spin ROLLOUT ID VALUE | choose ROLLOUT ID LINE | "
           "type ROLLOUT ID TEXT\n"
           "dialog [STEP...] press ID|esc | file [select PATH|show ID]... open PATH|cancel\n"
           "help functions | help parameters | help controls ROLLOUT\n";
}

// Walks every interface the class publishes and skips any that is not an FPInterfaceDesc. Each
// function gives one line: its internal name, then name:type for each parameter in order, then the
// result type after an arrow.
std::string FunctionsHelp(ClassDesc2& pluginClass) {
    std::string text;
    for (int i = 0; i < pluginClass.NumInterfaces(); ++i) {
        const auto* desc = dynamic_cast<const FPInterfaceDesc*>(pluginClass.GetInterfaceAt(i));
        if (!desc)
            continue;
        for (const FPFunctionDef& f : desc->Functions()) {
            text += Narrow(f.internalName);
            for (const FPParamDef& p : f.params)
                text += fmt::format(" {}:{}", Narrow(p.internalName), TypeName(p.type));
            text += fmt::format(" -> {}\n", TypeName(f.resultType));
        }
    }
    return text;
}

// Each parameter block of the class is listed in order, with one line for each of its definitions.
std::string ParametersHelp(ClassDesc2& pluginClass) {
    std::string text;
    for (int d = 0; d < pluginClass.NumParamBlockDescs(); ++d) {
        const ParamBlockDesc2& desc = *pluginClass.GetParamBlockDesc(d);
        for (int i = 0; i < desc.Count(); ++i) {
            const ParamDef& def = desc.GetParamDef(i);
            text += fmt::format("{}: {}", Narrow(def.internalName), TypeName(def.type));
            // A table parameter prints no range or default; its line ends with how it changes, and
            // the loop moves to the next definition.
            if (def.IsTable()) {
                text += " (AddObject and RemoveObject change it)\n";
                continue;
            }
            if (def.type == TYPE_TIMEVALUE)
                text += " in ticks";
            // Bounds are printed only when the definition has a range. For example, min 0.001 and
            // max 1000 print " from 0.001 to 1000" before the default.
            if (def.range)
                text += fmt::format(" from {} to {}", def.range->min, def.range->max);
            text += fmt::format(", default {}\n", DefaultText(def));
        }
    }
    return text;
}

// The wanted title is made wide first, so a title that is not UTF-8 throws ScriptError before any
// search. The first rollout, in any block, whose title matches wins.
std::string ControlsHelp(ClassDesc2& pluginClass, const std::string& rollout) {
    const std::wstring wanted = Wide(rollout);
    for (int d = 0; d < pluginClass.NumParamBlockDescs(); ++d) {
        const ParamBlockDesc2& desc = *pluginClass.GetParamBlockDesc(d);
        for (const RolloutDef& r : desc.Rollouts()) {
            if (!SameTitle(r.title, wanted))
                continue;
            // The controls come from the plug-in's dialog resource rather than from an open
            // window, so this help needs no rollouts open.
            const DialogTemplate* t = FindDialogResource(pluginClass.HInstance(), r.dialogTemplate);
            if (!t)
                throw ScriptError(
                    fmt::format("the {} rollout has no dialog resource", Narrow(r.title)));
            std::string text;
            for (size_t i = 0; i < t->controlCount; ++i) {
                const ControlTemplate& c = t->controls[i];
                // Controls with a negative id are left out, so only ids of zero or more are
                // listed.
                if (c.id < 0)
                    continue;
                text += fmt::format("{} {}", c.id, KindName(c.kind));
                // A label is added only when the control's text is non-null and not empty.
                if (c.text && *c.text)
                    text += fmt::format(" \"{}\"", Narrow(c.text));
                if (const ParamDef* p = BoundParam(desc, r.mapId, c.id))
                    text += fmt::format(" ({})", Narrow(p->internalName));
                text += "\n";
            }
            return text;
        }
    }
    throw ScriptError("no rollout titled \"" + rollout + "\"");
}

}  // namespace quillstream
