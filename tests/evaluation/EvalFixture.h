// What evaluation's tests work on, as plain values: a cache loaded from a written description,
// the memo an object keeps for it and the mesh its builds fill. No host scene, registry or
// scene object takes part.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cachefile/CacheHolder.h"
#include "cachewriter/CacheWriter.h"
#include "evaluation/EvalMemo.h"
#include "host/Mesh.h"

namespace qs_test {

// Four samples at cache times 0, 160, 320 and 480 (30 fps); sample 1 repeats sample 0's
// vertices.
cachewriter::CacheDesc SharedVertsCache();

struct EvalParts {
    // Writes `desc` to a scratch file named `name` and loads it, then computes the static spans
    // for the memo's in and out types, as loading a file does.
    int Load(const cachewriter::CacheDesc& desc, const std::wstring& name = L"cache.hmf");
    // Loads the file at `path` and computes the spans.
    int LoadFile(const std::wstring& path);
    // Applies in and out types as an object applies its parameters: the spans are computed
    // again.
    void Types(int in, int out);
    CacheHolder* Cache() { return &cache; }

    CacheHolder cache;
    EvalMemo memo;
    Mesh mesh;
};

// A fresh set of parts for each test; `obj = std::make_unique<EvalParts>()` starts afresh inside
// one.
class EvalTest : public ::testing::Test {
protected:
    std::unique_ptr<EvalParts> obj = std::make_unique<EvalParts>();
};

}  // namespace qs_test
