// The description of a parameter block: one static table per block type listing every
// parameter (id, internal name, type, flags, default, range, display name) and how the
// host's automatic rollouts bind it to dialog controls.
#pragma once

#include "ParamType.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "WinTypes.h"

class ClassDesc2;

using ParamID = short;
using MapID = short;
using BlockID = short;

// Parameter flags.
constexpr int P_ANIMATABLE = 0x1;
constexpr int P_NO_INIT = 0x4;
constexpr int P_RESET_DEFAULT = 0x20;
constexpr int P_VARIABLE_SIZE = 0x1000;

// Dialog controls a parameter can be bound to in its rollout.
enum ParamControlType {
    TYPE_NO_CONTROL,
    TYPE_SPINNER,         // edit field + spinner: ids {edit, spinner}
    TYPE_SINGLECHECKBOX,  // ids {check box}
    TYPE_RADIO,           // one id per value, in value order
    TYPE_NODELISTBOX,     // ids {list box}; no further ids means no add/replace/delete buttons
};

enum EditSpinnerType : int {
    EDITTYPE_NONE,
    EDITTYPE_INT,
    EDITTYPE_FLOAT,
};

// Valid values for the UI. Numbers of int-like parameters are whole numbers.
struct ParamRange {
    double min;
    double max;
    bool operator==(const ParamRange&) const = default;
};

struct ParamDef {
    ParamID id = -1;
    const wchar_t* internalName = L"";
    ParamType2 type = TYPE_INT;
    int flags = 0;

    // Numeric default (float, int, BOOL, time). A parameter without a declared default
    // starts at 0, which may lie outside its range.
    bool defaultDeclared = false;
    double defaultValue = 0.0;
    const wchar_t* defaultString = L"";
    int initialTableCount = 0;  // node tables

    std::optional<ParamRange> range;

    int localNameId = 0;  // string table id of the display name
    const wchar_t* localName = L"";

    // Binding to a control of the rollout with this map id.
    MapID mapId = -1;
    ParamControlType control = TYPE_NO_CONTROL;
    EditSpinnerType editType = EDITTYPE_NONE;
    std::vector<int> controlIds;
    float spinnerStep = 0.0f;

    bool Animatable() const { return (flags & P_ANIMATABLE) != 0; }
    bool IsTable() const { return type == TYPE_INODE_TAB; }
};

// One rollout of the automatic user interface.
struct RolloutDef {
    MapID mapId;
    int dialogTemplate;
    int titleId;
    const wchar_t* title;
    bool rolledUp;
};

class ParamBlockDesc2 {
public:
    // Parameters are listed in declaration order, the order scripts see them in.
    ParamBlockDesc2(const wchar_t* name, BlockID id, int localNameId,
                    std::vector<RolloutDef> rollouts, std::vector<ParamDef> params);

    const wchar_t* IntName() const { return name_.c_str(); }
    BlockID ID() const { return id_; }
    int LocalNameId() const { return localNameId_; }
    // The host builds the block for every new object, as its reference 0, and builds its
    // rollouts itself.
    bool AutoConstruct() const { return true; }
    int RefNo() const { return 0; }
    bool AutoUI() const { return true; }

    int Count() const { return static_cast<int>(params_.size()); }
    const ParamDef& GetParamDef(int index) const { return params_.at(static_cast<size_t>(index)); }
    // Null for an id the block does not have.
    const ParamDef* GetParamDefByID(ParamID id) const;
    // -1 for an id the block does not have.
    int IDtoIndex(ParamID id) const;
    ParamID IndextoID(int index) const { return GetParamDef(index).id; }

    // In the order they are created.
    const std::vector<RolloutDef>& Rollouts() const { return rollouts_; }

    // The class the descriptor is registered with (ClassDesc2::AddParamBlockDesc).
    ClassDesc2* GetClassDesc() const { return cd_; }
    void SetClassDesc(ClassDesc2* cd) { cd_ = cd; }

    // Asks every open rollout of the descriptor to show the block's values again. The headless
    // host counts the requests.
    void InvalidateUI();
    int UIInvalidations() const { return uiInvalidations_; }

private:
    ClassDesc2* cd_ = nullptr;
    int uiInvalidations_ = 0;
    std::wstring name_;
    BlockID id_;
    int localNameId_;
    std::vector<RolloutDef> rollouts_;
    std::vector<ParamDef> params_;
    std::vector<int> indexById_;  // by id; -1 where unused
};
