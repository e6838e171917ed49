// What the host's pipeline gives for a node at a time: the evaluated object.
#pragma once

class Object;

struct ObjectState {
    Object* obj = nullptr;
};
