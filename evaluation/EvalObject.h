// What mesh evaluation and the adaptive display need of the scene object: its parameter
// mirror and time parameters, its evaluation memo, its mesh and the mesh's validity, its
// node, and the few host calls made on the object's behalf. The scene object implements this;
// evaluation never reads the parameter block or the registry.
#pragma once

#include <cstdint>

#include "evaluation/Adaptive.h"
#include "evaluation/TimeMapping.h"
#include "host/Box3.h"
#include "host/RefMessage.h"
#include "host/Time.h"

class INode;
class Mesh;
class ViewExp;
struct EvalMemo;
struct ParamMirror;

// Evaluation fields the object holds besides its mesh and validity.
struct EvalObjectState {
    Box3 meshBounds;
    // Cache time of the last build before frame skipping; negative infinity: none.
    TimeValue lastBuildTime = TIME_NegInfinity;
    // Between RenderBegin and RenderEnd.
    bool rendering = false;
    AdaptiveState adaptive;
};

class EvalObject : public TimeTracks {
public:
    virtual ParamMirror& Mirror() = 0;
    virtual EvalObjectState& EvalState() = 0;
    virtual EvalMemo& Memo() = 0;
    // The object's mesh and the interval over which the host may keep it.
    virtual Mesh& EvalMesh() = 0;
    virtual Interval& MeshValidity() = 0;

    // The object is being created interactively (the class descriptor's flag).
    virtual bool CreatingInteractively() = 0;
    // Tells the object's dependents that it changed, so the host evaluates it again.
    virtual void NotifyDependents(const Interval& changeInt, PartID partId, RefMessage message) = 0;
    // The host's own drawing of the object's mesh (SimpleObject::Display).
    virtual int DrawMesh(TimeValue t, INode* node, ViewExp* vpt, int flags) = 0;
    // The scene node that shows the object; null while there is none.
    virtual INode* GetNode() = 0;

protected:
    ~EvalObject() = default;
};
