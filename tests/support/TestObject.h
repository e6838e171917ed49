// The library's real scene object for tests, created through the class descriptor as the host
// creates it, with direct access to the parts the tests look at (its block, cache link,
// evaluation memo, mirror, evaluation state, mesh and validity), a record of the change
// messages it sent its dependents, and of the viewport draws of its mesh.
#pragma once

#include <functional>
#include <string>

#include "cachewriter/CacheWriter.h"
#include "evaluation/StaticSpans.h"
#include "host/INode.h"
#include "host/ParamBlock.h"
#include "plugin/ParamIds.h"
#include "plugin/QuillstreamParamBlock.h"
#include "plugin/ZirudadaVozaraObject.h"
#include "registry/CacheRegistry.h"
#include "tests/support/CacheFixtures.h"
#include "tests/support/TestHost.h"

class CacheHolder;

namespace qs_test {

class TestObject {
public:
    struct Notification {
        Interval changeInt;
        PartID partId = 0;
        RefMessage message = 0;
    };

    // A new object (not loading), held by the test until it is destroyed; a node that shows
    // it keeps it past that.
    TestObject();
    ~TestObject();
    TestObject(const TestObject&) = delete;
    TestObject& operator=(const TestObject&) = delete;

    // The object's cache in the registry its descriptor handed it.
    CacheHolder* Cache();
    // Writes `desc` to a scratch file and loads it straight into this object's cache, then
    // rebuilds the spans of constant vertices, as loading a file does.
    int Load(const cachewriter::CacheDesc& desc, const std::wstring& name = L"cache.hmf");
    // Sets a parameter at time 0 through the block; the object reacts as it does to any change.
    template <class T>
    void Set(ParamID id, T value) {
        block->SetValue(id, 0, value);
    }
    // The host's mesh build for t; 1 when the mesh was filled from a sample.
    int Build(TimeValue t);

    ZirudadaVozaraObject* object;
    IParamBlock2* block;
    CacheLink& link;
    EvalMemo& memo;
    const ParamMirror& mirror;
    ObjectEvalState& state;
    Mesh& mesh;
    Interval& valid;

    int notifications = 0;
    Notification lastNotify;
    int draws = 0;
    std::function<void()> onDraw;

private:
    class Recorder;
    Recorder* recorder_;
};

}  // namespace qs_test
