/* The note in which a binary built outside Windows carries its compiled resource file: the
   note's owner name and type. Plain macros: the embedding is written in assembler. */
#pragma once

#define QS_RESOURCE_NOTE_NAME "Resources"
#define QS_RESOURCE_NOTE_TYPE 0x52455331 /* "RES1" */
