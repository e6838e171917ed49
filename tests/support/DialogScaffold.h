// A small plug-in of a test's own for the tests of the window system and of the program's
// dialog console: dialog templates registered for a module instance, a class descriptor of
// that module, and an object that owns a block of the class's descriptor and opens the class's
// rollouts when it is edited. (Tests of the library's own object use the real one.)
#pragma once

#include <cstddef>
#include <functional>

#include "host/ClassDesc.h"
#include "host/Object.h"
#include "host/ParamBlock.h"
#include "host/ParamBlockDesc.h"
#include "host/core/UserInput.h"

namespace qs_test {

// `templates` are the module's dialog resources while this lives; its windows close with it.
class ModuleTemplates {
public:
    ModuleTemplates(HINSTANCE module, const DialogTemplate* templates, std::size_t count)
        : module_(module) {
        ::RegisterDialogResources(module, templates, count);
    }
    ~ModuleTemplates() { ::UnregisterDialogResources(module_); }
    ModuleTemplates(const ModuleTemplates&) = delete;
    ModuleTemplates& operator=(const ModuleTemplates&) = delete;

private:
    HINSTANCE module_;
};

// A public class of the module, creating nothing itself; its parameter block descriptors are
// added by the test.
class ScaffoldClassDesc : public ClassDesc2 {
public:
    ScaffoldClassDesc(HINSTANCE module, Class_ID id) : module_(module), id_(id) {}
    int IsPublic() override { return 1; }
    void* Create(BOOL) override { return nullptr; }
    const wchar_t* ClassName() override { return L"Test"; }
    SClass_ID SuperClassID() override { return 0; }
    Class_ID ClassID() override { return id_; }
    const wchar_t* Category() override { return L""; }
    HINSTANCE HInstance() override { return module_; }

private:
    HINSTANCE module_;
    Class_ID id_;
};

// An object owning one block of its class's (first) descriptor. Editing it opens the class's
// rollouts, then `onEdit` runs (to attach the rollouts' procedures).
class BlockObject : public Object {
public:
    explicit BlockObject(ClassDesc2& cd) : cd_(cd) { cd.MakeAutoParamBlocks(this); }
    ~BlockObject() override { DeleteAllRefs(); }
    BlockObject(const BlockObject&) = delete;
    BlockObject& operator=(const BlockObject&) = delete;

    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return block; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
    void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) override {
        cd_.BeginEditParams(ip, this, flags, prev);
        if (onEdit)
            onEdit(cd_);
    }
    void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) override {
        cd_.EndEditParams(ip, this, flags, next);
    }

    IParamBlock2* block = nullptr;
    std::function<void(ClassDesc2&)> onEdit;

protected:
    void SetReference(int, RefTargetHandle target) override {
        block = static_cast<IParamBlock2*>(target);
    }

private:
    ClassDesc2& cd_;
};

}  // namespace qs_test
