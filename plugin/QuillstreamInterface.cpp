// The published interface: its descriptor, and the object's dispatch of each function.
#include "QuillstreamInterface.h"

#include <exception>
#include <new>

#include "evaluation/TimeMapping.h"
#include "host/Listener.h"
#include "host/ParamBlock.h"
#include "plugin/CacheCommands.h"
#include "plugin/ParamIds.h"
#include "plugin/ZirudadaVozaraObject.h"
#include "registry/CacheRegistry.h"
#include "registry/CacheStats.h"
#include "registry/FillFlush.h"
#include "registry/HolderAccess.h"

// Builds the descriptor once in a function-local static that every object shares. The lambdas
// shorten rows with no arguments and rows taking StartFrame/EndFrame, which return TYPE_BOOL.
FPInterfaceDesc& GetQuillstreamInterfaceDesc() {
    auto none = [](FunctionID id, const wchar_t* name, ParamType2 result) {
        return FPFunctionDef{id, name, result, {}};
    };
    auto frames = [](FunctionID id, const wchar_t* name) {
        return FPFunctionDef{
            id, name, TYPE_BOOL, {{L"StartFrame", TYPE_INT}, {L"EndFrame", TYPE_INT}}};
    };
    // Rows are listed in id order, 0 to 18. Invoke finds a row by id through GetFnDef, so a new
    // function needs a row here and an id inside Invoke's range check.
    static FPInterfaceDesc desc(
        QUILLSTREAM_INTERFACE, L"Quillstream", nullptr, FP_MIXIN,
        {
            none(qs_version, L"Version", TYPE_INT),
            none(qs_dump, L"Dump", TYPE_BOOL),
            none(qs_dumpAll, L"DumpAll", TYPE_BOOL),
            none(qs_record, L"Record", TYPE_BOOL),
            none(qs_flushAll, L"FlushAll", TYPE_BOOL),
            frames(qs_flushRange, L"FlushRange"),
            none(qs_flushSubframes, L"FlushSubframes", TYPE_BOOL),
            none(qs_fillAll, L"FillAll", TYPE_BOOL),
            frames(qs_fillRange, L"FillRange"),
            {qs_addObject, L"AddObject", TYPE_BOOL, {{L"Object", TYPE_INODE}}},
            {qs_removeObject, L"RemoveObject", TYPE_BOOL, {{L"Object", TYPE_INODE}}},
            none(qs_objectCount, L"ObjectCount", TYPE_INT),
            {qs_getObject, L"GetObject", TYPE_INODE, {{L"Index", TYPE_INDEX}}},
            none(qs_updateFile, L"UpdateFile", TYPE_BOOL),
            none(qs_dumpCurrentInterval, L"DumpCurrentInterval", TYPE_BOOL),
            {qs_dumpInterval, L"DumpInterval", TYPE_BOOL, {{L"Time", TYPE_TIMEVALUE}}},
            none(qs_reload, L"Reload", TYPE_BOOL),
            none(qs_analyze, L"Analyze", TYPE_BOOL),
            none(qs_needsRecording, L"NeedsRecording", TYPE_BOOL),
        });
    return desc;
}

// Finite ends print ticks, then frames by integer division: 4800 ticks at 160 per frame prints
// "4800 (30)", and -100 prints "-100 (0)" since division truncates toward zero. A start at
// positive infinity and an end at negative infinity are labelled as never.
void DumpIntervalText(const Interval& interval) {
    CharStream* out = the_listener->edit_stream;
    const int tpf = GetTicksPerFrame();
    const TimeValue start = interval.Start();
    const TimeValue end = interval.End();
    if (start == TIME_PosInfinity)
        out->printf(L"Interval Start: %d (%s)\n", start, L"NEVER");
    else if (start == TIME_NegInfinity)
        out->printf(L"Interval Start: %d (%s)\n", start, L"Negative Infinity");
    else
        out->printf(L"Interval Start: %d (%d)\n", start, start / tpf);
    if (end == TIME_PosInfinity)
        out->printf(L"Interval End: %d (%s)\n", end, L"Positive Infinity");
    else if (end == TIME_NegInfinity)
        out->printf(L"Interval End: %d (%s)\n", end, L"Never");
    else
        out->printf(L"Interval End: %d (%d)\n", end, end / tpf);
}

namespace {

// A null parameter list throws ArrayIndexError, which Invoke does not catch. The index is not
// checked against the list's size, so it relies on the descriptor declaring that argument.
// DumpInterval reads its time value through this too.
int Arg(FPParams* p, size_t i) {
    if (!p)
        throw MaxSDK::ArrayIndexError();
    return p->params[i].i;
}

INode* NodeArg(FPParams* p, size_t i) {
    if (!p)
        throw MaxSDK::ArrayIndexError();
    return p->params[i].n;
}

}  // namespace

FPInterfaceDesc* ZirudadaVozaraObject::GetDesc() {
    return &GetQuillstreamInterfaceDesc();
}

// Ids outside 0 to 18 are refused before GetFnDef, so def is a descriptor row. Call's int is
// loaded under the row's result type, except TYPE_INODE, where Call loads the node itself. The
// time argument is unused.
FPStatus ZirudadaVozaraObject::Invoke(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
    if (fid < qs_version || fid > qs_needsRecording)
        return FPS_NO_SUCH_FUNCTION;
    const FPFunctionDef* def = GetDesc()->GetFnDef(fid);
    try {
        const int value = Call(fid, p, result);
        if (def->resultType != TYPE_INODE)
            result.Load(def->resultType, value);
    } catch (const std::bad_alloc&) {
        // Memory a fill needed could not be had: the script sees a failed call.
        result.Load(def->resultType, FALSE);
    }
    return FPS_OK;
}

// withCache answers FALSE with no registry, no cache for this link, or a cache of zero entries.
// Otherwise it runs the operation, refreshes the views and answers TRUE whatever the operation
// did.
int ZirudadaVozaraObject::Call(FunctionID fid, FPParams* p, FPValue& result) {
    CacheRegistry* registry = Registry();
    CharStream* out = the_listener->edit_stream;
    // The cache operations act only on a cache that holds samples.
    auto withCache = [&](auto operation) {
        CacheHolder* cache = registry ? registry->GetCache(&link_) : nullptr;
        if (!cache || holder::EntryCount(*cache) == 0)
            return FALSE;
        operation(*cache);
        RefreshCacheViews(*this);
        return TRUE;
    };
    switch (fid) {
        case qs_version:
            return kQuillstreamVersion;
        case qs_dump:
            // Without a registry the dump reports 0.
            return registry ? ::Dump(*registry, &link_, link_.linkHint) : 0;
        case qs_dumpAll:
            return registry ? ::DumpAll(*registry) : 0;
        case qs_record:
            out->puts(L"Function not supported in Quillstream Reader");
            return FALSE;
        case qs_flushAll:
            return withCache([](CacheHolder& c) { FlushAll(c); });
        case qs_flushRange: {
            // Both frame arguments are read before withCache, so a missing parameter list throws
            // before any cache is looked up.
            const int start = Arg(p, 0);
            const int end = Arg(p, 1);
            return withCache([&](CacheHolder& c) { FlushRange(c, start, end); });
        }
        case qs_flushSubframes:
            return withCache([](CacheHolder& c) { FlushSubframes(c); });
        case qs_fillAll:
            // registry is non-null inside the operation, because withCache runs it only after the
            // registry returned a cache.
            return withCache([&](CacheHolder& c) { FillAll(c, 0, registry->Observer()); });
        case qs_fillRange: {
            const int start = Arg(p, 0);
            const int end = Arg(p, 1);
            return withCache(
                [&](CacheHolder& c) { FillRange(c, 0, start, end, registry->Observer()); });
        }
        case qs_addObject:
            return AddObject(NodeArg(p, 0));
        // Only the first matching entry is removed. A node not in the list gives FALSE.
        case qs_removeObject: {
            INode* node = NodeArg(p, 0);
            for (int i = 0; i < pblock_->Count(pb_nodeList); ++i)
                if (pblock_->GetINode(pb_nodeList, 0, i) == node)
                    return pblock_->Delete(pb_nodeList, i, 1) == 1 ? TRUE : FALSE;
            return FALSE;
        }
        case qs_objectCount:
            return pblock_->Count(pb_nodeList);
        // An index outside the list loads a null node instead of failing. The 0 returned is never
        // loaded, because the row's result type is TYPE_INODE.
        case qs_getObject: {
            const int index = Arg(p, 0);
            const bool inside = index >= 0 && index < pblock_->Count(pb_nodeList);
            result.LoadNode(inside ? pblock_->GetINode(pb_nodeList, 0, index) : nullptr);
            return 0;
        }
        case qs_updateFile: {
            // Scripts take FALSE for a load that ran and failed. Without a name, or with one
            // too short to name a cache file, there is nothing to load, which is no failure.
            const FileUpdate update = UpdateFileStatus();
            RefreshCacheViews(*this);
            return update == FileUpdate::Failed ? FALSE : TRUE;
        }
        case qs_dumpCurrentInterval:
            DumpIntervalText(ivalid);
            return TRUE;
        // With timeType 0 the printed interval stays FOREVER. Otherwise SceneToCacheTime adjusts
        // it for the mapping at that scene time.
        case qs_dumpInterval: {
            const TimeValue at = Arg(p, 0);
            Interval valid = FOREVER;
            if (mirror_.timeType != 0)
                SceneToCacheTime(TimeMapAt(at), at, valid);
            DumpIntervalText(valid);
            return TRUE;
        }
        case qs_reload: {
            // Every object of the cache shows the file as it is now, as after UpdateFile.
            const int status = LoadCommand(*this, nullptr, 1);
            RefreshCacheViews(*this);
            return status;
        }
        case qs_analyze:
            out->puts(L"This command is for Development Use only\n");
            return FALSE;
        // Every id Invoke lets through has a case, so default only guards ids added later.
        case qs_needsRecording:
        default:
            return FALSE;
    }
}

// Returns FALSE for a null node, a missing block or a node already listed.
int ZirudadaVozaraObject::AddObject(INode* node) {
    if (!node || !pblock_)
        return FALSE;
    for (int i = 0; i < pblock_->Count(pb_nodeList); ++i)
        if (pblock_->GetINode(pb_nodeList, 0, i) == node)
            return FALSE;
    // A node that depends on this object (the one that shows it, or one showing an object
    // that lists such a node) would make a loop of references.
    node->ClearAFlag(A_DEPENDENCY_TEST);
    // Dependents reached by REFMSG_TEST_DEPENDENCY mark themselves with A_DEPENDENCY_TEST. The
    // flag is cleared first so a mark left by an earlier test cannot refuse the node.
    ReferenceTarget::NotifyDependents(FOREVER, PART_ALL, REFMSG_TEST_DEPENDENCY, TRUE);
    if (node->TestAFlag(A_DEPENDENCY_TEST))
        return FALSE;
    // A non-negative result counts as success.
    return pblock_->Append(pb_nodeList, node) >= 0 ? TRUE : FALSE;
}
