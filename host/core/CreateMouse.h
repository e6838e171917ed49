// The host core's interactive creation: it plays a sequence of mouse events through an
// object's creation procedure as the host's create mode does (the class descriptor's begin and
// end, a new object in a new node, the point index counted by clicks, the node's transform
// following the procedure's matrix), and discards the object when the procedure aborts.
#pragma once

#include <string>
#include <vector>

#include "host/Matrix3.h"
#include "host/Object.h"

class ClassDesc2;
class ViewExp;

namespace hostcore {

struct MouseEvent {
    // A move with no button held, the button going down, a move while it is held, the button
    // coming up, and a cancel (right button or ESC).
    enum Type { FreeMove, Press, Drag, Release, Cancel } type;
    int x = 0;
    int y = 0;
    int flags = 0;  // MOUSE_CTRL, MOUSE_SHIFT, MOUSE_ALT
};

struct CreationResult {
    // The procedure's last answer; CREATE_CONTINUE when the events ran out first (the host
    // then discards the object as a cancel does).
    int result = CREATE_CONTINUE;
    // The node of the object created; null when it was discarded.
    INode* node = nullptr;
    Matrix3 tm;
    // The messages the procedure received, in order.
    std::vector<int> messages;
};

CreationResult PlayCreation(ClassDesc2& cd, ViewExp& vpt, const std::vector<MouseEvent>& events,
                            const std::wstring& nodeName = L"Object001");

}  // namespace hostcore
