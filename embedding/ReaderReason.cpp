// Asking the library's own reader why a cache is refused.
#include "embedding/ReaderReason.h"

#include <memory>
#include <string>
#include <vector>

#include "cachefile/ByteSource.h"
#include "cachefile/CacheCheck.h"
#include "cachefile/CacheHolder.h"
#include "cachefile/FileSummary.h"
#include "cachefile/ReadObserver.h"
#include "embedding/FileTexts.h"
#include "embedding/InfoSummary.h"

namespace quillstream {
namespace {

std::string FaultSentence(hmf::ReadFault fault) {
    if (fault == hmf::ReadFault::None)
        return {};
    return std::string(" could not be read: ") + hmf::FaultText(fault);
}

// Loads `path` as the plug-in does; false with the holder's fault when it cannot be.
// The reader reports nothing: the plug-in has said it already, for its own load.
bool LoadHere(CacheHolder& cache, const std::string& path, bool maintainFrameRate) {
    const std::wstring wide = WidePath(path);
    std::unique_ptr<FileSource> file = FileSource::Open(wide);
    return file && cache.LoadFile(file.get(), LoadRequest{wide, maintainFrameRate},
                                  SilentReadObserver()) != 0;
}

}  // namespace

std::string LoadRefusal(const std::string& path, bool maintainFrameRate) {
    const FileSummaryTexts summary = ReadFileSummary(WidePath(path));
    if (!summary.opened)
        return {};
    if (!SummaryValid(summary))
        return SummaryRefusal(summary);
    CacheHolder cache;
    if (LoadHere(cache, path, maintainFrameRate))
        return {};
    // The load says what kind of fault it met; the full check says where, as `check` does.
    std::vector<std::string> details;
    for (const CacheFinding& f : CheckCacheFile(WidePath(path)).findings)
        if (f.severity == Severity::Error && f.sample >= 0) {
            details.push_back("sample " + std::to_string(f.sample) + ", byte " +
                              std::to_string(f.offset));
            break;
        }
    // A file still being written: how far it could be read.
    if (cache.LoadKeptPart()) {
        int read = 0;
        for (int i = 0; i < cache.EntryCount(); ++i)
            read += cache.EntryAt(i).valid != 0;
        details.push_back(std::to_string(read) + " of " + std::to_string(cache.EntryCount()) +
                          " samples read");
    }
    std::string why = FaultSentence(cache.LastFault());
    for (size_t i = 0; i < details.size(); ++i)
        why += (i == 0 ? " (" : "; ") + details[i] + (i + 1 == details.size() ? ")" : "");
    return why;
}

std::string SampleRefusal(const std::string& path, std::int32_t index, bool maintainFrameRate) {
    CacheHolder cache;
    if (!LoadHere(cache, path, maintainFrameRate))
        return FaultSentence(cache.LastFault());
    if (!cache.GetEntry(index))
        return FaultSentence(cache.LastFault());
    // Read, but refused by the mesh build: the full check says what is wrong with it.
    for (const CacheFinding& f : CheckCacheFile(WidePath(path)).findings)
        if (f.severity == Severity::Error && f.sample == index)
            return " could not be built: " + f.message;
    return " could not be built";
}

}  // namespace quillstream
