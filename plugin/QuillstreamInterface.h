// The object's published function interface "Quillstream": its descriptor (registered with the
// class descriptor) and the function ids scripts call by name.
#pragma once

#include "host/FunctionPublishing.h"
#include "host/Time.h"

enum QuillstreamFunctionId : FunctionID {
    qs_version = 0,
    qs_dump = 1,
    qs_dumpAll = 2,
    qs_record = 3,
    qs_flushAll = 4,
    qs_flushRange = 5,
    qs_flushSubframes = 6,
    qs_fillAll = 7,
    qs_fillRange = 8,
    qs_addObject = 9,
    qs_removeObject = 10,
    qs_objectCount = 11,
    qs_getObject = 12,
    qs_updateFile = 13,
    qs_dumpCurrentInterval = 14,
    qs_dumpInterval = 15,
    qs_reload = 16,
    qs_analyze = 17,
    qs_needsRecording = 18,
};

FPInterfaceDesc& GetQuillstreamInterfaceDesc();

// Prints an interval's start and end to the listener, the infinities by name.
void DumpIntervalText(const Interval& interval);
