// The class descriptor through which the host creates the library's scene objects.
#pragma once

#include "host/ClassDesc.h"

class ZirudadaVozaraClassDesc : public ClassDesc2 {
public:
    ZirudadaVozaraClassDesc();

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
};

// The single descriptor of the library.
ZirudadaVozaraClassDesc* GetZirudadaVozaraDesc();
// Set between the host's begin-create and end-create calls.
bool ZirudadaVozaraCreating();
