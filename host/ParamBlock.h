// A parameter block: one object's values for every parameter of its descriptor, with
// controllers for the animatable ones and node tables. The host builds it from the descriptor
// as a reference target of its object; every change is sent to its dependents as a change
// message, during which LastNotifyParamID() names the changed parameter. Node tables forget a
// node that is deleted.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Control.h"
#include "INode.h"
#include "ParamBlockDesc.h"
#include "Reference.h"
#include "Tab.h"
#include "Time.h"
#include "WinTypes.h"

class IParamBlock2 : public ReferenceTarget {
public:
    // Every parameter starts at its descriptor default; node tables start empty. The
    // descriptor must outlive the block.
    explicit IParamBlock2(const ParamBlockDesc2& desc);
    ~IParamBlock2() override;

    const ParamBlockDesc2& GetDesc() const { return desc_; }
    BlockID ID() const { return desc_.ID(); }
    // The object that holds the block as a reference; null while none does.
    ReferenceMaker* GetOwner() const;

    // A copy with its own controllers and tables (the nodes themselves are shared). Copying
    // raises no notification.
    RefTargetHandle Clone(RemapDir& remap) override;

    SClass_ID SuperClassID() override { return PARAMETER_BLOCK2_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(PARAMETER_BLOCK2_CLASS_ID, 0); }
    // Values, keys and node tables; nodes by the scene's index.
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    // A node of a table is deleted: every entry of it goes.
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle target, PartID& partId,
                               RefMessage message, BOOL propagate) override;

    // Reads. An animatable parameter is read from its controller at t and narrows `valid`;
    // others ignore t and leave `valid` alone. FALSE, with `value` untouched, for an unknown
    // id or a type that does not match: int (also BOOL and time values) or float.
    BOOL GetValue(ParamID id, TimeValue t, int& value, Interval& valid) const;
    BOOL GetValue(ParamID id, TimeValue t, float& value, Interval& valid) const;

    // Shorthands that return 0 for an unknown id or a mismatched type.
    int GetInt(ParamID id, TimeValue t = 0) const;
    float GetFloat(ParamID id, TimeValue t = 0) const;
    TimeValue GetTimeValue(ParamID id, TimeValue t = 0) const;
    // Borrowed from the block, valid until the parameter is next set. Never null: a string
    // that was never set, and any id that is not a string, read as "".
    const wchar_t* GetStr(ParamID id, TimeValue t = 0) const;

    // Writes store the value as written (ranges bind the UI, not the store), then notify the
    // owner inside the call. An int may be written to a float parameter; a float only to a
    // float parameter. Animatable parameters are written at t (see Control::SetValue).
    BOOL SetValue(ParamID id, TimeValue t, int value);
    BOOL SetValue(ParamID id, TimeValue t, float value);
    BOOL SetValue(ParamID id, TimeValue t, const wchar_t* value);

    // Keys of an animatable parameter; each change notifies like a write.
    BOOL SetKey(ParamID id, TimeValue t, float value);
    BOOL SetKey(ParamID id, TimeValue t, int value);
    BOOL DeleteKeys(ParamID id);
    // Null for parameters that are not animatable.
    const Control* GetController(ParamID id) const;

    // The intersection of every animatable parameter's validity at t.
    Interval GetValidity(TimeValue t) const;

    // Node tables. Count is 0 and GetINode null for anything that is not there.
    int Count(ParamID id) const;
    INode* GetINode(ParamID id, TimeValue t = 0, int tabIndex = 0) const;
    // Returns the new entry's index, or -1 if `id` is not a node table.
    int Append(ParamID id, INode* node);
    // Removes `num` entries from `start`; returns how many went (0 when out of range).
    int Delete(ParamID id, int start, int num);

    // The id named by the change notification in progress; after it, the last one raised.
    // -1 before any change.
    ParamID LastNotifyParamID() const { return lastNotifyId_; }

private:
    struct Slot {
        int i = 0;
        float f = 0.0f;
        std::wstring s;
        Tab<INode*> nodes;
        std::unique_ptr<Control> control;
    };

    const Slot* Find(ParamID id, const ParamDef** def) const;
    Slot* Find(ParamID id, const ParamDef** def);
    BOOL SetNumber(ParamID id, TimeValue t, double value, bool isInt);
    BOOL SetKeyNumber(ParamID id, TimeValue t, double value, bool isInt);
    void Notify(ParamID id);

    void ForgetNode(INode* node);
    bool LoadSlot(ILoad* iload);

    const ParamBlockDesc2& desc_;
    std::vector<Slot> slots_;  // by descriptor index
    ParamID lastNotifyId_ = -1;
    int notifyDepth_ = 0;
};
