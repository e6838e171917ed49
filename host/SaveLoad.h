// Scene files as a plug-in sees them: chunks it writes on save and reads on load, and the
// callbacks it registers while loading, which the host runs once the whole scene is read.
#pragma once

#include <cstddef>
#include <string>

#include "WinTypes.h"

class ILoad;
class INode;
using IOResult = int;

constexpr IOResult IO_OK = 0;
constexpr IOResult IO_END = 1;
constexpr IOResult IO_ERROR = 2;

class ISave {
public:
    virtual ~ISave() = default;
    virtual void BeginChunk(USHORT id) = 0;
    virtual void EndChunk() = 0;
    virtual IOResult Write(const void* buf, ULONG nbytes, ULONG* nwrit) = 0;
    // A wide text, as UTF-8 bytes.
    virtual IOResult WriteWString(const wchar_t* str) = 0;
    // The index under which the scene stores a node; -1 for a node the scene does not hold.
    virtual int GetNodeIndex(INode* node) = 0;
};

// Run once the whole scene is read, lower priorities first.
class PostLoadCallback {
public:
    virtual ~PostLoadCallback() = default;
    virtual void proc(ILoad* iload) = 0;
    virtual int Priority() { return 5; }
};

class ILoad {
public:
    virtual ~ILoad() = default;
    // Enters the next chunk at this level: IO_OK, IO_END when there is none, IO_ERROR when
    // its header is broken.
    virtual IOResult OpenChunk() = 0;
    virtual USHORT CurChunkID() = 0;
    // Leaves the chunk, skipping what was not read.
    virtual IOResult CloseChunk() = 0;
    // Reads exactly `nbytes` of the open chunk, or fails with IO_ERROR.
    virtual IOResult Read(void* buf, ULONG nbytes, ULONG* nread) = 0;
    virtual IOResult ReadWString(std::wstring& str) = 0;
    // A node of the scene being read by the index it was saved under; null for none.
    virtual INode* GetNode(int index) = 0;
    virtual void RegisterPostLoadCallback(PostLoadCallback* cb) = 0;
};
