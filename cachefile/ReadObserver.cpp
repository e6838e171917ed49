// The silent observer.
#include "ReadObserver.h"

ReadObserver& SilentReadObserver() {
    static ReadObserver silent;
    return silent;
}
