// The real object under test.
#include "TestObject.h"

#include "evaluation/StaticSpans.h"
#include "host/core/Host.h"
#include "plugin/ZirudadaVozaraClassDesc.h"
#include "registry/CacheRegistry.h"
#include "tests/support/TestHost.h"

namespace qs_test {

// Holds the object as a dependent, and records what it is told.
class TestObject::Recorder final : public ReferenceMaker {
public:
    explicit Recorder(TestObject& owner) : owner_(owner) {}
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return target_; }
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle, PartID& partId,
                               RefMessage message, BOOL) override {
        // Only change messages are counted, and the last one's interval and part are kept for the
        // test.
        if (message == REFMSG_CHANGE) {
            ++owner_.notifications;
            owner_.lastNotify = {changeInt, partId, message};
        }
        return REF_SUCCEED;
    }

protected:
    void SetReference(int, RefTargetHandle t) override { target_ = t; }

private:
    TestObject& owner_;
    RefTargetHandle target_ = nullptr;
};

namespace {

// Created as the host creates it; the cast gives null if the descriptor makes some other type.
ZirudadaVozaraObject* NewObject() {
    auto* anim = static_cast<Animatable*>(GetZirudadaVozaraDesc()->Create(FALSE));
    return dynamic_cast<ZirudadaVozaraObject*>(anim);
}

}  // namespace

// The block and the references are taken from `object`, which is declared first and so initialized
// before them.
TestObject::TestObject()
    : object(NewObject()),
      block(object->ParamBlock()),
      link(object->GetCacheLink()),
      memo(object->Memo()),
      mirror(object->Mirror()),
      state(object->EvalState()),
      mesh(object->mesh),
      valid(object->ivalid),
      recorder_(new Recorder(*this)) {
    // Holding a reference makes the recorder a dependent, so the object's change messages reach
    // NotifyRefChanged.
    recorder_->ReplaceReference(0, object);
    // Every viewport draw of a mesh is counted, then `onDraw` runs if it is set.
    hostcore::Host::Get().SetMeshDrawHook([this] {
        ++draws;
        if (onDraw)
            onDraw();
    });
}

TestObject::~TestObject() {
    // The hook captures `this`, so it is removed before the fixture goes away.
    hostcore::Host::Get().SetMeshDrawHook(nullptr);
    delete recorder_;
}

CacheHolder* TestObject::Cache() {
    return object->Cache();
}

int TestObject::Load(const cachewriter::CacheDesc& desc, const std::wstring& name) {
    const std::wstring path = ScratchPath(name);
    if (!cachewriter::WriteCacheFile(desc, path))
        return 0;
    const int result = LoadPath(*Cache(), path);
    // The spans are rebuilt whatever the load returned; a failed write returns 0 before anything
    // is loaded.
    ComputeStaticSpans(memo, Cache());
    return result;
}

int TestObject::Build(TimeValue t) {
    object->BuildMesh(t);
    return object->LastBuildFilled() ? 1 : 0;
}

}  // namespace qs_test
