// The object bases' default answers and the simple object's mesh update.
#include "Object.h"

#include "HeadlessHost.h"
#include "INode.h"
#include "ParamBlock.h"

namespace {

// The generic object interface: every object answers it through the object base.
class BaseObjectInterface final : public BaseInterface {
public:
    Interface_ID GetID() override { return BASEOBJECT_INTERFACE; }
};

}  // namespace

BaseInterface* Object::GetInterface(Interface_ID id) {
    static BaseObjectInterface generic;
    return id == BASEOBJECT_INTERFACE ? &generic : nullptr;
}

SimpleObject2::~SimpleObject2() = default;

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

Mesh* SimpleObject2::GetRenderMesh(TimeValue t, INode*, View&, BOOL& needDelete) {
    UpdateMesh(t);
    needDelete = FALSE;
    return &mesh;
}

int SimpleObject2::CanConvertToType(Class_ID id) {
    return id == triObjectClassID ? TRUE : FALSE;
}

int SimpleObject2::Display(TimeValue t, INode* node, ViewExp*, int) {
    UpdateMesh(t);
    headless::HeadlessHost::Get().RecordMeshDraw(this, node, t);
    return 0;
}

RefResult SimpleObject2::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&,
                                          RefMessage message, BOOL) {
    if (message == REFMSG_CHANGE)
        ivalid.SetEmpty();
    return REF_SUCCEED;
}
