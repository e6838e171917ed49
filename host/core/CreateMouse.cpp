// Playing a mouse sequence through a creation procedure.
#include "host/core/CreateMouse.h"

#include "host/ClassDesc.h"
#include "host/INode.h"
#include "host/Viewport.h"
#include "host/core/Host.h"

namespace hostcore {

// The node is kept only when the procedure's last answer is CREATE_STOP. Any other ending deletes
// it: an abort, or events that ran out while it still answered CREATE_CONTINUE. EndCreate runs on
// every path, including the early return when the object gives no callback.
CreationResult PlayCreation(ClassDesc2& cd, ViewExp& vpt, const std::vector<MouseEvent>& events,
                            const std::wstring& nodeName) {
    CreationResult out;
    Interface* ip = GetCOREInterface();
    cd.BeginCreate(ip);
    // The result is cast through Animatable so that dynamic_cast can reject a created class that
    // is not an Object. That null takes the abort path below, the same as an object without a
    // creation callback.
    auto* object = dynamic_cast<Object*>(static_cast<Animatable*>(cd.Create(FALSE)));
    CreateMouseCallBack* cb = object ? object->GetCreateMouseCallBack() : nullptr;
    if (!cb) {
        if (object)
            object->DeleteThis();
        cd.EndCreate(ip);
        out.result = CREATE_ABORT;
        return out;
    }
    Scene& scene = Host::Get().GetScene();
    INode* node = scene.CreateNode(object, nodeName);
    // The matrix lives for the whole creation, as the host's node transform does.
    Matrix3 mat;
    int points = 0;
    for (const MouseEvent& e : events) {
        int msg = MOUSE_FREEMOVE;
        // The point index is the number of clicks before this event. For example, Press, Drag,
        // Release are sent with points 0, 1, 1, and a second Press after them gets 2.
        int point = points;
        switch (e.type) {
            case MouseEvent::FreeMove:
                msg = MOUSE_FREEMOVE;
                break;
            case MouseEvent::Drag:
                msg = MOUSE_MOVE;
                break;
            case MouseEvent::Press:
            case MouseEvent::Release:
                msg = MOUSE_POINT;
                ++points;
                break;
            case MouseEvent::Cancel:
                msg = MOUSE_ABORT;
                break;
        }
        out.messages.push_back(msg);
        out.result = cb->proc(&vpt, msg, point, e.flags, IPoint2{e.x, e.y}, mat);
        // The node's transform is copied from the matrix after every message, so it follows
        // whatever the procedure last wrote, even on the message that ends creation.
        node->SetNodeTM(0, mat);
        if (out.result != CREATE_CONTINUE)
            break;
    }
    out.tm = mat;
    if (out.result == CREATE_STOP)
        out.node = node;
    else
        scene.DeleteNode(node);
    cd.EndCreate(ip);
    return out;
}

}  // namespace hostcore
