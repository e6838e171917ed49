#include "embedding/Published.h"

#include "host/ClassDesc.h"
#include "host/FunctionPublishing.h"

namespace quillstream {

FPInterface* FindPublishedInterface(ClassDesc2& cd, Animatable& object, const std::wstring& name) {
    for (int i = 0; i < cd.NumInterfaces(); ++i) {
        auto* desc = dynamic_cast<FPInterfaceDesc*>(cd.GetInterfaceAt(i));
        if (!desc || desc->InternalName() != name)
            continue;
        // A published interface answers its own id with its FPInterface base.
        return static_cast<FPInterface*>(object.GetInterface(desc->GetID()));
    }
    return nullptr;
}

}  // namespace quillstream
