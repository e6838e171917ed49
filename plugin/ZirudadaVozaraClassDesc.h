// The class descriptor through which the host creates the library's scene objects. It is
// handed the module's cache registry when the module is initialised, and hands it to every
// object it creates.
#pragma once

#include "host/ClassDesc.h"

class CacheRegistry;

class ZirudadaVozaraClassDesc : public ClassDesc2 {
public:
    ZirudadaVozaraClassDesc();

    // The registry the objects created from now on use; null: they use none (and play
    // nothing), as before the module is initialised and after it shut down.
    void SetRegistry(CacheRegistry* registry) { registry_ = registry; }
    CacheRegistry* Registry() const { return registry_; }

    int IsPublic() override { return TRUE; }
    void* Create(BOOL loading = FALSE) override;
    const wchar_t* ClassName() override;
    SClass_ID SuperClassID() override;
    Class_ID ClassID() override;
    const wchar_t* Category() override;
    const wchar_t* InternalName() override { return L"Quillstream"; }
    HINSTANCE HInstance() override;
    int BeginCreate(Interface* ip) override;
    int EndCreate(Interface* ip) override;

private:
    CacheRegistry* registry_ = nullptr;
};

// The single descriptor of the library.
ZirudadaVozaraClassDesc* GetZirudadaVozaraDesc();
// Set between the host's begin-create and end-create calls.
bool ZirudadaVozaraCreating();
