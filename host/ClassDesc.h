// Class descriptors: how the host learns a plug-in class (its ids, names, category), creates
// its instances, builds their parameter blocks from the descriptors registered with the class,
// and opens and closes their rollouts. A rollout's window procedure is the plug-in's
// ParamMap2UserDlgProc, attached to the rollout's parameter map.
#pragma once

#include <memory>
#include <vector>

#include "Interface.h"
#include "Reference.h"

class IParamBlock2;
class IParamMap2;
class ParamBlockDesc2;
using MapID = short;
using BlockID = short;

// The plug-in's window procedure of one rollout.
class ParamMap2UserDlgProc {
public:
    virtual ~ParamMap2UserDlgProc() = default;
    virtual INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                            LPARAM lParam) = 0;
    virtual void DeleteThis() = 0;
};

// One open rollout of an object's parameter block. Its window is built from the rollout's
// template in the class's resources (none without a template). The map shows the controls
// bound to the block's parameters (spinners with the parameter's range as limits, check boxes,
// radio groups, node lists) when the rollout opens and whenever a parameter changes, and
// writes a parameter when the user acts on its control; every message of the window then goes
// to the plug-in's procedure, with the host's current time.
class IParamMap2 {
public:
    IParamMap2(IParamBlock2* block, MapID id);
    ~IParamMap2();
    IParamMap2(const IParamMap2&) = delete;
    IParamMap2& operator=(const IParamMap2&) = delete;

    MapID GetMapID() const { return id_; }
    IParamBlock2* GetParamBlock() const { return block_; }
    // The rollout's window; null when the class has no template for it.
    HWND GetHWnd() const { return hwnd_; }
    // Attaches the plug-in's procedure; the one attached before is deleted. A procedure
    // attached to an open window hears WM_INITDIALOG at once.
    void SetUserDlgProc(ParamMap2UserDlgProc* proc);
    ParamMap2UserDlgProc* GetUserDlgProc() const { return proc_; }

    // Shows the parameter's value in its bound controls (every bound parameter for -1).
    void ShowParam(short id);

private:
    friend class ClassDesc2;
    // Builds the window from `tmpl` at `top`; returns its height.
    int OpenWindow(HINSTANCE module, int templateId, const wchar_t* title, int left, int top);
    // WM_DESTROY to the procedure and the window closed.
    void CloseWindow();
    INT_PTR WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void WriteFromControl(UINT msg, WPARAM wParam);

    IParamBlock2* block_;
    MapID id_;
    HWND hwnd_ = nullptr;
    ParamMap2UserDlgProc* proc_ = nullptr;
};

// Every open map of `block` shows parameter `id` again (the block calls it on every change).
void ShowParamInOpenMaps(const IParamBlock2* block, short id);
// Every open map of a block of `desc` shows all its parameters again.
void ShowAllInOpenMaps(const ParamBlockDesc2* desc);

class ClassDesc2 {
public:
    virtual ~ClassDesc2();

    virtual int IsPublic() = 0;
    // A new instance; `loading` is set when the host is about to load its state from a scene.
    virtual void* Create(BOOL loading = FALSE) = 0;
    virtual const wchar_t* ClassName() = 0;
    virtual SClass_ID SuperClassID() = 0;
    virtual Class_ID ClassID() = 0;
    virtual const wchar_t* Category() = 0;
    virtual const wchar_t* InternalName() { return nullptr; }
    virtual HINSTANCE HInstance() { return nullptr; }
    virtual int BeginCreate(Interface*) { return 0; }
    virtual int EndCreate(Interface*) { return 0; }
    virtual BOOL HasClassParams() { return FALSE; }
    virtual DWORD InitialRollupPageState() { return 0x7FFFFFFF; }

    // Parameter block descriptors of the class, registered when the plug-in loads.
    void AddParamBlockDesc(ParamBlockDesc2* desc);
    int NumParamBlockDescs() const { return static_cast<int>(descs_.size()); }
    ParamBlockDesc2* GetParamBlockDesc(int i) const;
    ParamBlockDesc2* GetParamBlockDescByID(BlockID id) const;

    // Builds every registered block for `owner` as its reference RefNo().
    void MakeAutoParamBlocks(ReferenceMaker* owner);

    // Opens the rollouts of every block of `obj` (one parameter map per rollout) and closes
    // them again.
    void BeginEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags, Animatable* prev);
    void EndEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags, Animatable* next);
    // The open rollout of that block descriptor and map; null while it is closed.
    IParamMap2* GetParamMap(ParamBlockDesc2* desc, MapID id = 0) const;

    // Published interfaces of the class.
    void AddInterface(BaseInterface* fp) { interfaces_.push_back(fp); }
    int NumInterfaces() const { return static_cast<int>(interfaces_.size()); }
    BaseInterface* GetInterfaceAt(int i) const;
    BaseInterface* GetInterface(Interface_ID id) const;

private:
    struct OpenMap {
        ParamBlockDesc2* desc;
        std::unique_ptr<IParamMap2> map;
    };
    std::vector<ParamBlockDesc2*> descs_;
    std::vector<OpenMap> maps_;
    std::vector<BaseInterface*> interfaces_;
};
