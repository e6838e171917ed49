// Fill and flush. Every loop is bounded by the entry table, and frame numbers from a script
// become entry indexes in 64 bits, so no number given here reads outside the table.
#include "FillFlush.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "HolderAccess.h"
#include "cachefile/LoadingPrompts.h"
#include "cachefile/ReadObserver.h"
#include "host/Cursor.h"
#include "host/Interface.h"

namespace {

// The wait cursor and the loading prompt for the length of a fill; the prompt row changes
// only when the percentage reaches a new tenth.
class FillProgress {
public:
    FillProgress() : ip_(GetCOREInterface()) { ip_->PushPrompt(LoadingPrompt(0)); }
    ~FillProgress() { ip_->PopPrompt(); }
    FillProgress(const FillProgress&) = delete;
    FillProgress& operator=(const FillProgress&) = delete;

    void Show(std::int64_t done, std::int64_t total) {
        const int row = static_cast<int>(10 * done / total);
        if (row != row_) {
            row_ = row;
            ip_->ReplacePrompt(LoadingPrompt(row));
        }
    }

private:
    WaitCursor cursor_;
    Interface* ip_;
    int row_ = 0;
};

// Reads entries first to last (inclusive, inside the table): every one, or only whole frames;
// stops after the entry during which the user pressed ESC.
void FillEntries(CacheHolder& cache, int includeSubframes, std::int64_t first, std::int64_t last,
                 FillProgress& progress, ReadObserver& observer) {
    const std::int64_t steps = holder::Steps(cache);
    const std::int64_t total = last - first + 1;
    for (std::int64_t k = first; k <= last; ++k) {
        if (includeSubframes || k % steps == 0)
            cache.GetEntry(static_cast<int>(k));
        if (observer.CancelRequested())
            return;
        progress.Show(k - first, total);
    }
}

// Releases the entries first to last, clipped to the table.
void ReleaseEntries(CacheHolder& cache, std::int64_t first, std::int64_t last) {
    first = std::max<std::int64_t>(first, 0);
    last = std::min<std::int64_t>(last, holder::EntryCount(cache) - 1);
    for (std::int64_t i = first; i <= last; ++i)
        holder::Release(cache, static_cast<int>(i));
}

}  // namespace

void FillAll(CacheHolder& cache, int includeSubframes, ReadObserver& observer) {
    FillProgress progress;
    observer.WatchForCancel();
    const int count = holder::EntryCount(cache);
    if (count < 1)
        return;
    FillEntries(cache, includeSubframes, 0, count - 1, progress, observer);
}

void FillRange(CacheHolder& cache, int includeSubframes, int startFrame, int endFrame,
               ReadObserver& observer) {
    FillProgress progress;
    if (startFrame > endFrame)
        std::swap(startFrame, endFrame);
    if (startFrame < 0)
        return;
    const std::int64_t frames = holder::FrameCount(cache);
    const std::int64_t end = std::min<std::int64_t>(endFrame, frames - 1);
    if (startFrame > end)
        return;
    const std::int64_t steps = holder::Steps(cache);
    const std::int64_t first = steps * startFrame;
    const std::int64_t last = std::min<std::int64_t>(steps * end, holder::EntryCount(cache) - 1);
    if (first > last)
        return;
    FillEntries(cache, includeSubframes, first, last, progress, observer);
}

void FlushAll(CacheHolder& cache) {
    ReleaseEntries(cache, 0, holder::EntryCount(cache) - 1);
}

void FlushRange(CacheHolder& cache, int startFrame, int endFrame) {
    if (startFrame > endFrame)
        std::swap(startFrame, endFrame);
    if (startFrame < 0)
        return;
    const std::int64_t steps = holder::Steps(cache);
    const std::int64_t end = std::min<std::int64_t>(endFrame, holder::FrameCount(cache));
    ReleaseEntries(cache, 0, steps * startFrame - 1);
    ReleaseEntries(cache, steps * (end + 1), holder::EntryCount(cache) - 1);
}

void FlushSubframes(CacheHolder& cache) {
    const int steps = holder::Steps(cache);
    if (steps == 1)
        return;
    const int count = holder::EntryCount(cache);
    for (int i = 0; i < count; ++i)
        if (i % steps != 0)
            holder::Release(cache, i);
}
