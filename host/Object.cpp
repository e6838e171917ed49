// The object bases' default answers and the simple object's mesh update.
#include "Object.h"

#include "HostCore.h"
#include "INode.h"
#include "ParamBlock.h"
#include "Viewport.h"

namespace {

// The generic object interface: every object answers it through the object base.
class BaseObjectInterface final : public BaseInterface {
public:
    Interface_ID GetID() override { return BASEOBJECT_INTERFACE; }
};

}  // namespace

// One function-static instance is shared by every object; any other id gives null.
BaseInterface* Object::GetInterface(Interface_ID id) {
    static BaseObjectInterface generic;
    return id == BASEOBJECT_INTERFACE ? &generic : nullptr;
}

SimpleObject2::~SimpleObject2() = default;

// Only a time outside `ivalid` triggers BuildMesh. `ivalid` starts as NEVER, so the first call
// always builds, and NotifyRefChanged empties it to force the next rebuild.
void SimpleObject2::UpdateMesh(TimeValue t) {
    if (!ivalid.InInterval(t))
        BuildMesh(t);
}

ObjectState SimpleObject2::Eval(TimeValue t) {
    UpdateMesh(t);
    return ObjectState{this};
}

Interval SimpleObject2::ObjectValidity(TimeValue t) {
    UpdateMesh(t);
    return ivalid;
}

// The object's own member mesh is returned, so the caller must not delete it; its contents may
// change at the next rebuild.
Mesh* SimpleObject2::GetRenderMesh(TimeValue t, INode*, View&, BOOL& needDelete) {
    UpdateMesh(t);
    needDelete = FALSE;
    return &mesh;
}

int SimpleObject2::CanConvertToType(Class_ID id) {
    return id == triObjectClassID ? TRUE : FALSE;
}

// The host core counts the draw even without a viewport; with no node, the mesh is drawn with a
// default Matrix3 and no vertex ticks.
int SimpleObject2::Display(TimeValue t, INode* node, ViewExp* vpt, int) {
    UpdateMesh(t);
    hostcore::Core().RecordMeshDraw(this, node, t);
    if (vpt) {
        GraphicsWindow* gw = vpt->getGW();
        gw->setTransform(node ? node->GetObjectTM(t) : Matrix3());
        gw->mesh(mesh, node && node->GetVertTicks());
    }
    return 0;
}

// A null viewport is no hit and builds nothing. Otherwise the render limits are switched to
// picking without lighting, the mesh is drawn only to set the hit code, and the caller's limits
// are then put back.
int SimpleObject2::HitTest(TimeValue t, INode* node, int type, int crossing, int, IPoint2* p,
                           ViewExp* vpt) {
    if (!vpt)
        return 0;
    UpdateMesh(t);
    GraphicsWindow* gw = vpt->getGW();
    HitRegion region;
    MakeHitRegion(region, type, crossing, 4, p);
    gw->setHitRegion(&region);
    const DWORD limits = gw->getRndLimits();
    gw->setRndLimits((limits | GW_PICK) & ~GW_ILLUM);
    gw->clearHitCode();
    gw->setTransform(node ? node->GetObjectTM(t) : Matrix3());
    gw->mesh(mesh, node && node->GetVertTicks());
    const int hit = gw->checkHitCode() ? 1 : 0;
    gw->setRndLimits(limits);
    return hit;
}

void SimpleObject2::GetLocalBoundBox(TimeValue t, INode*, ViewExp*, Box3& box) {
    UpdateMesh(t);
    box = mesh.getBoundingBox();
}

// The mesh's box is taken through the node's object transform, or through a default Matrix3 when
// there is no node.
void SimpleObject2::GetWorldBoundBox(TimeValue t, INode* node, ViewExp*, Box3& box) {
    UpdateMesh(t);
    const Matrix3 tm = node ? node->GetObjectTM(t) : Matrix3();
    box = mesh.getBoundingBox(&tm);
}

// Only REFMSG_CHANGE empties the interval; other messages leave the mesh as it is.
RefResult SimpleObject2::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&,
                                          RefMessage message, BOOL) {
    if (message == REFMSG_CHANGE)
        ivalid.SetEmpty();
    return REF_SUCCEED;
}
