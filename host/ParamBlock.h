// A parameter block: one object's values for every parameter of its descriptor, with
// controllers for the animatable ones and node tables, and a change notification to the
// block's owner that names the changed parameter.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Control.h"
#include "INode.h"
#include "ParamBlockDesc.h"
#include "Tab.h"
#include "Time.h"
#include "WinTypes.h"

class IParamBlock2;

// What the host tells the block's owner (the object that holds it as a reference) after each
// change. The owner reads the changed id from the argument or from LastNotifyParamID().
class ParamBlockOwner {
public:
    virtual ~ParamBlockOwner() = default;
    virtual void ParamBlockChanged(IParamBlock2* block, ParamID id) = 0;
};

class IParamBlock2 {
public:
    // Every parameter starts at its descriptor default; node tables start empty. The
    // descriptor must outlive the block.
    explicit IParamBlock2(const ParamBlockDesc2& desc, ParamBlockOwner* owner = nullptr);
    ~IParamBlock2();
    IParamBlock2(const IParamBlock2&) = delete;
    IParamBlock2& operator=(const IParamBlock2&) = delete;

    const ParamBlockDesc2& GetDesc() const { return desc_; }
    BlockID ID() const { return desc_.ID(); }
    ParamBlockOwner* GetOwner() const { return owner_; }
    void SetOwner(ParamBlockOwner* owner) { owner_ = owner; }

    // A copy with its own controllers and tables (the nodes themselves are shared), owned by
    // `owner`. Copying raises no notification.
    std::unique_ptr<IParamBlock2> Clone(ParamBlockOwner* owner) const;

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

    const ParamBlockDesc2& desc_;
    ParamBlockOwner* owner_;
    std::vector<Slot> slots_;  // by descriptor index
    ParamID lastNotifyId_ = -1;
    int notifyDepth_ = 0;
};
