// What mesh evaluation and the adaptive display need of the scene object: its parameter
// mirror, its cache link, its mesh and the mesh's validity, its node, and the few host calls
// it makes on the object's behalf. The scene object implements this; evaluation never reads
// the parameter block or the process-wide registry.
#pragma once

#include <cstdint>

#include "evaluation/Adaptive.h"
#include "host/Box3.h"
#include "host/RefMessage.h"
#include "host/Time.h"
#include "registry/CacheLinkOwner.h"

class INode;
class Mesh;
class ViewExp;
struct ParamMirror;

// What the faces now in the mesh need: one more than the largest vertex and texture-vertex
// index they use (0: nothing). Kept with the mesh so that faces kept from an earlier build
// are checked against each new sample's counts without looking at them again.
struct FaceIndexLimits {
    std::uint64_t vertLimit = 0;
    std::uint64_t tvertLimit = 0;
};

// Evaluation fields the object holds besides its mesh and validity.
struct EvalObjectState {
    Box3 meshBounds;
    // Cache time of the last build before frame skipping; negative infinity: none.
    TimeValue lastBuildTime = TIME_NegInfinity;
    // Between RenderBegin and RenderEnd.
    bool rendering = false;
    FaceIndexLimits faceLimits;
    AdaptiveState adaptive;
};

class EvalObject : public CacheLinkOwner {
public:
    virtual ParamMirror& Mirror() = 0;
    virtual EvalObjectState& EvalState() = 0;
    // The object's mesh and the interval over which the host may keep it.
    virtual Mesh& EvalMesh() = 0;
    virtual Interval& MeshValidity() = 0;

    // The object is being created interactively (the class descriptor's flag).
    virtual bool CreatingInteractively() = 0;
    // Tells the object's dependents that it changed, so the host evaluates it again.
    virtual void NotifyDependents(const Interval& changeInt, PartID partId, RefMessage message) = 0;
    // The host's own drawing of the object's mesh (SimpleObject::Display).
    virtual int DrawMesh(TimeValue t, INode* node, ViewExp* vpt, int flags) = 0;
    // Refreshes the current-frame and memory texts while the rollouts that show them are open.
    virtual void UpdateFrameInfo(TimeValue t) = 0;

protected:
    ~EvalObject() = default;
};
