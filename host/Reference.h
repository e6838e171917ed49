// The host's object model, as much of it as a plug-in object uses: class and interface ids,
// animatables with flags and interfaces, reference makers that hold numbered references to
// reference targets, targets that know their dependents and tell them of changes, and the
// remap directory that clones a web of references once per target.
//
// Ownership: a target whose last dependent lets it go deletes itself (a scene node never
// does; the scene owns it). A target that nothing ever referenced is deleted by its creator
// with MaybeAutoDelete.
#pragma once

#include <map>
#include <vector>

#include "RefMessage.h"
#include "Time.h"
#include "WinTypes.h"

class ILoad;
class ISave;
class ReferenceTarget;
class RemapDir;
using RefTargetHandle = ReferenceTarget*;
using IOResult = int;

class Class_ID {
public:
    constexpr Class_ID() = default;
    constexpr Class_ID(DWORD a, DWORD b) : a_(a), b_(b) {}
    constexpr DWORD PartA() const { return a_; }
    constexpr DWORD PartB() const { return b_; }
    constexpr bool operator==(const Class_ID&) const = default;
    constexpr bool operator<(const Class_ID& o) const { return a_ != o.a_ ? a_ < o.a_ : b_ < o.b_; }

private:
    DWORD a_ = 0xFFFFFFFF;
    DWORD b_ = 0xFFFFFFFF;
};

using Interface_ID = Class_ID;
using SClass_ID = DWORD;

constexpr SClass_ID BASENODE_CLASS_ID = 0x00000001;
constexpr SClass_ID GEOMOBJECT_CLASS_ID = 0x00000010;
constexpr SClass_ID PARAMETER_BLOCK2_CLASS_ID = 0x00000082;

// Classes an object may be converted to.
constexpr Class_ID triObjectClassID(0x00000009, 0);
constexpr Class_ID defObjectClassID(0x00000010, 0);
// The generic object interface every object answers through its object base.
constexpr Interface_ID BASEOBJECT_INTERFACE(0x471404B6, 0x71EE66A1);

// Animatable flags.
constexpr DWORD A_RENDER = 0x00400000;
// Set on every maker that a REFMSG_TEST_DEPENDENCY reached.
constexpr DWORD A_DEPENDENCY_TEST = 0x04000000;

// What an interface query returns: an interface known by its id.
class BaseInterface {
public:
    virtual ~BaseInterface() = default;
    virtual Interface_ID GetID() = 0;
};

class Animatable {
public:
    Animatable() = default;
    virtual ~Animatable() = default;
    Animatable(const Animatable&) = delete;
    Animatable& operator=(const Animatable&) = delete;

    virtual Class_ID ClassID() { return Class_ID(); }
    virtual SClass_ID SuperClassID() { return 0; }
    virtual BaseInterface* GetInterface(Interface_ID) { return nullptr; }

    virtual int NumSubs() { return 0; }
    virtual Animatable* SubAnim(int) { return nullptr; }

    void SetAFlag(DWORD mask) { aflag_ |= mask; }
    void ClearAFlag(DWORD mask) { aflag_ &= ~mask; }
    BOOL TestAFlag(DWORD mask) const { return (aflag_ & mask) != 0 ? TRUE : FALSE; }

    // Deletes the object; a plug-in that allocates otherwise overrides it.
    virtual void DeleteThis() { delete this; }

private:
    DWORD aflag_ = 0;
};

class ReferenceMaker : public Animatable {
public:
    ~ReferenceMaker() override;

    virtual int NumRefs() { return 0; }
    virtual RefTargetHandle GetReference(int) { return nullptr; }

    // Makes `target` reference `which`: the old target loses this dependent (and deletes
    // itself when it was its last one), the new one gains it.
    RefResult ReplaceReference(int which, RefTargetHandle target);
    // Drops every reference.
    void DeleteAllRefs();

    // A target this object references changed. REFMSG_TARGET_DELETED comes after the
    // reference was cleared.
    virtual RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle target,
                                       PartID& partId, RefMessage message, BOOL propagate) = 0;

    // The object's own chunks in a scene file (references are saved by the host).
    virtual IOResult Save(ISave* isave);
    virtual IOResult Load(ILoad* iload);

    virtual BOOL IsRefTarget() { return FALSE; }

protected:
    // Stores the pointer only; ReplaceReference keeps the dependents.
    virtual void SetReference(int, RefTargetHandle) {}

private:
    friend class ReferenceTarget;
    // Called by a target that is being deleted: every reference to it is cleared.
    void TargetDeleted(ReferenceTarget* target);

    // Every target this maker is a dependent of, once per dependency, so that a maker
    // destroyed without dropping its references still leaves no dangling dependent behind.
    std::vector<ReferenceTarget*> held_;
};

// Visits dependents; return DEP_ENUM_HALT to stop.
class DependentEnumProc {
public:
    static constexpr int DEP_ENUM_CONTINUE = 0;
    static constexpr int DEP_ENUM_HALT = 1;
    static constexpr int DEP_ENUM_SKIP = 2;
    virtual ~DependentEnumProc() = default;
    virtual int proc(ReferenceMaker* rmaker) = 0;
};

class ReferenceTarget : public ReferenceMaker {
public:
    ~ReferenceTarget() override;

    BOOL IsRefTarget() override { return TRUE; }

    // Calls NotifyRefChanged of every dependent. REFMSG_TEST_DEPENDENCY is the host's own:
    // it marks the dependents (see its definition) instead.
    RefResult NotifyDependents(const Interval& changeInt, PartID partId, RefMessage message,
                               BOOL propagate = TRUE);
    // Visits every dependent, in the order they came, until the procedure halts. 1 when it
    // halted.
    int DoEnumDependents(DependentEnumProc* dep);
    const std::vector<ReferenceMaker*>& Dependents() const { return dependents_; }

    // A copy whose references are the remap directory's clones of this one's.
    virtual RefTargetHandle Clone(RemapDir& remap);

    // Deletes the target now: dependents are told and drop it first.
    void DeleteMe();
    // Deletes the target when nothing references it.
    void MaybeAutoDelete();

    // Whether the target deletes itself when its last dependent lets go.
    virtual bool AutoDelete() { return true; }

    // Dependents that do not hold a numbered reference (a parameter block's node tables).
    void AddDependent(ReferenceMaker* maker);
    // Removes one occurrence; does not delete the target.
    void RemoveDependent(ReferenceMaker* maker);

private:
    static void MarkDependents(ReferenceTarget& target, BOOL propagate,
                               std::vector<ReferenceTarget*>& visited);

    std::vector<ReferenceMaker*> dependents_;
    bool deleting_ = false;
};

// Clones each target once however many makers reference it.
class RemapDir {
public:
    RefTargetHandle CloneRef(RefTargetHandle target);
    // Copies the base object's own state; nothing in the host core.
    void AddEntry(RefTargetHandle from, RefTargetHandle to) { clones_[from] = to; }
    RefTargetHandle FindMapping(RefTargetHandle from) const;

private:
    std::map<RefTargetHandle, RefTargetHandle> clones_;
};
