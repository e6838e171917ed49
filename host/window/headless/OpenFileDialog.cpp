// The open-file dialog: the host's own window with a folder line, a file list, the file-name
// edit, the type combo and Open / Cancel, extended by the caller's template panel whose
// procedure is the caller's hook.
#include <algorithm>
#include <filesystem>

#include "host/BinaryFile.h"
#include "host/MessageBox.h"
#include "host/PathParts.h"
#include "host/TextConvert.h"
#include "host/core/UserInput.h"
#include "host/window/headless/WindowSystem.h"

namespace headless::windows {

using namespace hostcore;

struct OpenFileState {
    OPENFILENAMEW* ofn = nullptr;
    HWND panel = nullptr;
    std::wstring folder;
    std::wstring selected;  // the selected file's full path; empty for none
};

namespace {

// Our own control ids of the dialog's standard part.
constexpr int kFolderText = 1101;
constexpr int kFileList = 1102;
constexpr int kNameEdit = 1103;
constexpr int kTypeCombo = 1104;

constexpr ControlTemplate kStandardControls[] = {
    {-1, ControlKind::Static, L"Look in:", 7, 7, 40, 10},
    {kFolderText, ControlKind::Static, L"", 50, 7, 343, 10},
    {kFileList, ControlKind::ListBox, L"", 7, 22, 386, 150},
    {-1, ControlKind::Static, L"File name:", 7, 180, 50, 10},
    {kNameEdit, ControlKind::Edit, L"", 60, 178, 270, 14},
    {-1, ControlKind::Static, L"Files of type:", 7, 200, 50, 10},
    {kTypeCombo, ControlKind::ComboBox, L"", 60, 198, 270, 14},
    {IDOK, ControlKind::DefPushButton, L"Open", 340, 178, 53, 14},
    {IDCANCEL, ControlKind::PushButton, L"Cancel", 340, 198, 53, 14},
};
constexpr DialogTemplate kStandard{0,   L"Open",           400,
                                   240, kStandardControls, std::size(kStandardControls)};
constexpr LONG kWidth = 600;
constexpr LONG kHeight = 420;

OpenFileRequest& Request() {
    static OpenFileRequest request;
    return request;
}

std::filesystem::path FsPath(const std::wstring& path) {
    const std::string utf8 = WideToUtf8(path);
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// A root ("/", "C:\\", "C:") keeps its separator.
std::wstring WithoutLastSeparator(std::wstring folder) {
    const bool root =
        folder.size() <= 1 || (folder.size() <= 3 && folder.size() >= 2 && folder[1] == L':');
    if (!root && IsPathSeparator(folder.back()))
        folder.pop_back();
    return folder;
}

// The folder part of `path`; empty for a name alone.
std::wstring FolderOf(const std::wstring& path) {
    return WithoutLastSeparator(path.substr(0, PathNameStart(path)));
}

// A folder from a root or a drive on either system, which the dialog shows as it is given.
bool IsFullFolder(const std::wstring& folder) {
    return (!folder.empty() && IsPathSeparator(folder[0])) ||
           (folder.size() >= 2 && folder[1] == L':');
}

// The folder as "Look in:" names it: in full, a relative one taken in the current folder, as
// is the dialog's folder when none was given.
std::wstring FolderShown(const std::wstring& folder) {
    if (IsFullFolder(folder))
        return folder;
    std::error_code ec;
    const std::filesystem::path full = folder.empty()
                                           ? std::filesystem::current_path(ec)
                                           : std::filesystem::absolute(FsPath(folder), ec);
    if (ec)
        return folder;
    const std::u8string utf8 = full.lexically_normal().u8string();
    std::wstring shown;
    if (!Utf8ToWide(std::string(utf8.begin(), utf8.end()), shown))
        return folder;
    return WithoutLastSeparator(shown);
}

void ShowFolder(HWND dialog, const std::wstring& folder) {
    SetDlgItemTextW(dialog, kFolderText, FolderShown(folder).c_str());
}

bool IsFile(const std::wstring& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(FsPath(path), ec);
}

bool IsFolder(const std::wstring& path) {
    std::error_code ec;
    return path.empty() || std::filesystem::is_directory(FsPath(path), ec);
}

// The filter's strings, pairs of description and pattern, each ended by a zero; the list ends
// with an empty string.
std::vector<std::wstring> FilterStrings(const wchar_t* filter) {
    std::vector<std::wstring> strings;
    for (const wchar_t* p = filter; p && *p; p += strings.back().size() + 1)
        strings.emplace_back(p);
    return strings;
}

std::wstring BufferText(const wchar_t* buffer, DWORD max) {
    std::wstring text;
    for (DWORD i = 0; buffer && i < max && buffer[i]; ++i)
        text += buffer[i];
    return text;
}

OpenFileState* StateOf(HWND dialog) {
    Window* w = Find(dialog);
    if (!w || w->role != Role::OpenFile || w->ended)
        return nullptr;
    return w->openFile.get();
}

void Notify(HWND dialog, UINT code) {
    OpenFileState* s = StateOf(dialog);
    if (!s)
        return;
    const std::shared_ptr<OpenFileState> keep = Find(dialog)->openFile;
    OFNOTIFYW note{{dialog, 0, code}, keep->ofn, nullptr};
    Send(keep->panel, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
}

// The chosen path into the caller's buffers; false when it does not fit.
bool WriteResult(OPENFILENAMEW& ofn, const std::wstring& path) {
    if (path.size() + 1 > ofn.nMaxFile)
        return false;
    std::copy(path.begin(), path.end(), ofn.lpstrFile);
    ofn.lpstrFile[path.size()] = L'\0';
    const size_t name = PathNameStart(path);
    const size_t dot = path.find_last_of(L'.');
    ofn.nFileOffset = static_cast<unsigned short>(std::min<size_t>(name, 0xFFFF));
    const size_t ext = dot != std::wstring::npos && dot >= name ? dot + 1 : path.size();
    ofn.nFileExtension = static_cast<unsigned short>(std::min<size_t>(ext, 0xFFFF));
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
        const std::wstring title = path.substr(name);
        // A title that does not fit is left empty rather than cut.
        const size_t n = title.size() + 1 <= ofn.nMaxFileTitle ? title.size() : 0;
        std::copy_n(title.begin(), n, ofn.lpstrFileTitle);
        ofn.lpstrFileTitle[n] = L'\0';
    }
    return true;
}

// A name alone is in the dialog's folder, joined with the separator the folder uses.
std::wstring InFolder(const OpenFileState& s, const std::wstring& path) {
    if (PathNameStart(path) > 0 || s.folder.empty())
        return path;
    const wchar_t* separator =
        s.folder.find(L'\\') == std::wstring::npos && s.folder.find(L'/') != std::wstring::npos
            ? L"/"
            : L"\\";
    return s.folder + (IsPathSeparator(s.folder.back()) ? L"" : separator) + path;
}

// OK on `typed`: refused (false, the dialog stays open) when the file must exist and does not.
bool Accept(HWND dialog, std::wstring path) {
    OpenFileState* s = StateOf(dialog);
    if (!s || path.empty())
        return false;
    OPENFILENAMEW& ofn = *s->ofn;
    path = InFolder(*s, path);
    const std::wstring name = path.substr(PathNameStart(path));
    if (name.empty())
        return false;
    if (name.find(L'.') == std::wstring::npos && ofn.lpstrDefExt && *ofn.lpstrDefExt)
        path += L"." + std::wstring(ofn.lpstrDefExt);
    if ((ofn.Flags & OFN_FILEMUSTEXIST) && !IsFile(path))
        return false;
    if ((ofn.Flags & OFN_PATHMUSTEXIST) && !IsFolder(path.substr(0, PathNameStart(path))))
        return false;
    if (!WriteResult(ofn, path)) {
        EndDialog(dialog, FALSE);
        return true;
    }
    Notify(dialog, CDN_FILEOK);
    EndDialog(dialog, TRUE);
    return true;
}

// The selected path's length with its terminator, as much of it as fits copied (and ended) in
// the buffer: a caller with too small a buffer learns the size it needs, as from the system's.
LRESULT GetFilePath(HWND dialog, WPARAM size, LPARAM buffer) {
    OpenFileState* s = StateOf(dialog);
    auto* out = reinterpret_cast<wchar_t*>(buffer);
    if (out && size > 0)
        out[0] = L'\0';
    if (!s || !out || s->selected.empty())
        return -1;
    const size_t copied = std::min<size_t>(s->selected.size(), size > 0 ? size - 1 : 0);
    if (size > 0) {
        std::copy_n(s->selected.begin(), copied, out);
        out[copied] = L'\0';
    }
    return static_cast<LRESULT>(s->selected.size() + 1);
}

INT_PTR OpenDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == CDM_GETFILEPATH)
        return GetFilePath(dialog, wParam, lParam);
    if (msg != WM_COMMAND)
        return 0;
    if (LOWORD(wParam) == IDCANCEL)
        return EndDialog(dialog, FALSE);
    if (LOWORD(wParam) == IDOK) {
        const Window* edit = FindControl(dialog, kNameEdit);
        return edit && Accept(dialog, edit->text) ? TRUE : FALSE;
    }
    return 0;
}

void RecordRequest(const OPENFILENAMEW& ofn) {
    OpenFileRequest r;
    r.owner = ofn.hwndOwner;
    for (const std::wstring& s : FilterStrings(ofn.lpstrFilter))
        r.filter += s + L"|";
    r.defaultExtension = ofn.lpstrDefExt ? ofn.lpstrDefExt : L"";
    r.initialFolder = ofn.lpstrInitialDir ? ofn.lpstrInitialDir : L"";
    r.initialFile = BufferText(ofn.lpstrFile, ofn.nMaxFile);
    r.flags = ofn.Flags;
    const auto name = reinterpret_cast<std::uintptr_t>(ofn.lpTemplateName);
    r.templateId = (ofn.Flags & OFN_ENABLETEMPLATE) && name <= 0xFFFF ? static_cast<int>(name) : 0;
    Request() = r;
}

void FillStandardPart(HWND dialog, const OPENFILENAMEW& ofn, OpenFileState& s) {
    const OpenFileRequest& r = Request();
    s.folder = r.initialFolder.empty() ? FolderOf(r.initialFile) : r.initialFolder;
    ShowFolder(dialog, s.folder);
    SetDlgItemTextW(dialog, kNameEdit, r.initialFile.substr(PathNameStart(r.initialFile)).c_str());
    const std::vector<std::wstring> filter = FilterStrings(ofn.lpstrFilter);
    for (size_t i = 0; i < filter.size(); i += 2)
        SendDlgItemMessageW(dialog, kTypeCombo, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(filter[i].c_str()));
    SendDlgItemMessageW(dialog, kTypeCombo, CB_SETCURSEL,
                        ofn.nFilterIndex ? ofn.nFilterIndex - 1 : 0, 0);
    if (ofn.lpstrTitle && *ofn.lpstrTitle)
        SetWindowTextW(dialog, ofn.lpstrTitle);
}

// The caller's panel under the standard part: its template, or an empty one for a hook alone.
void AddPanel(HWND dialog, OPENFILENAMEW& ofn, OpenFileState& s) {
    const DialogTemplate* tmpl = nullptr;
    if (ofn.Flags & OFN_ENABLETEMPLATE) {
        tmpl = FindDialogResource(ofn.hInstance, Request().templateId);
    }
    const bool hook = (ofn.Flags & OFN_ENABLEHOOK) && ofn.lpfnHook;
    if (!tmpl && !hook)
        return;
    static constexpr DialogTemplate kEmpty{0, L"", 400, 0, nullptr, 0};
    Procedure proc;
    if (hook)
        proc = [h = ofn.lpfnHook](HWND w, UINT m, WPARAM wp, LPARAM lp) {
            return static_cast<INT_PTR>(h(w, m, wp, lp));
        };
    Window* d = Find(dialog);
    s.panel = Create(tmpl ? *tmpl : kEmpty, ofn.hInstance, Role::Panel, dialog,
                     {d->rect.left, d->rect.top + kHeight}, std::move(proc));
    RECT panel{};
    GetWindowRect(s.panel, &panel);
    d = Find(dialog);
    d->rect.bottom += panel.bottom - panel.top;
    d->rect.right = std::max(d->rect.right, panel.right);
}

}  // namespace

void ResetOpenFileRequest() {
    Request() = OpenFileRequest{};
}

}  // namespace headless::windows

namespace hostcore {

using namespace headless::windows;

const OpenFileRequest& LastOpenFileRequest() {
    return Request();
}

HWND OpenDialogPanel(HWND openDialog) {
    const Window* w = Find(openDialog);
    if (!w || w->role != Role::OpenFile || !w->openFile)
        return nullptr;
    return Find(w->openFile->panel) ? w->openFile->panel : nullptr;
}

bool SelectFile(HWND openDialog, const std::wstring& path) {
    OpenFileState* s = StateOf(openDialog);
    // Only a file the folder's listing shows can be clicked.
    if (!s || path.empty() || !IsFile(InFolder(*s, path)))
        return false;
    s->selected = InFolder(*s, path);
    // A file in another folder is selected in that folder's listing: the dialog is there now.
    if (PathNameStart(path) > 0) {
        s->folder = FolderOf(path);
        ShowFolder(openDialog, s->folder);
    }
    const std::wstring name = path.substr(PathNameStart(path));
    SetDlgItemTextW(openDialog, kNameEdit, name.c_str());
    SendDlgItemMessageW(openDialog, kFileList, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessageW(openDialog, kFileList, LB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(name.c_str()));
    SendDlgItemMessageW(openDialog, kFileList, LB_SETCURSEL, 0, 0);
    Notify(openDialog, CDN_SELCHANGE);
    return true;
}

bool ChooseFile(HWND openDialog, const std::wstring& path) {
    if (!StateOf(openDialog))
        return false;
    SetDlgItemTextW(openDialog, kNameEdit, path.c_str());
    return Accept(openDialog, path);
}

}  // namespace hostcore

BOOL GetOpenFileNameW(OPENFILENAMEW* ofn) {
    using namespace headless::windows;
    // A structure of another size is refused, as the system refuses it. A hook or template
    // without OFN_EXPLORER asks for the system's old-style dialog, whose template replaces the
    // whole dialog: not imitated, refused.
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEW) || !ofn->lpstrFile || ofn->nMaxFile == 0)
        return FALSE;
    if ((ofn->Flags & (OFN_ENABLEHOOK | OFN_ENABLETEMPLATE)) && !(ofn->Flags & OFN_EXPLORER))
        return FALSE;
    RecordRequest(*ofn);
    const HWND dialog =
        Create(kStandard, nullptr, Role::OpenFile, ofn->hwndOwner, {0, 0}, OpenDialogProc);
    Window* d = Find(dialog);
    d->rect = {0, 0, kWidth, kHeight};
    auto state = std::make_shared<OpenFileState>();
    state->ofn = ofn;
    d->openFile = state;
    FillStandardPart(dialog, *ofn, *state);
    AddPanel(dialog, *ofn, *state);
    Send(state->panel, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(ofn));
    Notify(dialog, CDN_INITDONE);
    if (Find(dialog))
        GetWindowRect(dialog, &Request().rect);
    return RunModal(dialog) == TRUE ? TRUE : FALSE;
}
