// Scene objects as the host sees them: the object base (conversion, interfaces, editing,
// rendering, creation), geometric objects, and the procedural simple object that keeps a
// mesh, the interval over which the mesh is valid and a parameter block, and rebuilds the mesh
// when asked for a time outside that interval.
#pragma once

#include "Interface.h"
#include "Mesh.h"
#include "ObjectState.h"
#include "Reference.h"

class INode;
class IParamBlock2;
class ViewExp;
class Object;
struct IPoint2;

// The results of a creation mouse procedure.
constexpr int CREATE_CONTINUE = 1;
constexpr int CREATE_STOP = 0;
constexpr int CREATE_ABORT = -1;

// Mouse messages to a creation procedure, and the modifier flags that come with them.
constexpr int MOUSE_ABORT = 0;
constexpr int MOUSE_POINT = 1;
constexpr int MOUSE_MOVE = 2;
constexpr int MOUSE_FREEMOVE = 6;
constexpr int MOUSE_SHIFT = 0x1;
constexpr int MOUSE_CTRL = 0x2;
constexpr int MOUSE_ALT = 0x4;

class CreateMouseCallBack {
public:
    virtual ~CreateMouseCallBack() = default;
    virtual int proc(ViewExp* vpt, int msg, int point, int flags, IPoint2 m, Matrix3& mat) = 0;
    virtual int override(int mode) { return mode; }
    virtual BOOL StartNewCreation() { return TRUE; }
    virtual BOOL TolerateOrthoMode() { return FALSE; }
};

// A render's view of the scene (nothing the library reads).
struct View {};

class Object : public ReferenceTarget {
public:
    virtual int CanConvertToType(Class_ID) { return FALSE; }
    virtual Object* ConvertToType(TimeValue, Class_ID) { return nullptr; }
    virtual void GetCollapseTypes(std::vector<Class_ID>& types) { types.clear(); }

    BaseInterface* GetInterface(Interface_ID id) override;

    virtual void BeginEditParams(IObjParam*, ULONG, Animatable*) {}
    virtual void EndEditParams(IObjParam*, ULONG, Animatable*) {}
    virtual int RenderBegin(TimeValue, ULONG = 0) { return 0; }
    virtual int RenderEnd(TimeValue) { return 0; }
    virtual CreateMouseCallBack* GetCreateMouseCallBack() { return nullptr; }
    virtual void InvalidateUI() {}

    // Viewport drawing, picking and bounds; an object without them draws nothing.
    virtual int Display(TimeValue, INode*, ViewExp*, int) { return 0; }
    // 1 on a hit.
    virtual int HitTest(TimeValue, INode*, int, int, int, IPoint2*, ViewExp*) { return 0; }
    virtual void GetWorldBoundBox(TimeValue, INode*, ViewExp*, Box3& box) { box.Init(); }
    virtual void GetLocalBoundBox(TimeValue, INode*, ViewExp*, Box3& box) { box.Init(); }

    // The pipeline's evaluation at t.
    virtual ObjectState Eval(TimeValue) { return ObjectState{this}; }
    virtual Interval ObjectValidity(TimeValue) { return FOREVER; }
};

class GeomObject : public Object {
public:
    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
    // The mesh a render uses at t; `needDelete` set when the caller owns it.
    virtual Mesh* GetRenderMesh(TimeValue, INode*, View&, BOOL& needDelete) {
        needDelete = FALSE;
        return nullptr;
    }
};

class SimpleObject2 : public GeomObject {
public:
    ~SimpleObject2() override;

    // The object's mesh, and the interval over which it holds for the current settings.
    Mesh mesh;
    Interval ivalid = NEVER;
    // The parameter block the object keeps as a reference; set by the object's SetReference.
    IParamBlock2* pblock2 = nullptr;
    BOOL suspendSnap = FALSE;

    // Fills `mesh` and `ivalid` for t.
    virtual void BuildMesh(TimeValue t) = 0;
    // Rebuilds the mesh unless it is valid at t.
    void UpdateMesh(TimeValue t);

    ObjectState Eval(TimeValue t) override;
    Interval ObjectValidity(TimeValue t) override;
    Mesh* GetRenderMesh(TimeValue t, INode* node, View& view, BOOL& needDelete) override;
    int CanConvertToType(Class_ID id) override;

    // The host's drawing of the mesh in a viewport: counted by the host core, and drawn
    // into the viewport's window (when there is one) with the node's object transform.
    int Display(TimeValue t, INode* node, ViewExp* vpt, int flags) override;
    // The host's pick of the mesh against a `type` region of 4 pixels about `p`.
    int HitTest(TimeValue t, INode* node, int type, int crossing, int flags, IPoint2* p,
                ViewExp* vpt) override;
    void GetWorldBoundBox(TimeValue t, INode* node, ViewExp* vpt, Box3& box) override;
    void GetLocalBoundBox(TimeValue t, INode* node, ViewExp* vpt, Box3& box) override;

    // Any change of a referenced target (the block) makes the mesh invalid.
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle target, PartID& partId,
                               RefMessage message, BOOL propagate) override;
};
