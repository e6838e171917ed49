// Parameter maps: a rollout's window (built by the backend, host/window/WindowBackend.h), its
// controls bound to the block's parameters, and the plug-in's procedure that hears the window's
// messages.
#include <algorithm>
#include <cmath>

#include "ClassDesc.h"
#include "Dialog.h"
#include "Interface.h"
#include "ParamBlock.h"
#include "ParamBlockDesc.h"
#include "window/WindowBackend.h"

namespace {

// Maps with an open window, to show parameter changes in.
std::vector<IParamMap2*>& OpenMaps() {
    // Holds the maps that have an open window. Entries are not owned: OpenWindow adds a map once
    // its window exists, and CloseWindow (also run by the destructor) removes it.
    static std::vector<IParamMap2*> maps;
    return maps;
}

TimeValue Now() {
    return GetCOREInterface()->GetTime();
}

// These types are read with GetInt. ValueOf reads every type other than TYPE_FLOAT the same way.
bool IsIntLike(ParamType2 type) {
    return type == TYPE_INT || type == TYPE_BOOL || type == TYPE_TIMEVALUE;
}

double ValueOf(const IParamBlock2& block, const ParamDef& def, TimeValue t) {
    return def.type == TYPE_FLOAT ? block.GetFloat(def.id, t) : block.GetInt(def.id, t);
}

// Needs both ids {edit, spinner}; with fewer, nothing is shown. A declared edit type wins;
// otherwise int-like parameters get an int field and all others a float field. Limits are set only
// when a range is declared.
void ShowSpinner(HWND hwnd, const IParamBlock2& block, const ParamDef& def, TimeValue t) {
    if (def.controlIds.size() < 2)
        return;
    ISpinnerControl* spin = GetISpinner(GetDlgItem(hwnd, def.controlIds[1]));
    if (!spin)
        return;
    spin->LinkToEdit(GetDlgItem(hwnd, def.controlIds[0]),
                     def.editType != EDITTYPE_NONE
                         ? def.editType
                         : (IsIntLike(def.type) ? EDITTYPE_INT : EDITTYPE_FLOAT));
    if (def.range)
        spin->SetLimits(static_cast<float>(def.range->min), static_cast<float>(def.range->max),
                        FALSE);
    spin->SetValue(static_cast<float>(ValueOf(block, def, t)), FALSE);
    ReleaseISpinner(spin);
}

// Rebuilds the list from scratch. A null entry adds an empty line, so list row k always matches
// table index k.
void ShowNodeList(HWND hwnd, const IParamBlock2& block, const ParamDef& def) {
    const HWND list = GetDlgItem(hwnd, def.controlIds.front());
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (int k = 0; k < block.Count(def.id); ++k) {
        const INode* node = block.GetINode(def.id, 0, k);
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(node ? node->GetName() : L""));
    }
}

// For a radio group, button i is checked when the value equals i. For example, value 2 with three
// ids checks the third button; a value outside 0..size-1 leaves all of them unchecked.
void ShowControl(HWND hwnd, const IParamBlock2& block, const ParamDef& def, TimeValue t) {
    if (def.controlIds.empty())
        return;
    switch (def.control) {
        case TYPE_SPINNER:
            ShowSpinner(hwnd, block, def, t);
            break;
        case TYPE_SINGLECHECKBOX:
            CheckDlgButton(hwnd, def.controlIds.front(),
                           block.GetInt(def.id, t) ? BST_CHECKED : BST_UNCHECKED);
            break;
        case TYPE_RADIO: {
            const int value = block.GetInt(def.id, t);
            for (size_t i = 0; i < def.controlIds.size(); ++i)
                CheckDlgButton(hwnd, def.controlIds[i],
                               static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED);
            break;
        }
        case TYPE_NODELISTBOX:
            ShowNodeList(hwnd, block, def);
            break;
        default:
            break;
    }
}

}  // namespace

IParamMap2::IParamMap2(IParamBlock2* block, MapID id) : block_(block), id_(id) {}

// Closes the window first, so the procedure still hears WM_DESTROY before it is deleted.
IParamMap2::~IParamMap2() {
    CloseWindow();
    if (proc_)
        proc_->DeleteThis();
}

// Setting the current procedure again returns early; otherwise it would be deleted and still kept.
// A new procedure missed the window's real WM_INITDIALOG, so it gets one at once when the window
// is already open.
void IParamMap2::SetUserDlgProc(ParamMap2UserDlgProc* proc) {
    if (proc == proc_)
        return;
    if (proc_)
        proc_->DeleteThis();
    proc_ = proc;
    if (proc_ && IsWindow(hwnd_))
        proc_->DlgProc(Now(), this, hwnd_, WM_INITDIALOG, 0, 0);
}

// Returns the window's height, or 0 when the backend builds no window. The lambda captures this,
// so the map must outlive the window; the destructor's CloseWindow ensures that.
int IParamMap2::OpenWindow(HINSTANCE module, int templateId, const wchar_t* title, int left,
                           int top) {
    hwnd_ = backend::OpenRolloutWindow(
        module, templateId, left, top,
        [this](HWND h, UINT m, WPARAM w, LPARAM l) { return WindowProc(h, m, w, l); });
    if (!hwnd_)
        return 0;
    SetWindowTextW(hwnd_, title);
    OpenMaps().push_back(this);
    ShowParam(-1);
    RECT r{};
    GetWindowRect(hwnd_, &r);
    return r.bottom - r.top;
}

// The map leaves the registry before WM_DESTROY, so no refresh reaches it while closing. hwnd_ is
// cleared before the backend closes the window, so late messages fail WindowProc's hwnd_ check and
// never reach the procedure.
void IParamMap2::CloseWindow() {
    auto& maps = OpenMaps();
    maps.erase(std::remove(maps.begin(), maps.end(), this), maps.end());
    const HWND hwnd = hwnd_;
    if (IsWindow(hwnd) && proc_)
        proc_->DlgProc(Now(), this, hwnd, WM_DESTROY, 0, 0);
    hwnd_ = nullptr;
    backend::CloseRolloutWindow(hwnd);
}

// A negative id refreshes every parameter bound to this map's rollout; otherwise only that one.
void IParamMap2::ShowParam(short id) {
    if (!block_ || !IsWindow(hwnd_))
        return;
    const ParamBlockDesc2& desc = block_->GetDesc();
    const TimeValue t = Now();
    for (int i = 0; i < desc.Count(); ++i) {
        const ParamDef& def = desc.GetParamDef(i);
        if (def.mapId == id_ && (id < 0 || def.id == id))
            ShowControl(hwnd_, *block_, def, t);
    }
}

// The user acted on a control: a bound parameter takes the control's value.
void IParamMap2::WriteFromControl(UINT msg, WPARAM wParam) {
    if (!block_)
        return;
    // Only button clicks and spinner changes write. The first parameter of this map that lists the
    // control handles it. The method then returns even if nothing was written, for example for a
    // click on a spinner's edit field.
    const int control = LOWORD(wParam);
    const bool clicked = msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED;
    const bool spun = msg == CC_SPINNER_CHANGE;
    if (!clicked && !spun)
        return;
    const ParamBlockDesc2& desc = block_->GetDesc();
    const TimeValue t = Now();
    for (int i = 0; i < desc.Count(); ++i) {
        const ParamDef& def = desc.GetParamDef(i);
        if (def.mapId != id_ || def.controlIds.empty())
            continue;
        const auto at = std::find(def.controlIds.begin(), def.controlIds.end(), control);
        if (at == def.controlIds.end())
            continue;
        if (clicked && def.control == TYPE_SINGLECHECKBOX) {
            block_->SetValue(def.id, t, IsDlgButtonChecked(hwnd_, control) == BST_CHECKED ? 1 : 0);
        } else if (clicked && def.control == TYPE_RADIO) {
            // Writes the index of the clicked id within the radio group.
            block_->SetValue(def.id, t, static_cast<int>(at - def.controlIds.begin()));
        } else if (spun && def.control == TYPE_SPINNER && def.controlIds.size() > 1 &&
                   def.controlIds[1] == control) {
            ISpinnerControl* spin = GetISpinner(GetDlgItem(hwnd_, control));
            if (!spin)
                return;
            if (def.type == TYPE_FLOAT)
                block_->SetValue(def.id, t, spin->GetFVal());
            else
                block_->SetValue(def.id, t, spin->GetIVal());
            ReleaseISpinner(spin);
        }
        return;
    }
}

INT_PTR IParamMap2::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Writes before the procedure runs, so the procedure already sees the new value.
    WriteFromControl(msg, wParam);
    // The write may have closed the rollout (its owner's reaction); its procedure is then gone.
    if (!proc_ || hwnd_ != hwnd || !IsWindow(hwnd))
        return 0;
    return proc_->DlgProc(Now(), this, hwnd, msg, wParam, lParam);
}

void ShowParamInOpenMaps(const IParamBlock2* block, short id) {
    // Iterates over a copy, because a refresh may open or close maps. Each map is checked again
    // for still being open before it is used.
    const std::vector<IParamMap2*> maps = OpenMaps();
    for (IParamMap2* map : maps)
        if (map->GetParamBlock() == block &&
            std::find(OpenMaps().begin(), OpenMaps().end(), map) != OpenMaps().end())
            map->ShowParam(id);
}

// Refreshes every open map whose block uses this descriptor, as InvalidateUI requests.
void ShowAllInOpenMaps(const ParamBlockDesc2* desc) {
    const std::vector<IParamMap2*> maps = OpenMaps();
    for (IParamMap2* map : maps)
        if (map->GetParamBlock() && &map->GetParamBlock()->GetDesc() == desc &&
            std::find(OpenMaps().begin(), OpenMaps().end(), map) != OpenMaps().end())
            map->ShowParam(-1);
}
