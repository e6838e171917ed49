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

// The results of a creation mouse procedure.
constexpr int CREATE_CONTINUE = 1;
constexpr int CREATE_STOP = 0;
constexpr int CREATE_ABORT = -1;

class CreateMouseCallBack {
public:
    virtual ~CreateMouseCallBack() = default;
    virtual int proc(ViewExp* vpt, int msg, int point, int flags, int mx, int my, Matrix3& mat) = 0;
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

    // The host's drawing of the mesh in a viewport; the headless host records each draw.
    virtual int Display(TimeValue t, INode* node, ViewExp* vpt, int flags);

    // Any change of a referenced target (the block) makes the mesh invalid.
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle target, PartID& partId,
                               RefMessage message, BOOL propagate) override;
};
