// The library's string table: the user-visible texts by id (30264 on). Each id has a buffer of
// its own that lives as long as the library, so a caller may keep the pointer while it asks
// for other strings.
#pragma once

enum QuillstreamStringId : int {
    IDS_CATEGORY = 30264,
    IDS_LIBDESCRIPTION = 30269,
    IDS_CLASS_NAME = 30278,
    IDS_OBJECT_NAME = 30289,
};

// The text of `id`; null before the module's load entry ran or for an id the table lacks.
const wchar_t* GetString(int id);
