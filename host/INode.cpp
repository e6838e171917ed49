// Scene nodes.
#include "INode.h"

#include "Object.h"

// Drops the node's references before its members are destroyed.
INode::~INode() {
    DeleteAllRefs();
}

void INode::SetObjectRef(Object* object) {
    ReplaceReference(0, object);
}

ObjectState INode::EvalWorldState(TimeValue t) {
    return object_ ? object_->Eval(t) : ObjectState{};
}

RefTargetHandle INode::GetReference(int i) {
    return i == 0 ? object_ : nullptr;
}

void INode::SetReference(int i, RefTargetHandle target) {
    // A target that is not an Object leaves the slot null, because the dynamic_cast yields null.
    if (i == 0)
        object_ = dynamic_cast<Object*>(target);
}

RefResult INode::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message,
                                  BOOL) {
    // Only change messages are counted, and every message is accepted.
    if (message == REFMSG_CHANGE)
        ++changeMessages_;
    return REF_SUCCEED;
}
