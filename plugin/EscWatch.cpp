/*
 * Returns one shared message filter, adding the host's main window only on the first call.
 */
#include "EscWatch.h"

#include "host/Interface.h"

MaxSDK::WindowsMessageFilter& EscWatch() {
    static MaxSDK::WindowsMessageFilter filter;
    static bool armed = false;
    if (!armed) {
        filter.AddUnfilteredWindow(GetCOREInterface()->GetMAXHWnd());
        armed = true;
    }
    return filter;
}
