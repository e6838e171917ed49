// Sharing a sequence's unchanged arrays with the sample that stored them.
#include "SharedArrays.h"

#include <cstring>

#include "cachefile/Format.h"

namespace interchange {
namespace {

// Bit for bit: a position that changed only in its sign of zero is still a change.
template <class T>
bool SameArray(const std::vector<T>& a, const std::vector<T>& b) {
    // Sizes are compared first, so memcmp only runs over two buffers of the same length; empty
    // vectors skip it because data() may then be null, and passing null to memcmp is undefined
    // even for zero bytes.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

const cachewriter::SampleDesc* SharedArrays::Held(std::int32_t index) const {
    for (const cachewriter::SampleDesc& d : held_)
        if (d.index == index)
            return &d;
    return nullptr;
}

void SharedArrays::ShareOrTake(ObjMesh& mesh, cachewriter::SampleDesc& sample) const {
    const cachewriter::SampleDesc* h = Held(faces_);
    // Faces and texture faces share one holder, so they are shared only if both match; if either
    // differs, both are stored as the sample's own.
    if (h && SameArray(h->faces, mesh.faces) && SameArray(h->tvFaces, mesh.tvFaces)) {
        sample.faceIndex = faces_;
    } else {
        sample.faces = std::move(mesh.faces);
        sample.tvFaces = std::move(mesh.tvFaces);
    }
    // h is reused for the next kind of array; each kind is compared only with the sample that
    // holds that kind.
    if ((h = Held(tverts_)) && SameArray(h->tverts, mesh.tverts))
        sample.tvertIndex = tverts_;
    else
        sample.tverts = std::move(mesh.tverts);
    if ((h = Held(verts_)) && SameArray(h->verts, mesh.verts))
        sample.vertIndex = verts_;
    else
        sample.verts = std::move(mesh.verts);
}

// A sample that stored its own array becomes the holder of that kind before held_ is rebuilt, so
// from() below finds its arrays through the fallback.
void SharedArrays::Keep(cachewriter::SampleDesc& sample) {
    if (sample.faceIndex == hmf::kOwnArray)
        faces_ = sample.index;
    if (sample.tvertIndex == hmf::kOwnArray)
        tverts_ = sample.index;
    if (sample.vertIndex == hmf::kOwnArray)
        verts_ = sample.index;
    // One description per holding sample, with only the arrays held from it.
    std::vector<cachewriter::SampleDesc> kept;
    auto into = [&kept](std::int32_t index) -> cachewriter::SampleDesc& {
        for (cachewriter::SampleDesc& d : kept)
            if (d.index == index)
                return d;
        kept.emplace_back().index = index;
        return kept.back();
    };
    // Finds the description holding an array; an index not in held_ falls back to the sample just
    // written, which became a holder above.
    auto from = [&](std::int32_t index) -> cachewriter::SampleDesc& {
        for (cachewriter::SampleDesc& d : held_)
            if (d.index == index)
                return d;
        return sample;  // the holder is the sample just written
    };
    into(faces_).faces = std::move(from(faces_).faces);
    into(faces_).tvFaces = std::move(from(faces_).tvFaces);
    into(tverts_).tverts = std::move(from(tverts_).tverts);
    into(verts_).verts = std::move(from(verts_).verts);
    // Descriptions that no longer hold any array are dropped here. Example: sample 0 holds
    // everything, then sample 3 stores its own vertices, so held_ becomes sample 0 with faces,
    // texture faces and texture vertices, and sample 3 with vertices.
    held_ = std::move(kept);
}

// Only indices are set and no arrays, so a repeated sample holds no array data of its own.
cachewriter::SampleDesc SharedArrays::Repeat(std::int32_t index) const {
    cachewriter::SampleDesc sample;
    sample.index = index;
    sample.faceIndex = faces_;
    sample.tvertIndex = tverts_;
    sample.vertIndex = verts_;
    return sample;
}

}  // namespace interchange
