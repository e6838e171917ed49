// The library's scene object: a procedural geometry object whose mesh is rebuilt from a mesh
// cache for each time the host asks for. It owns its parameter block (reference 0, its only
// persisted state) and a CacheLink, its key in the cache registry its class descriptor handed
// it (every cache command, the published interface, the diagnostics and file loading reach
// the registry through the object); it keeps plain copies of
// the parameters that evaluation and display read on every call, and reacts to parameter
// changes, renders, time and selection changes, cloning and scene loads.
#pragma once

#include <array>
#include <memory>

#include "evaluation/Adaptive.h"
#include "evaluation/EvalMemo.h"
#include "evaluation/ParamMirror.h"
#include "evaluation/TimeMapping.h"
#include "host/Box3.h"
#include "host/FunctionPublishing.h"
#include "host/Object.h"
#include "host/ParamBlockDesc.h"
#include "host/SaveLoad.h"
#include "plugin/ParamReads.h"
#include "plugin/Rollouts.h"
#include "registry/CacheLink.h"
#include "registry/CacheLinkOwner.h"

class CacheHolder;
class CacheRegistry;
class IQuillstreamDiagnostics;
struct NotifyInfo;

// Class and interface ids.
constexpr Class_ID ZIRUDADAVOZARA_CLASS_ID(0x000F3DDD, 0xFFFFFFFF);
constexpr Interface_ID QUILLSTREAM_INTERFACE(0x000F3DDD, 0xFFFFFFFE);

// The rollouts the object's dialog procedures show, by the order of their windows.
enum RolloutWindow { kAboutRollout, kCacheRollout, kStatsRollout, kAdaptiveRollout };

constexpr int kGizmoPlanarPoints = 232;
constexpr int kGizmoSpatialPoints = 337;
constexpr int kGizmoPoints = kGizmoPlanarPoints + kGizmoSpatialPoints;

// What the object keeps of its builds and draws besides its mesh and the mesh's validity.
struct ObjectEvalState {
    Box3 meshBounds;
    // Cache time of the last build before frame skipping; negative infinity: none.
    TimeValue lastBuildTime = TIME_NegInfinity;
    // Between RenderBegin and RenderEnd.
    bool rendering = false;
    AdaptiveState adaptive;
};

class ZirudadaVozaraObject : public SimpleObject2,
                             public PostLoadCallback,
                             public FPMixinInterface,
                             public TimeChangeCallback,
                             public CacheLinkOwner {
public:
    // Registered in `registry` (null: in none, and then it plays nothing).
    ZirudadaVozaraObject(BOOL loading, CacheRegistry* registry);
    ~ZirudadaVozaraObject() override;

    // --- identity, references ---
    Class_ID ClassID() override { return ZIRUDADAVOZARA_CLASS_ID; }
    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override;
    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override;
    IParamBlock2* ParamBlock() const { return pblock_; }

    // --- host calls ---
    BaseInterface* GetInterface(Interface_ID id) override;
    Interface_ID GetID() override { return QUILLSTREAM_INTERFACE; }
    void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) override;
    void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) override;
    int RenderBegin(TimeValue t, ULONG flags = 0) override;
    int RenderEnd(TimeValue t) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle target, PartID& partId,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    IOResult Load(ILoad* iload) override;
    void proc(ILoad* iload) override;  // after loading
    void TimeChanged(TimeValue t) override;
    CreateMouseCallBack* GetCreateMouseCallBack() override;
    // Viewport drawing, picking and bounds: the mesh as the host draws it, then the gizmo and
    // the node's name when they are shown.
    int Display(TimeValue t, INode* inode, ViewExp* vpt, int flags) override;
    int HitTest(TimeValue t, INode* inode, int type, int crossing, int flags, IPoint2* p,
                ViewExp* vpt) override;
    void GetWorldBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box) override;
    void GetLocalBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box) override;
    int CanConvertToType(Class_ID id) override;
    void InvalidateUI() override;
    void BuildMesh(TimeValue t) override;

    // --- the published interface "Quillstream" ---
    FPInterfaceDesc* GetDesc() override;
    FPStatus Invoke(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

    // --- offered to the rest of the library ---
    enum class FileUpdate { Unnamed, NotAttempted, Loaded, Failed };
    // Loads the file named by "filename"; nothing is tried without a name (Unnamed) or with
    // one shorter than eight characters. `sceneLoading`: run while the host opens or merges a
    // scene.
    FileUpdate UpdateFileStatus(bool sceneLoading = false);
    // Non-zero when the file was loaded.
    int UpdateFile() { return UpdateFileStatus() == FileUpdate::Loaded ? 1 : 0; }
    void RebuildGizmo();
    void RefreshMirror();
    // The scene node that shows the object; null while there is none.
    INode* GetNode();
    void TakeLoadedCache(const CacheHolder* cache, const hmf::InfoBlock* info) override;
    void ShowCacheChanged() override;
    const wchar_t* NamedFile() const override;
    // The registry the object is in (the one its descriptor handed it); null when none.
    CacheRegistry* Registry() const { return link_.Registry(); }
    // The object's cache in it; null when none.
    CacheHolder* Cache();
    // The file or its contents changed under the object: nothing in the mesh is reused.
    void CacheContentsChanged();
    // The window of a rollout while it is open; null otherwise.
    HWND RolloutHWnd(RolloutWindow which) const { return rolloutWindows_[which]; }
    void SetRolloutHWnd(RolloutWindow which, HWND hwnd) { rolloutWindows_[which] = hwnd; }
    // Where the open-file dialog was last left for this object.
    DialogPlacement& OpenDialogPlacement() { return openDialogPlacement_; }
    // Whether the last build filled the mesh from a sample.
    bool LastBuildFilled() const { return lastBuildFilled_; }
    float RadiusMirror() const { return radius_; }
    const Box3& GizmoBox() const { return gizmoBox_; }
    // The gizmo's outline at the radius, made when first asked for: most objects of a crowd
    // never draw theirs.
    const std::array<Point3, kGizmoPoints>& GizmoPoints() const;

    // Rewrites the current-frame and memory texts for scene time t while the rollouts that
    // show them are open.
    void UpdateFrameInfo(TimeValue t);

    // How the object maps scene time t to cache time: its time parameters read for t.
    TimeMap TimeMapAt(TimeValue t) const;
    // The mesh built so far no longer holds: the host is told to evaluate the object again.
    void InvalidateMesh(PartID partId = PART_ALL);

    // --- CacheLinkOwner: what the registry needs ---
    CacheLink& GetCacheLink() override { return link_; }

    // --- evaluation's parts, as the object keeps them ---
    EvalMemo& Memo() { return memo_; }
    const ParamMirror& Mirror() const { return mirror_; }
    ObjectEvalState& EvalState() { return state_; }
    const ObjectEvalState& EvalState() const { return state_; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    int Call(FunctionID fid, FPParams* p, FPValue& result);
    int AddObject(INode* node);
    void ReactToParameter(ParamID id);
    void ReactToMirroredParam(MirroredParam::Reaction reaction);
    // Applies the adaptive group of the node's selection (see ApplySelectionState).
    void ApplySelection(bool force);
    // Nothing built so far holds (the strength changed).
    void ResetEvaluation();
    void ApplyRangeTypes(bool rebuildAlways);
    void FillGizmoPoints(std::array<Point3, kGizmoPoints>& points) const;
    void InvalidateBuild();
    static void SelectionSetChanged(void* param, NotifyInfo* info);

    IParamBlock2* pblock_ = nullptr;
    float radius_ = 3.0f;
    std::array<HWND, 4> rolloutWindows_{};
    DialogPlacement openDialogPlacement_;
    bool edited_ = false;  // between BeginEditParams and EndEditParams
    INode* ownerNode_ = nullptr;
    Box3 gizmoBox_;
    mutable std::unique_ptr<std::array<Point3, kGizmoPoints>> gizmoPoints_;
    CacheLink link_;
    EvalMemo memo_;
    ParamMirror mirror_;
    ObjectEvalState state_;
    bool lastBuildFilled_ = false;
    std::unique_ptr<IQuillstreamDiagnostics> diagnostics_;
};
