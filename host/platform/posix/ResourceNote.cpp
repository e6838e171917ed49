// A compiled resource file (QS_RESOURCE_FILE, a path the build defines) embedded in the binary
// as an allocated note, which the loader maps with the binary and lists among its note
// segments: what a resource section is to a Windows binary. The bytes are the file's own.
#include "ResourceNote.h"

#ifndef QS_RESOURCE_FILE
#error "QS_RESOURCE_FILE names the compiled resource file to embed"
#endif

#define QS_STRINGIFY2(x) #x
#define QS_STRINGIFY(x) QS_STRINGIFY2(x)

asm(".pushsection .note.resources, \"a\", @note\n"
    ".balign 4\n"
    ".long 2f - 1f\n"  // name size
    ".long 4f - 3f\n"  // data size
    ".long " QS_STRINGIFY(QS_RESOURCE_NOTE_TYPE) "\n"
    "1: .asciz \"" QS_RESOURCE_NOTE_NAME "\"\n"
    "2: .balign 4\n"
    "3: .incbin \"" QS_RESOURCE_FILE "\"\n"
    "4: .balign 4\n"
    ".popsection\n");
