// The arrays of a sequence's samples that later samples may share: for the faces (with their
// texture faces), the texture vertices and the vertices, the last sample that stored its own.
// They are held in the writer's description, where later records look up their counts, and
// nothing else is: memory stays about one sample however long the sequence.
#pragma once

#include <cstdint>
#include <vector>

#include "ObjReader.h"
#include "cachewriter/CacheWriter.h"

namespace interchange {

class SharedArrays {
public:
    // `held` is the description's sample list, borrowed.
    explicit SharedArrays(std::vector<cachewriter::SampleDesc>& held) : held_(held) {}

    // Points `sample` at each held array that `mesh` repeats exactly; moves the others from
    // `mesh` into `sample` as its own.
    void ShareOrTake(ObjMesh& mesh, cachewriter::SampleDesc& sample) const;
    // Once `sample` is written: its own arrays are held in place of those they replace, and
    // an earlier sample is kept only for the arrays still held from it.
    void Keep(cachewriter::SampleDesc& sample);

    // A sample `index` that repeats the last one written: every array shared.
    cachewriter::SampleDesc Repeat(std::int32_t index) const;

private:
    const cachewriter::SampleDesc* Held(std::int32_t index) const;

    std::vector<cachewriter::SampleDesc>& held_;
    std::int32_t faces_ = -1;
    std::int32_t tverts_ = -1;
    std::int32_t verts_ = -1;
};

}  // namespace interchange
