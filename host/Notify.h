// Host notifications: a library registers a callback with a parameter for a code; the host
// calls it on the main thread with that parameter and the notification's own call parameter.
#pragma once

#include "WinTypes.h"

constexpr int NOTIFY_FILE_POST_OPEN = 10;
constexpr int NOTIFY_FILE_POST_MERGE = 12;
constexpr int NOTIFY_SELECTIONSET_CHANGED = 18;
constexpr int NOTIFY_PRE_RENDER = 20;
constexpr int NOTIFY_POST_RENDER = 21;
constexpr int NOTIFY_POST_RENDERFRAME = 23;

struct NotifyInfo {
    int intcode = 0;
    void* callParam = nullptr;
};

using NOTIFYPROC = void (*)(void* param, NotifyInfo* info);

// The render context that comes with a rendered-frame notification. A frame rendered for the
// material editor's preview is not a frame of the scene's render.
struct RenderGlobalContext {
    DWORD inMtlEdit = 0;
};

int RegisterNotification(NOTIFYPROC proc, void* param, int code);
int UnRegisterNotification(NOTIFYPROC proc, void* param, int code);
// Sends `code` to every callback registered for it (the embedding program plays the host).
void BroadcastNotification(int code, void* callParam = nullptr);
