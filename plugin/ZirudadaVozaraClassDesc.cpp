// The class descriptor's answers.
#include "ZirudadaVozaraClassDesc.h"

#include <new>

#include "plugin/Module.h"
#include "plugin/QuillstreamInterface.h"
#include "plugin/QuillstreamParamBlock.h"
#include "plugin/StringTable.h"
#include "plugin/ZirudadaVozaraObject.h"

namespace {

// Answers the host's questions about the class and creates its objects. The constructor registers
// the parameter block and interface descriptors. Create builds an object with whatever registry
// the descriptor holds at that moment. BeginCreate and EndCreate set this flag to 1 and 0 around
// interactive creation; ZirudadaVozaraCreating reports it, and objects read it to hold off
// selection handling while they are being placed.
int g_creating = 0;

}  // namespace

ZirudadaVozaraClassDesc::ZirudadaVozaraClassDesc() {
    AddParamBlockDesc(&GetQuillstreamParamBlockDesc());
    AddInterface(&GetQuillstreamInterfaceDesc());
}

// Any std::exception thrown while constructing the object, including a failed allocation, yields
// null instead of reaching the host.
void* ZirudadaVozaraClassDesc::Create(BOOL loading) {
    try {
        // The host takes the pointer as the object's animatable.
        return static_cast<Animatable*>(new ZirudadaVozaraObject(loading, registry_));
    } catch (const std::exception&) {
        return nullptr;
    }
}

const wchar_t* ZirudadaVozaraClassDesc::ClassName() {
    return GetString(IDS_CLASS_NAME);
}

SClass_ID ZirudadaVozaraClassDesc::SuperClassID() {
    return GEOMOBJECT_CLASS_ID;
}

Class_ID ZirudadaVozaraClassDesc::ClassID() {
    return ZIRUDADAVOZARA_CLASS_ID;
}

const wchar_t* ZirudadaVozaraClassDesc::Category() {
    return GetString(IDS_CATEGORY);
}

HINSTANCE ZirudadaVozaraClassDesc::HInstance() {
    return ModuleInstance();
}

int ZirudadaVozaraClassDesc::BeginCreate(Interface*) {
    g_creating = 1;
    return 0;
}

int ZirudadaVozaraClassDesc::EndCreate(Interface*) {
    g_creating = 0;
    return 0;
}

// A function-local static, so it is constructed on the first call, and its constructor's
// registrations run then. Every caller gets the same instance.
ZirudadaVozaraClassDesc* GetZirudadaVozaraDesc() {
    static ZirudadaVozaraClassDesc desc;
    return &desc;
}

bool ZirudadaVozaraCreating() {
    return g_creating != 0;
}
