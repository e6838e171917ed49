// A scene node: it references the object it shows, has a name, a selection and frozen state,
// a node transform and the object's offset from it, and its display flags. The scene owns
// its nodes (a node never deletes itself when nothing references it); parameter blocks hold
// them in node tables, which forget a node that is deleted.
#pragma once

#include <string>
#include <utility>

#include "Matrix3.h"
#include "Reference.h"

#include "ObjectState.h"

class INode : public ReferenceTarget {
public:
    INode() = default;
    explicit INode(std::wstring name) : name_(std::move(name)) {}
    ~INode() override;

    const wchar_t* GetName() const { return name_.c_str(); }
    void SetName(const wchar_t* name) { name_ = name ? name : L""; }

    // The object the node shows (reference 0).
    Object* GetObjectRef() const { return object_; }
    void SetObjectRef(Object* object);
    // Evaluates the node's object at t, as the host's pipeline does.
    ObjectState EvalWorldState(TimeValue t);

    // Selection; the host core's SelectNode sets it and tells the library.
    int Selected() const { return selected_ ? 1 : 0; }
    void SetSelected(bool selected) { selected_ = selected; }
    int IsFrozen() const { return frozen_ ? 1 : 0; }
    void SetFrozen(bool frozen) { frozen_ = frozen; }
    // Whether the viewports show the node's mesh as vertex ticks.
    int GetVertTicks() const { return vertTicks_; }
    void SetVertTicks(int on) { vertTicks_ = on ? 1 : 0; }

    Matrix3 GetNodeTM(TimeValue = 0) const { return nodeTM_; }
    void SetNodeTM(TimeValue, const Matrix3& tm) { nodeTM_ = tm; }
    // The object's offset from the node, applied before the node's transform.
    Matrix3 GetObjOffsetTM() const { return offsetTM_; }
    void SetObjOffsetTM(const Matrix3& tm) { offsetTM_ = tm; }
    Matrix3 GetObjectTM(TimeValue t = 0) const { return offsetTM_ * GetNodeTM(t); }

    // How many change messages the node's object sent it (the host core's record).
    int ChangeMessages() const { return changeMessages_; }

    SClass_ID SuperClassID() override { return BASENODE_CLASS_ID; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle target, PartID& partId,
                               RefMessage message, BOOL propagate) override;
    bool AutoDelete() override { return false; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    std::wstring name_;
    Object* object_ = nullptr;
    bool selected_ = false;
    bool frozen_ = false;
    int vertTicks_ = 0;
    Matrix3 nodeTM_;
    Matrix3 offsetTM_;
    int changeMessages_ = 0;
};
