// The scene object: construction, references, the reactions to parameter changes, editing,
// rendering, cloning, scene loads, time and selection changes, and destruction.
#include "ZirudadaVozaraObject.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "cachefile/Format.h"
#include "evaluation/MeshBuilder.h"
#include "evaluation/StaticSpans.h"
#include "evaluation/TimeMapping.h"
#include "host/ClassDesc.h"
#include "host/INode.h"
#include "host/Notify.h"
#include "host/ParamBlock.h"
#include "host/Viewport.h"
#include "plugin/CacheCommands.h"
#include "plugin/FileLoading.h"
#include "plugin/GizmoOutline.h"
#include "plugin/Module.h"
#include "plugin/ObjectDiagnostics.h"
#include "plugin/ParamIds.h"
#include "plugin/ParamReads.h"
#include "plugin/QuillstreamDiagnostics.h"
#include "plugin/QuillstreamParamBlock.h"
#include "plugin/Rollouts.h"
#include "plugin/ZirudadaVozaraClassDesc.h"
#include "plugin/ZirudadaVozaraObjCreateCallBack.h"
#include "registry/CacheRegistry.h"
#include "ui/FrameInfo.h"

namespace {

// Collects the scene nodes among an object's dependents.
class MyEnumProc final : public DependentEnumProc {
public:
    // Implements the scene object's lifetime and its reactions. The constructor registers the
    // cache link, makes the parameter block and hooks time and selection notifications; the
    // destructor removes them again. Parameter changes arrive through NotifyRefChanged: mirrored
    // parameters are copied into mirror_ and then get a table-given reaction, while the others get
    // their own handlers. A path that makes earlier builds stale empties ivalid and sets
    // lastBuildTime to negative infinity. Loading and cloning both end in proc, which reapplies
    // the range types, loads the named file and refreshes the gizmo and mirror from the block.
    int proc(ReferenceMaker* rmaker) override {
        if (rmaker->SuperClassID() == BASENODE_CLASS_ID)
            nodes.push_back(static_cast<INode*>(rmaker));
        return DEP_ENUM_CONTINUE;
    }
    std::vector<INode*> nodes;
};

// "frameScale" as the mapping integrates it: its controller, or its plain value without one.
SpeedTrack SpeedTrackOf(const IParamBlock2& block) {
    if (const Control* control = block.GetController(pb_frameScale))
        return SpeedTrack(*control);
    // Without a controller, the value is read once at time 0 as a constant speed, and the validity
    // of that read is discarded.
    float speed = 0.0f;
    Interval ignored = FOREVER;
    block.GetValue(pb_frameScale, 0, speed, ignored);
    return SpeedTrack(speed);
}

}  // namespace

ZirudadaVozaraObject::ZirudadaVozaraObject(BOOL loading, CacheRegistry* registry) {
    // A null registry leaves the link unregistered, and then Cache() returns null. The destructor
    // unregisters only when Registry() is non-null.
    if (registry)
        registry->Register(&link_);
    state_.adaptive.timer.Init();

    // RefreshMirror and RebuildGizmo below cope with a pblock_ that is still null: the first skips
    // its read, and the second falls back to radius 3.
    GetZirudadaVozaraDesc()->MakeAutoParamBlocks(this);

    link_.owner = this;
    state_.adaptive.lastDrawTime = 0.0f;
    state_.adaptive.skipFactor = 1;
    state_.adaptive.vertexMode = 0;
    state_.adaptive.lastSelected = 0;
    radius_ = 3.0f;

    // A loading object's block is not read yet; proc refreshes the mirror once the load has
    // finished.
    if (!loading)
        RefreshMirror();

    ownerNode_ = nullptr;
    gizmoBox_.MakeCube(Point3(0.0f, 0.0f, 0.0f), 1.0f);
    // A new object shows its gizmo at the radius it starts with; a loaded one rebuilds it once
    // its block is read.
    if (!loading)
        RebuildGizmo();

    // Both callbacks carry this object's pointer and are removed in the destructor.
    GetCOREInterface()->RegisterTimeChangeCallback(this);
    RegisterNotification(&ZirudadaVozaraObject::SelectionSetChanged, this,
                         NOTIFY_SELECTIONSET_CHANGED);

    rolloutWindows_.fill(nullptr);
    // Negative infinity marks that no build has happened yet.
    state_.lastBuildTime = TIME_NegInfinity;
}

ZirudadaVozaraObject::~ZirudadaVozaraObject() {
    // A host ends the edit of an object before it deletes it. Should one not, the rollouts'
    // procedures, which hold the object, close with it instead of outliving it.
    if (edited_)
        EndEditParams(EditingInterface(), 0, nullptr);
    GetCOREInterface()->UnRegisterTimeChangeCallback(this);
    UnRegisterNotification(&ZirudadaVozaraObject::SelectionSetChanged, this,
                           NOTIFY_SELECTIONSET_CHANGED);
    if (CacheRegistry* registry = Registry())
        registry->Unregister(&link_);
    DeleteAllRefs();
}

// --- references ---

RefTargetHandle ZirudadaVozaraObject::GetReference(int i) {
    return i == 0 ? pblock_ : nullptr;
}

void ZirudadaVozaraObject::SetReference(int i, RefTargetHandle target) {
    if (i != 0)
        return;
    // Only a block of this class's descriptor is taken.
    auto* block = dynamic_cast<IParamBlock2*>(target);
    // A block from any other descriptor is stored as null, so pblock_ is either null or a block of
    // this class's descriptor.
    if (block && &block->GetDesc() != &GetQuillstreamParamBlockDesc())
        block = nullptr;
    pblock_ = block;
    // The base class's pblock2 is kept equal to pblock_.
    pblock2 = block;
}

Animatable* ZirudadaVozaraObject::SubAnim(int i) {
    return i == 0 ? pblock_ : nullptr;
}

BaseInterface* ZirudadaVozaraObject::GetInterface(Interface_ID id) {
    if (id == QUILLSTREAM_INTERFACE)
        return static_cast<FPMixinInterface*>(this);
    if (id == QUILLSTREAM_DIAGNOSTICS_INTERFACE) {
        try {
            // The diagnostics object is made on the first request and then kept. If making it
            // throws, null is returned and a later request tries again.
            if (!diagnostics_)
                diagnostics_ = MakeDiagnostics(*this);
        } catch (const std::exception&) {
            return nullptr;
        }
        return diagnostics_.get();
    }
    return SimpleObject2::GetInterface(id);
}

int ZirudadaVozaraObject::CanConvertToType(Class_ID id) {
    // Triangle and deformable objects are accepted here; every other type is decided by the base
    // class.
    if (id == triObjectClassID || id == defObjectClassID)
        return TRUE;
    return SimpleObject2::CanConvertToType(id);
}

void ZirudadaVozaraObject::InvalidateUI() {
    GetQuillstreamParamBlockDesc().InvalidateUI();
}

CreateMouseCallBack* ZirudadaVozaraObject::GetCreateMouseCallBack() {
    ZirudadaVozaraObjCreateCallBack& callback = ZirudadaVozaraCreateCallBack();
    // The one shared callback is re-pointed at whichever object the host asked last.
    callback.SetObj(this);
    return &callback;
}

// --- the mirror, the gizmo, the mapping's reads ---

void ZirudadaVozaraObject::RefreshMirror() {
    if (pblock_)
        ReadParamMirror(mirror_, *pblock_);
}

void ZirudadaVozaraObject::RebuildGizmo() {
    // The radius is read at time 0. For r = 3, the box spans -3..3 in x and y and starts at z = 0.
    radius_ = pblock_ ? pblock_->GetFloat(pb_radius, 0) : 3.0f;
    const float r = radius_;
    gizmoBox_ = Box3(Point3(-r, -r, 0.0f), Point3(r, r, 0.73216f * r));
    // An outline that already exists is refilled at the new radius. One not yet made is left
    // alone, and GizmoPoints makes it on first use.
    if (gizmoPoints_)
        FillGizmoPoints(*gizmoPoints_);
}

const std::array<Point3, kGizmoPoints>& ZirudadaVozaraObject::GizmoPoints() const {
    if (!gizmoPoints_) {
        gizmoPoints_ = std::make_unique<std::array<Point3, kGizmoPoints>>();
        FillGizmoPoints(*gizmoPoints_);
    }
    return *gizmoPoints_;
}

void ZirudadaVozaraObject::FillGizmoPoints(std::array<Point3, kGizmoPoints>& points) const {
    const GizmoOutline& outline = UnitGizmoOutline();
    // Unit outline points are scaled by the diameter: with radius 3, a unit point (0.5, 0, 0)
    // lands at (3, 0, 0). Planar points also get z set to 0. The planar and spatial lists together
    // fill the array through k, which is not bounds-checked.
    const float s = 2.0f * radius_;
    size_t k = 0;
    for (const Point3& p : outline.planar)
        points[k++] = Point3(p.x * s, p.y * s, 0.0f);
    for (const Point3& p : outline.spatial)
        points[k++] = p * s;
}

TimeMap ZirudadaVozaraObject::TimeMapAt(TimeValue t) const {
    TimeMap map;
    map.timeType = mirror_.timeType;
    map.frameOffset = mirror_.frameOffset;
    map.ticksPerFrame = GetTicksPerFrame();
    // Offset mode needs only the mirrored offset. Scale mode adds the speed track and the block's
    // validity at t. Every other mode reads the frame track at t, together with that track's own
    // validity.
    switch (map.timeType) {
        case kTimeOffset:
            break;
        case kTimeScale:
            if (pblock_) {
                map.speed = SpeedTrackOf(*pblock_);
                map.paramsValid = pblock_->GetValidity(t);
            }
            break;
        default:
            if (pblock_) {
                int track = 0;
                pblock_->GetValue(pb_frameTrackview, t, track, map.trackValid);
                map.trackTime = track;
            }
            break;
    }
    return map;
}

// --- reactions to parameter changes ---

RefResult ZirudadaVozaraObject::NotifyRefChanged(const Interval& changeInt, RefTargetHandle target,
                                                 PartID& partId, RefMessage message,
                                                 BOOL propagate) {
    const RefResult result =
        SimpleObject2::NotifyRefChanged(changeInt, target, partId, message, propagate);
    // The base class handles the message first. Then only changes of this object's own block are
    // acted on: LastNotifyParamID names the changed parameter, and any id below 0 or above
    // pb_useSelectedPlayback is ignored.
    if (message == REFMSG_CHANGE && target && target == pblock_) {
        const ParamID id = pblock_->LastNotifyParamID();
        if (id >= 0 && id <= pb_useSelectedPlayback)
            ReactToParameter(id);
    }
    return result;
}

void ZirudadaVozaraObject::ReactToParameter(ParamID id) {
    IParamBlock2& pb = *pblock_;
    // Mirrored parameters take the table's path and return here; only parameters outside the table
    // reach the switch.
    if (const MirroredParam* mirrored = FindMirroredParam(id)) {
        mirrored->copy(mirror_, pb);
        ReactToMirroredParam(mirrored->reaction);
        return;
    }
    switch (id) {
        case pb_radius:
            RebuildGizmo();
            break;
        case pb_strength:
            ResetEvaluation();
            break;
        case pb_inType:
        case pb_outType:
            // Passing false recomputes the spans only if the pair differs from the one in memo_.
            // ivalid and lastBuildTime are then cleared, so the mesh is built again either way.
            ApplyRangeTypes(false);
            ivalid.SetEmpty();
            state_.lastBuildTime = TIME_NegInfinity;
            // Also a script's change: a combo box showing a stale type would write it back.
            ShowParamRolloutRangeTypes(*this);
            break;
        case pb_filename:
            // Text displays are rewritten only while the cache rollout's window is open.
            if (rolloutWindows_[kCacheRollout])
                ShowCacheRolloutTexts(*this);
            break;
        case pb_notes:
            if (rolloutWindows_[kCacheRollout])
                ShowCacheRolloutNotes(*this);
            break;
        default:
            break;
    }
}

void ZirudadaVozaraObject::ReactToMirroredParam(MirroredParam::Reaction reaction) {
    using Reaction = MirroredParam::Reaction;
    switch (reaction) {
        case Reaction::None:
            break;
        case Reaction::Regimes:
        case Reaction::RegimesAndSelection:
            // Regimes are derived from the block's own regime parameters into mirror_.
            // RegimesAndSelection then reapplies the selection group with force.
            DeriveRegimes(mirror_, ReadOwnRegimes(*pblock_));
            if (reaction == Reaction::RegimesAndSelection)
                ApplySelection(true);
            break;
        case Reaction::Selection:
            ApplySelection(true);
            break;
        case Reaction::RegimesRolloutAndSelection:
            DeriveRegimes(mirror_, ReadOwnRegimes(*pblock_));
            // The adaptive rollout is refreshed after deriving and before the selection is
            // applied, so its controls show the new groups.
            RefreshAdaptiveRollout(*this);
            ApplySelection(true);
            break;
        case Reaction::ResetEvaluation:
            ResetEvaluation();
            break;
    }
}

// The memo, the mesh validity and the last build time are cleared together.
void ZirudadaVozaraObject::ResetEvaluation() {
    memo_.ResetEvaluationState();
    ivalid.SetEmpty();
    state_.lastBuildTime = TIME_NegInfinity;
}

// Takes "inType" and "outType" as they are now; the spans are rebuilt when the pair changed
// (or always, when asked).
void ZirudadaVozaraObject::ApplyRangeTypes(bool rebuildAlways) {
    // Both types are read at time 0. memo_ keeps the pair last used, so an unchanged pair skips
    // ComputeStaticSpans. Cache() is null when there is no registry.
    const int in = pblock_->GetInt(pb_inType, 0);
    const int out = pblock_->GetInt(pb_outType, 0);
    if (!rebuildAlways && in == memo_.inType && out == memo_.outType)
        return;
    memo_.inType = in;
    memo_.outType = out;
    ComputeStaticSpans(memo_, Cache());
}

CacheHolder* ZirudadaVozaraObject::Cache() {
    CacheRegistry* registry = Registry();
    return registry ? registry->GetCache(&link_) : nullptr;
}

void ZirudadaVozaraObject::InvalidateMesh(PartID partId) {
    ivalid.SetEmpty();
    NotifyDependents(FOREVER, partId, REFMSG_CHANGE, TRUE);
}

void ZirudadaVozaraObject::InvalidateBuild() {
    state_.lastBuildTime = TIME_NegInfinity;
    InvalidateMesh(PART_ALL);
}

void ZirudadaVozaraObject::ApplySelection(bool force) {
    // This step is skipped during interactive creation and while no node shows the object.
    if (ZirudadaVozaraCreating())
        return;
    INode* node = GetNode();
    if (!node)
        return;
    const int ticks = node->GetVertTicks();
    // ApplySelectionState decides, from the node's selection and its current vertex ticks, whether
    // anything changes. Only when it reports a change is the mesh invalidated, the ticks set if
    // they differ, and dependents told about the geometry.
    if (!ApplySelectionState(state_.adaptive, mirror_, node->Selected() != 0, ticks, force))
        return;
    ivalid.SetEmpty();
    if (state_.adaptive.vertexMode != ticks)
        node->SetVertTicks(state_.adaptive.vertexMode);
    NotifyDependents(FOREVER, PART_GEOM, REFMSG_CHANGE, TRUE);
}

void ZirudadaVozaraObject::CacheContentsChanged() {
    memo_.ResetEvaluationState();
    InvalidateBuild();
}

// --- loading ---

ZirudadaVozaraObject::FileUpdate ZirudadaVozaraObject::UpdateFileStatus(bool sceneLoading) {
    if (!link_.owner || !pblock_)
        return FileUpdate::NotAttempted;
    // The name is read once: the load works on this copy.
    const std::wstring path = pblock_->GetStr(pb_filename, 0);
    if (path.empty())
        return FileUpdate::Unnamed;
    // Example: a seven-character name returns NotAttempted without any load, while an
    // eight-character name goes on.
    if (path.size() < 8)
        return FileUpdate::NotAttempted;
    // Without a registry there is nowhere to load into, so the mesh is invalidated and the update
    // counts as failed.
    if (!Registry()) {
        InvalidateMesh(PART_ALL);
        return FileUpdate::Failed;
    }
    int maintainFrameRate = TRUE;
    Interval ignored = FOREVER;
    // If the block cannot give the setting, maintaining the frame rate stays on.
    if (!pblock_->GetValue(pb_maintainFrameRate, 0, maintainFrameRate, ignored))
        maintainFrameRate = TRUE;
    // Every object of the cache, this one among them, rebuilds and tells its dependents once.
    const int result = ReloadFromScene(*this, path, maintainFrameRate != 0, sceneLoading);
    return result ? FileUpdate::Loaded : FileUpdate::Failed;
}

IOResult ZirudadaVozaraObject::Load(ILoad* iload) {
    // The post-load callback is registered before the base load, so proc runs after the block has
    // been read.
    iload->RegisterPostLoadCallback(this);
    return SimpleObject2::Load(iload);
}

void ZirudadaVozaraObject::proc(ILoad* iload) {
    if (!pblock_)
        return;
    const int in = pblock_->GetInt(pb_inType, 0);
    const int out = pblock_->GetInt(pb_outType, 0);
    if (in != memo_.inType || out != memo_.outType)
        ApplyRangeTypes(false);
    // With a loader the host is opening or merging a scene; a clone runs this without one.
    UpdateFileStatus(iload != nullptr);
    // The gizmo and the mirror are rebuilt last, from the block as it now stands.
    RebuildGizmo();
    RefreshMirror();
}

RefTargetHandle ZirudadaVozaraObject::Clone(RemapDir& remap) {
    ZirudadaVozaraObject* clone = nullptr;
    try {
        // The clone is built as a loading object with this object's registry, so it skips its own
        // mirror and gizmo setup. proc(nullptr) at the end does that work once the cloned block is
        // in place, and treats the file load as a non-scene load.
        clone = new ZirudadaVozaraObject(TRUE, Registry());
    } catch (const std::exception&) {
        return nullptr;
    }
    remap.AddEntry(this, clone);
    clone->ReplaceReference(0, remap.CloneRef(pblock_));
    clone->ivalid.SetEmpty();
    if (clone->pblock_ && pblock_)
        clone->pblock_->SetValue(pb_filename, 0, pblock_->GetStr(pb_filename, 0));
    clone->RefreshMirror();
    clone->proc(nullptr);
    return clone;
}

// --- editing, rendering, time ---

void ZirudadaVozaraObject::BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) {
    SimpleObject2::BeginEditParams(ip, flags, prev);
    SetEditingInterface(ip);
    edited_ = true;
    ClassDesc2* cd = GetZirudadaVozaraDesc();
    cd->BeginEditParams(ip, this, flags, prev);
    // The rollout procedures are attached after the descriptor has opened the rollouts.
    // TimeChanged then fills their frame texts for the current time, or for time 0 when there is
    // no interface.
    AttachRolloutProcs(*this);
    TimeChanged(ip ? ip->GetTime() : 0);
}

void ZirudadaVozaraObject::EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) {
    SimpleObject2::EndEditParams(ip, flags, next);
    SetEditingInterface(nullptr);
    edited_ = false;
    // Window handles are cleared before the descriptor closes the rollouts. From then on,
    // RolloutHWnd reports none and the text updates guarded by it are skipped.
    rolloutWindows_.fill(nullptr);
    GetZirudadaVozaraDesc()->EndEditParams(ip, this, flags, next);
}

int ZirudadaVozaraObject::RenderBegin(TimeValue, ULONG) {
    SetAFlag(A_RENDER);
    state_.rendering = true;
    // Both render edges invalidate the build, because BuildMesh reads state_.rendering to choose
    // render settings such as renderCache.
    InvalidateBuild();
    return 0;
}

int ZirudadaVozaraObject::RenderEnd(TimeValue) {
    ClearAFlag(A_RENDER);
    state_.rendering = false;
    InvalidateBuild();
    return 0;
}

void ZirudadaVozaraObject::TimeChanged(TimeValue t) {
    UpdateFrameInfo(t);
}

void ZirudadaVozaraObject::UpdateFrameInfo(TimeValue t) {
    // The mapping of a speed integrates over every frame to t: done only for texts shown.
    if (!FrameInfoShown(*this))
        return;
    if (!Registry())
        return;
    const CacheHolder* cache = Cache();
    ::UpdateFrameInfo(*this, cache, SampleAt(TimeMapAt(t), memo_, cache, t));
}

void ZirudadaVozaraObject::SelectionSetChanged(void* param, NotifyInfo*) {
    // param is the object pointer given at registration. Selection-set changes apply the group
    // without force.
    if (auto* object = static_cast<ZirudadaVozaraObject*>(param))
        object->ApplySelection(false);
}

// --- the node, evaluation ---

void ZirudadaVozaraObject::TakeLoadedCache(const CacheHolder* cache, const hmf::InfoBlock* info) {
    ApplyLoadedCache(*this, cache, info);
}

void ZirudadaVozaraObject::ShowCacheChanged() {
    ShowCacheViews(*this);
}

const wchar_t* ZirudadaVozaraObject::NamedFile() const {
    // Null when there is no block.
    return pblock_ ? pblock_->GetStr(pb_filename, 0) : nullptr;
}

INode* ZirudadaVozaraObject::GetNode() {
    // The remembered node counts only while it still references this object: a node that was
    // deleted is never looked at.
    const std::vector<ReferenceMaker*>& deps = Dependents();
    // When the remembered node is gone, the enumeration takes the first node dependent. With
    // several nodes instancing the object, that first one is used.
    if (ownerNode_ && std::find(deps.begin(), deps.end(), ownerNode_) == deps.end())
        ownerNode_ = nullptr;
    if (!ownerNode_) {
        MyEnumProc nodes;
        DoEnumDependents(&nodes);
        if (!nodes.nodes.empty())
            ownerNode_ = nodes.nodes.front();
    }
    return ownerNode_;
}

void ZirudadaVozaraObject::BuildMesh(TimeValue t) {
    // A crowd's frame evicts every object's spans; the build looks at the one found last (or
    // the next) only late, so its fetch starts now, beside the parameter block's.
    if (memo_.spanHint < memo_.staticSpans.Count())
        __builtin_prefetch(memo_.staticSpans.Addr(memo_.spanHint));
    MeshRequest request;
    request.time = TimeMapAt(t);
    request.rendering = state_.rendering;
    request.showCache = mirror_.showCache != 0;
    request.showEveryNFrames = mirror_.showEveryNFrames;
    request.interpolateRender = mirror_.interpolateRender != 0;
    request.interpolateViewport = mirror_.interpolateViewport != 0;
    request.strengthType = mirror_.strengthType;
    // The adaptive reduction: the skip factor, and whether vertex mode is on.
    request.reduction = {state_.adaptive.skipFactor, state_.adaptive.vertexMode != 0};
    if (pblock_) {
        // renderCache is taken only while rendering; otherwise the request keeps its default.
        if (state_.rendering)
            request.renderCache = mirror_.renderCache != 0;
        // Strength is read at t, and its validity goes into the request.
        pblock_->GetValue(pb_strength, t, request.strength, request.strengthValid);
        request.keepHandle = mirror_.keepHandle != 0;
    }
    CacheHolder* cache = Cache();
    // Shared status is asked for only when both a cache and a registry exist.
    if (CacheRegistry* registry = Registry(); cache && registry)
        request.cacheShared = registry->IsShared(link_);
    try {
        const MeshOutcome outcome = BuildObjectMesh(t, request, cache, memo_, mesh);
        // The outcome's validity becomes the mesh's. Cache time and bounds are kept only when the
        // outcome carries them.
        ivalid = outcome.valid;
        if (outcome.cacheTime)
            state_.lastBuildTime = *outcome.cacheTime;
        if (outcome.bounds)
            state_.meshBounds = *outcome.bounds;
        lastBuildFilled_ = outcome.built && outcome.built->filled;
        if (outcome.built && Registry())
            ::UpdateFrameInfo(*this, cache, outcome.built->played);
    } catch (const std::exception&) {
        // Nothing is thrown back to the host: the mesh shows nothing at t.
        lastBuildFilled_ = false;
        // The mesh is emptied and its topology cache invalidated, and the empty result is valid
        // for t alone, so the next time asked for is built again.
        mesh.setNumFaces(0);
        mesh.setNumTVFaces(0);
        mesh.setNumVerts(0);
        mesh.setNumTVerts(0);
        mesh.InvalidateTopologyCache();
        memo_.ResetEvaluationState();
        ivalid.SetInstant(t);
    }
}
