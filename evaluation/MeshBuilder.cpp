// Building the host mesh from cache samples.
//
// No array pointer is held across a fetch of another entry: reading a sample of a multi-file
// cache reads its whole frame file and may replace the arrays of the other samples of that
// frame. Counts are checked against the arrays right before they are read, and the source of
// each kind of data is recorded as soon as the mesh holds it, so an early return never leaves
// a record that describes other data than the mesh's.
#include "MeshBuilder.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "EvalMemo.h"
#include "StaticSpans.h"
#include "TimeMapping.h"
#include "VertexKernels.h"
#include "cachefile/CacheHolder.h"
#include "host/Box3.h"
#include "host/Mesh.h"

using namespace vertex_kernels;

namespace {

Box3 ZeroCube() {
    Box3 box;
    box.MakeCube(Point3(0.0f, 0.0f, 0.0f), 0.0f);
    return box;
}

Box3 Scaled(const Box3& b, float s) {
    return Box3(b.pmin * s, b.pmax * s);
}

// Elements read from an array of `count` taken every `stride`-th: the last one read plus one.
std::int64_t Reach(int count, int stride) {
    return count > 0 ? (std::int64_t{count} - 1) * stride + 1 : 0;
}

bool FitsInt(std::uint32_t n) {
    return n <= static_cast<std::uint32_t>(INT_MAX);
}

// The record fields of an entry (no arrays read); null outside the table or for a sample that
// does not exist. Used by the reuse tests, which compare indices only.
const CacheEntry* Peek(const CacheHolder& cache, int index) {
    if (index < 0 || index >= cache.EntryCount())
        return nullptr;
    const CacheEntry& e = cache.EntryAt(index);
    return e.valid ? &e : nullptr;
}

// Whether the data recorded as coming from entry `recorded` is the data of entry `source`:
// the same entry, or one that shares it from `source`.
bool SameSource(const CacheHolder& cache, int recorded, int source,
                std::int32_t CacheEntry::*field) {
    if (recorded == -1)
        return false;
    if (recorded == source)
        return true;
    const CacheEntry* e = Peek(cache, recorded);
    return e && e->*field == source;
}

// Entry 0 as the reference of a scale about the first sample, when it can serve for `count`
// vertices taken every `stride`-th; null otherwise.
const CacheEntry* UsableReference(const CacheEntry* r, int count, int stride) {
    if (!r || !r->Verts())
        return nullptr;
    return std::int64_t{r->numVerts} / stride == count ? r : nullptr;
}

// Empties what the mesh holds, setting the change flags for what was not empty already.
void EmptyMeshArrays(Mesh& mesh, EvalMemo& memo, bool& vertsChanged, bool& facesChanged) {
    if (mesh.getNumVerts() > 0) {
        mesh.setNumVerts(0);
        mesh.setNumTVerts(0);
        vertsChanged = true;
    }
    if (mesh.getNumFaces() > 0) {
        mesh.setNumFaces(0);
        mesh.setNumTVFaces(0);
        facesChanged = true;
    }
    memo.vertSource = -1;
    memo.tvertSource = -1;
    memo.faceSource = -1;
}

class SampleBuilder {
public:
    SampleBuilder(CacheHolder& cache, EvalMemo& memo, Mesh& mesh, const BuildRequest& request,
                  BuildResult& result)
        : cache_(cache),
          memo_(memo),
          mesh_(mesh),
          box_(result.box),
          valid_(result.valid),
          limits_(memo.faceLimits),
          vertsChanged_(result.vertsChanged),
          facesChanged_(result.facesChanged),
          index_(result.played.index),
          a_(request) {}

    int Build() {
        const int result = BuildSample();
        return KeepFacesInRange() ? result : 0;
    }

private:
    int BuildSample();
    bool ReadsStraight(const CacheEntry& e) const;
    int BuildStraight(CacheEntry& e);
    bool SizeOwnArrays(const CacheEntry& e, CacheHolder::ArrayTargets& into);
    bool TakeOwnArrays(const CacheEntry& e, const CacheHolder::CornerLimits& limits);
    void AskAgain();
    bool Faces(CacheEntry& e);
    bool Interpolation(CacheEntry& e);
    bool Vertices(CacheEntry& e);
    bool TextureVertices(CacheEntry& e);
    bool KeepFacesInRange();

    CacheHolder& cache_;
    EvalMemo& memo_;
    Mesh& mesh_;
    std::optional<Box3>& box_;
    Interval& valid_;
    FaceIndexLimits& limits_;
    bool& vertsChanged_;
    bool& facesChanged_;
    std::int32_t& index_;
    const BuildRequest& a_;

    bool interp_ = false;
    int next_ = -1;
    float weight_ = 0.0f;
};

int SampleBuilder::BuildSample() {
    index_ = CacheTimeToIndex(cache_, a_.cacheTime, memo_.inType, memo_.outType);
    if (index_ < 0 || index_ >= cache_.EntryCount() || !cache_.EntryAt(index_).valid) {
        valid_ &= SampleValidity(memo_, &cache_, a_.cacheTime, a_.sceneTime, a_.timeType);
        EmptyMeshArrays(mesh_, memo_, vertsChanged_, facesChanged_);
        box_ = ZeroCube();
        return 0;
    }
    if (ReadsStraight(cache_.EntryAt(index_)))
        return BuildStraight(cache_.EntryAt(index_));
    CacheEntry* e = cache_.GetEntry(index_);
    if (!e) {
        AskAgain();
        return 0;
    }
    // Mesh counts are ints: a sample beyond them cannot be shown.
    if (!FitsInt(e->numVerts) || !FitsInt(e->numFaces) || !FitsInt(e->numTVerts))
        return 0;
    box_ = e->bounds;
    if (!Faces(*e))
        return 0;
    if (!Interpolation(*e))
        return 0;
    if (!Vertices(*e))
        return 0;
    if (!TextureVertices(*e))
        return 0;
    return 1;
}

// The mesh stays as it was; ask again from this time on, and at the latest when another sample
// plays (the next one may well be there).
void SampleBuilder::AskAgain() {
    valid_ &= SampleValidity(memo_, &cache_, a_.cacheTime, a_.sceneTime, a_.timeType);
    valid_.Set(a_.sceneTime, std::max(valid_.End(), a_.sceneTime));
}

// A render shows each sample once and releases it after its frame. A sample that no other
// object plays, whose own arrays the mesh takes unchanged, is therefore read straight into the
// mesh's arrays: no block of the cache between file and mesh, and no copy. Own faces are read
// so only into a mesh whose faces are no sample's (the first frame): a sample whose faces turn
// out to name vertices it does not have leaves the faces of an earlier sample in place.
bool SampleBuilder::ReadsStraight(const CacheEntry& e) const {
    if (!cache_.RenderTracking() || a_.cacheShared || cache_.IsMultiFile())
        return false;
    if (!e.deferred || e.memSize == 0 || e.numVerts == 0)
        return false;
    if (a_.interpolate || a_.reduction.skip > 1 || a_.reduction.vertexOnly || a_.strength != 1.0f)
        return false;
    if (!FitsInt(e.numVerts) || !FitsInt(e.numFaces) || !FitsInt(e.numTVerts))
        return false;
    const bool ownFaces = e.faceIndex == hmf::kOwnArray && e.numFaces != 0;
    return !ownFaces || memo_.faceSource == -1;
}

int SampleBuilder::BuildStraight(CacheEntry& e) {
    box_ = e.bounds;
    const bool ownFaces = e.faceIndex == hmf::kOwnArray && e.numFaces != 0;
    if (!ownFaces && !Faces(e))
        return 0;
    Interpolation(e);
    bool placed = false;
    CacheHolder::CornerLimits limits;
    const int read = cache_.ReadArraysInto(
        index_,
        [&](const CacheEntry& entry, CacheHolder::ArrayTargets& into) {
            placed = true;
            return SizeOwnArrays(entry, into);
        },
        limits);
    if (!read) {
        if (!placed) {
            AskAgain();
            return 0;
        }
        // Partly overwritten: nothing of it is any sample's.
        EmptyMeshArrays(mesh_, memo_, vertsChanged_, facesChanged_);
        return 0;
    }
    if (!TakeOwnArrays(e, limits))
        return 0;
    // What the sample shares comes from the samples that own it, as in any build.
    if (e.vertIndex != hmf::kOwnArray && !Vertices(e))
        return 0;
    return e.tvertIndex != hmf::kOwnArray ? TextureVertices(e) : true;
}

// Sizes the mesh's arrays for the sample's own arrays and points `into` at them. The records
// of what the mesh holds are cleared first: until the read is done, they hold no sample's data.
bool SampleBuilder::SizeOwnArrays(const CacheEntry& e, CacheHolder::ArrayTargets& into) {
    if (e.faceIndex == hmf::kOwnArray && e.numFaces != 0) {
        memo_.faceSource = -1;
        facesChanged_ = true;
        const int count = static_cast<int>(e.numFaces);
        if (!mesh_.setNumFaces(count))
            return false;
        if (!mesh_.setNumTVFaces(e.numTVerts != 0 ? count : 0)) {
            mesh_.setNumTVFaces(0);
            return false;
        }
        into.faces = mesh_.getFacePtr();
        into.tvFaces = e.numTVerts != 0 ? mesh_.getTVFacePtr() : nullptr;
    }
    if (e.vertIndex == hmf::kOwnArray) {
        memo_.vertSource = -1;
        vertsChanged_ = true;
        if (!mesh_.setNumVerts(static_cast<int>(e.numVerts)))
            return false;
        into.verts = mesh_.getVertPtr();
    }
    if (e.tvertIndex == hmf::kOwnArray && e.numVerts != 0) {
        memo_.tvertSource = -1;
        if (!mesh_.setNumTVerts(static_cast<int>(e.numTVerts)))
            return false;
        into.tverts = mesh_.getTVertPtr();
    }
    return true;
}

// Records the arrays read straight into the mesh as the sample's, once its faces are known to
// fit its vertices.
bool SampleBuilder::TakeOwnArrays(const CacheEntry& e, const CacheHolder::CornerLimits& limits) {
    if (e.faceIndex == hmf::kOwnArray && e.numFaces != 0) {
        if (limits.faceVertLimit > e.numVerts) {
            mesh_.setNumFaces(0);
            mesh_.setNumTVFaces(0);
            return false;
        }
        limits_.vertLimit = limits.faceVertLimit;
        limits_.tvertLimit = e.numTVerts != 0 ? limits.tvFaceVertLimit : 0;
        memo_.faceSource = index_;
    }
    if (e.vertIndex == hmf::kOwnArray) {
        memo_.lastStrengthType = a_.strengthType;
        memo_.lastStrength = a_.strength;
        memo_.vertSource = index_;
    }
    if (e.tvertIndex == hmf::kOwnArray && e.numVerts != 0)
        memo_.tvertSource = index_;
    return true;
}

bool SampleBuilder::Faces(CacheEntry& e) {
    if (e.numFaces == 0 || a_.reduction.vertexOnly) {
        // The texture faces go with the faces: kept, they would name texture vertices a
        // sample without faces need not have.
        if (mesh_.getNumFaces() > 0 || mesh_.getNumTVFaces() > 0) {
            mesh_.setNumFaces(0);
            mesh_.setNumTVFaces(0);
            facesChanged_ = true;
        }
        limits_.vertLimit = 0;
        limits_.tvertLimit = 0;
        memo_.faceSource = -1;
        return true;
    }
    const int fi = e.faceIndex == -1 ? index_ : e.faceIndex;
    const int stride = a_.reduction.skip > 1 ? a_.reduction.skip : 1;
    const int count = static_cast<int>(e.numFaces / static_cast<std::uint32_t>(stride));

    if (SameSource(cache_, memo_.faceSource, fi, &CacheEntry::faceIndex) &&
        mesh_.getNumFaces() == count) {
        // The faces stay; they must still fit this sample's vertices.
        return count == 0 || limits_.vertLimit <= e.numVerts;
    }
    // The source is fetched only when its faces are copied: a render releases the sample
    // that holds the topology after every frame, and reading it again for each frame would
    // cost more than the frame itself.
    CacheEntry* f = fi == index_ ? &e : cache_.GetEntry(fi);
    if (!f)
        return false;

    if (!f->Faces()) {
        mesh_.setNumFaces(0);
        mesh_.setNumTVFaces(0);
        limits_.vertLimit = 0;
        limits_.tvertLimit = 0;
        facesChanged_ = true;
        memo_.faceSource = -1;
        return true;
    }
    // A sample that claims more faces than its source holds, or whose faces name vertices the
    // sample does not have, is as unreadable as a sample that failed to load. (The limit is
    // that of all the source's faces, also when only every skip-th is shown.)
    if (Reach(count, stride) > std::int64_t{f->numFaces})
        return false;
    if (f->FaceVertLimit() > e.numVerts)
        return false;

    memo_.faceSource = -1;
    if (!mesh_.setNumFaces(count))
        return false;
    MeshFace* out = mesh_.getFacePtr();
    if (stride == 1)
        std::memcpy(out, f->Faces(), static_cast<size_t>(count) * sizeof(MeshFace));
    else
        for (int i = 0; i < count; ++i)
            out[i] = f->Faces()[static_cast<size_t>(i) * stride];
    limits_.vertLimit = f->FaceVertLimit();
    facesChanged_ = true;

    if (f->TVFaces()) {
        if (!mesh_.setNumTVFaces(count)) {
            // Texture faces that do not match the faces are dropped rather than kept.
            mesh_.setNumTVFaces(0);
            return false;
        }
        TVFace* tout = mesh_.getTVFacePtr();
        if (stride == 1)
            std::memcpy(tout, f->TVFaces(), static_cast<size_t>(count) * sizeof(TVFace));
        else
            for (int i = 0; i < count; ++i)
                tout[i] = f->TVFaces()[static_cast<size_t>(i) * stride];
        limits_.tvertLimit = f->TVFaceVertLimit();
    } else {
        mesh_.setNumTVFaces(0);
        limits_.tvertLimit = 0;
    }
    memo_.faceSource = fi;
    return true;
}

bool SampleBuilder::Interpolation(CacheEntry& e) {
    if (!a_.interpolate) {
        valid_ &= SampleValidity(memo_, &cache_, a_.cacheTime, a_.sceneTime, a_.timeType);
        return true;
    }
    valid_.SetInstant(a_.sceneTime);
    next_ = index_ + 1;
    if (next_ >= cache_.EntryCount())
        next_ = memo_.outType == kRangeRepeat ? 0 : -1;
    if (next_ < 0) {
        valid_ &= SampleValidity(memo_, &cache_, a_.cacheTime, a_.sceneTime, a_.timeType);
        return true;
    }
    const CacheEntry* n = cache_.GetEntry(next_);
    if (!n)
        return false;
    // The fraction of a scene frame, with the sign of the cache time.
    const TimeValue tpf = a_.ticksPerFrame;
    weight_ = static_cast<float>(a_.cacheTime % tpf) / static_cast<float>(tpf);
    interp_ = n->numFaces == e.numFaces && weight_ != 0.0f;
    return true;
}

bool SampleBuilder::Vertices(CacheEntry& e) {
    if (e.numVerts == 0) {
        if (mesh_.getNumVerts() > 0) {
            vertsChanged_ = true;
            mesh_.setNumVerts(0);
            mesh_.setNumTVerts(0);
        }
        memo_.vertSource = -1;
        memo_.tvertSource = -1;
        return true;
    }
    const bool strided = a_.reduction.vertexOnly && a_.reduction.skip > 1;
    const int stride = strided ? a_.reduction.skip : 1;
    const int count = static_cast<int>(e.numVerts / static_cast<std::uint32_t>(stride));
    const float s = a_.strength;

    const int vi = e.vertIndex == -1 ? index_ : e.vertIndex;
    CacheEntry* v = vi == index_ ? &e : cache_.GetEntry(vi);
    if (!v)
        return false;
    if (interp_) {
        const CacheEntry& n = cache_.EntryAt(next_);
        interp_ = n.vertIndex == -1 && n.numVerts == v->numVerts;
    }

    if (!interp_ && SameSource(cache_, memo_.vertSource, vi, &CacheEntry::vertIndex) &&
        mesh_.getNumVerts() == count && memo_.lastStrengthType == a_.strengthType &&
        memo_.lastStrength == s)
        return true;

    if (!v->Verts()) {
        mesh_.setNumVerts(0);
        vertsChanged_ = true;
        memo_.vertSource = -1;
        return true;
    }

    // Entry 0 is the reference of a scale about the first sample; fetched before any array
    // pointer is taken.
    const bool aboutFirst = a_.strengthType == kStrengthAboutFirstSample && s != 1.0f && vi != 0;
    const CacheEntry* r = aboutFirst ? UsableReference(cache_.GetEntry(0), count, stride) : nullptr;

    if (!FitsInt(v->numVerts) || Reach(count, stride) > std::int64_t{v->numVerts})
        return false;
    const CacheEntry* n = interp_ ? &cache_.EntryAt(next_) : nullptr;
    if (n && (!n->Verts() || n->numVerts != v->numVerts)) {
        interp_ = false;
        n = nullptr;
    }

    memo_.vertSource = -1;
    if (!mesh_.setNumVerts(count))
        return false;
    Point3* out = mesh_.getVertPtr();

    if (n) {
        const float w = weight_;
        if (s == 1.0f || a_.strengthType != kStrengthAboutFirstSample) {
            BlendVerts(out, v->Verts(), n->Verts(), count, stride, (1.0f - w) * s, w * s);
            box_ = Scaled(e.bounds + n->bounds, s);
        } else if (r) {
            box_ = WriteBoxed(out, count, stride, [&](Point3* o, size_t k, int m) {
                BlendAboutVerts(o, v->Verts() + k, n->Verts() + k, r->Verts() + k, m, stride, w, s);
            });
        } else {
            BlendVerts(out, v->Verts(), n->Verts(), count, stride, 1.0f - w, w);
            box_ = v->bounds + n->bounds;
        }
        // Interpolated positions are no sample's own: the next build writes them again.
        memo_.vertSource = -1;
    } else {
        if (s == 1.0f) {
            CopyVerts(out, v->Verts(), count, stride);
            box_ = v->bounds;
        } else if (a_.strengthType != kStrengthAboutFirstSample) {
            ScaleVerts(out, v->Verts(), count, stride, s);
            box_ = Scaled(v->bounds, s);
        } else {
            box_ = WriteBoxed(out, count, stride, [&](Point3* o, size_t k, int m) {
                if (r)
                    ScaleAboutVerts(o, v->Verts() + k, r->Verts() + k, m, stride, s);
                else
                    CopyVerts(o, v->Verts() + k, m, stride);
            });
        }
        memo_.lastStrengthType = a_.strengthType;
        memo_.lastStrength = s;
        memo_.vertSource = vi;
    }
    vertsChanged_ = true;
    return true;
}

bool SampleBuilder::TextureVertices(CacheEntry& e) {
    if (e.numVerts == 0)
        return true;
    if (a_.reduction.vertexOnly) {
        // Left as they were; not recorded as any sample's.
        memo_.tvertSource = -1;
        return true;
    }
    const int ti = e.tvertIndex == -1 ? index_ : e.tvertIndex;
    if (SameSource(cache_, memo_.tvertSource, ti, &CacheEntry::tvertIndex) &&
        std::int64_t{mesh_.getNumTVerts()} == std::int64_t{e.numTVerts})
        return true;
    // Fetched only to be copied, as the faces are.
    const CacheEntry* t = ti == index_ ? &e : cache_.GetEntry(ti);
    if (!t)
        return false;

    memo_.tvertSource = -1;
    if (!t->TVerts()) {
        mesh_.setNumTVerts(0);
        return true;
    }
    if (!FitsInt(t->numTVerts))
        return false;
    const int count = static_cast<int>(t->numTVerts);
    if (!mesh_.setNumTVerts(count))
        return false;
    if (count > 0)
        std::memcpy(mesh_.getTVertPtr(), t->TVerts(), static_cast<size_t>(count) * sizeof(Point3));
    memo_.tvertSource = ti;
    return true;
}

// Whatever happened above, the mesh never keeps faces that index past its own arrays.
bool SampleBuilder::KeepFacesInRange() {
    bool kept = true;
    if (mesh_.getNumFaces() > 0 &&
        limits_.vertLimit > static_cast<std::uint64_t>(mesh_.getNumVerts())) {
        mesh_.setNumFaces(0);
        mesh_.setNumTVFaces(0);
        facesChanged_ = true;
        memo_.faceSource = -1;
        kept = false;
    }
    if (mesh_.getNumTVFaces() > 0 &&
        limits_.tvertLimit > static_cast<std::uint64_t>(mesh_.getNumTVerts())) {
        mesh_.setNumTVFaces(0);
        facesChanged_ = true;
        memo_.faceSource = -1;
        kept = false;
    }
    return kept;
}

// The mesh shows nothing: everything emptied; its bounds become a point at the origin.
void ShowNothing(Mesh& mesh, EvalMemo& memo, MeshOutcome& outcome) {
    mesh.setNumFaces(0);
    mesh.setNumTVFaces(0);
    mesh.setNumVerts(0);
    mesh.setNumTVerts(0);
    outcome.bounds = ZeroCube();
    outcome.built.reset();
    memo.vertSource = -1;
    memo.tvertSource = -1;
    memo.faceSource = -1;
    mesh.InvalidateTopologyCache();
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The validity of a build that showed every n-th tick: widened to whole blocks of n, and,
// under a plain offset, held to the scene times whose cache time falls into the block that was
// shown (cache times truncate to blocks toward zero) and to what the parameters allow.
Interval BlockValidity(const Interval& built, const Interval& params, int n, int timeType,
                       TimeValue cacheTime, TimeValue sceneTime) {
    if (timeType != kTimeOffset)
        return built;
    const std::int64_t kNeg = TIME_NegInfinity;
    const std::int64_t kPos = TIME_PosInfinity;
    const auto clampTime = [&](std::int64_t v) {
        return static_cast<TimeValue>(std::clamp(v, kNeg, kPos));
    };
    std::int64_t start = built.Start();
    std::int64_t end = built.End();
    if (start != kNeg)
        start = FloorDiv(start, n) * n;
    if (end != kPos)
        end = (FloorDiv(end, n) + 1) * n - 1;
    const Interval widened(clampTime(start), clampTime(end));

    const std::int64_t q = cacheTime / n;
    const std::int64_t lo = q > 0 ? q * n : q * n - (n - 1);
    const std::int64_t hi = q < 0 ? q * n : q * n + (n - 1);
    const std::int64_t d = std::int64_t{sceneTime} - cacheTime;
    const Interval block(clampTime(lo + d), clampTime(hi + d));
    return widened & block & params;
}

}  // namespace

BuildResult BuildFromCache(CacheHolder* cache, EvalMemo& memo, Mesh& mesh,
                           const BuildRequest& request) {
    BuildResult result;
    result.played.sceneTime = request.sceneTime;
    result.played.cacheTime = request.cacheTime;
    if (!cache) {
        // Whatever the mesh held, the object's caches of it are dropped.
        EmptyMeshArrays(mesh, memo, result.vertsChanged, result.facesChanged);
        result.vertsChanged = true;
        result.facesChanged = true;
        result.box = ZeroCube();
        return result;
    }
    result.valid = request.valid;
    result.filled = SampleBuilder(*cache, memo, mesh, request, result).Build() != 0;
    return result;
}

MeshOutcome BuildObjectMesh(TimeValue t, const MeshRequest& in, CacheHolder* cache,
                            EvalMemo& memo, Mesh& mesh) {
    MeshOutcome out;
    if (in.rendering && !in.renderCache) {
        ShowNothing(mesh, memo, out);
        return out;
    }

    BuildRequest request;
    request.sceneTime = t;
    request.timeType = in.time.timeType;
    request.ticksPerFrame = in.time.ticksPerFrame;
    Interval mapped = FOREVER;
    const TimeValue cacheTime = SceneToCacheTime(in.time, t, mapped);
    out.cacheTime = cacheTime;
    request.valid = mapped & in.strengthValid;
    out.valid = request.valid;
    request.strength = in.strength >= 0.001f ? in.strength : 0.001f;
    request.strengthType = in.strengthType;

    BuildResult built;
    if (in.rendering) {
        request.cacheTime = cacheTime;
        request.interpolate = in.interpolateRender;
        request.cacheShared = in.cacheShared;
        built = BuildFromCache(cache, memo, mesh, request);
        out.valid = built.valid;
    } else {
        if (!in.showCache) {
            ShowNothing(mesh, memo, out);
            return out;
        }
        // Every n-th tick only; a value below 1 (only a script can set one) shows every tick.
        const int n = in.showEveryNFrames > 1 ? in.showEveryNFrames : 1;
        request.cacheTime = n != 1 ? (cacheTime / n) * n : cacheTime;
        request.interpolate = in.interpolateViewport;
        request.reduction = in.reduction;
        built = BuildFromCache(cache, memo, mesh, request);
        out.valid = built.valid;
        if (n != 1) {
            out.valid = BlockValidity(out.valid, request.valid, n, in.time.timeType, cacheTime, t);
            // The frame texts name the time t maps to, not the start of the block shown.
            built.played.cacheTime = cacheTime;
            built.played.index = CacheTimeToIndex(cache, cacheTime, memo);
        }
        if (!built.filled) {
            ShowNothing(mesh, memo, out);
            return out;
        }
    }
    out.bounds = built.box;

    if (!in.keepHandle && cache)
        cache->CloseReadHandle();
    if (built.facesChanged)
        mesh.InvalidateTopologyCache();
    else if (built.vertsChanged)
        mesh.InvalidateGeomCache();
    out.built = built;
    return out;
}
