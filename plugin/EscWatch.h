// The library's one message filter, used to keep the host responsive during long loads and
// fills and to notice ESC. The host's main window is added to it on first use.
#pragma once

#include "host/MessageFilter.h"

MaxSDK::WindowsMessageFilter& EscWatch();
