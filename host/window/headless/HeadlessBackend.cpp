// The headless backend's windows for the host's shared pieces: a main window that is a handle
// and nothing more, rollouts built in the headless window system, message boxes that show
// nothing and return the queued answer, cursors that are recorded and not drawn.
#include "host/window/WindowBackend.h"

#include <cstdint>

#include "host/Dialog.h"
#include "host/core/UserInput.h"
#include "host/window/headless/WindowSystem.h"

namespace backend {

HWND MainWindow() {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1000));
}

HWND OpenRolloutWindow(HINSTANCE module, int templateId, int left, int top, RolloutProcedure proc) {
    using namespace headless::windows;
    const DialogTemplate* tmpl = FindDialogResource(module, templateId);
    if (!tmpl)
        return nullptr;
    return Create(*tmpl, module, Role::Rollout, MainWindow(), {left, top}, std::move(proc));
}

void CloseRolloutWindow(HWND rollout) {
    headless::windows::Close(rollout, false);
}

int ShowMessageBox(HWND, const std::wstring&, const std::wstring&, UINT, int answer) {
    return answer;
}

HCURSOR CursorOf(StandardCursor shape) {
    // Stable handles, one per shape, that nothing dereferences.
    static char arrow;
    static char wait;
    return reinterpret_cast<HCURSOR>(shape == StandardCursor::Wait ? &wait : &arrow);
}

void ShowCursorShape(HCURSOR) {}

}  // namespace backend
