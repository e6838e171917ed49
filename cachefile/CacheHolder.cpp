// One cache file in memory: its life (clearing, the read handle, the opener), the samples it
// holds and releases, and the release of the samples a render read. Loading, the on-demand
// reads with their read-ahead, and the pool of sample blocks live in rooms of their own.
#include "CacheHolder.h"

#include <algorithm>

#include "ByteSource.h"
#include "ReadObserver.h"
#include "host/FormatText.h"

namespace {

std::unique_ptr<ByteSource> OpenOnDisk(const std::wstring& path) {
    return FileSource::Open(path);
}

}  // namespace

CacheHolder::CacheHolder()
    : fps_(GetFrameRate()),
      ticksPerFrame_(GetTicksPerFrame()),
      observer_(&SilentReadObserver()),
      openFile_(OpenOnDisk) {}

CacheHolder::~CacheHolder() {
    Clear();
    filePath_.clear();
}

void CacheHolder::Clear() {
    for (CacheEntry& e : entries_)
        e.FreeArrays();
    entries_.ZeroCount();
    entries_.Shrink();
    sampleTimes_.reset();
    spares_.clear();
    spares_.shrink_to_fit();
    renderHeld_.clear();
    renderHeld_.shrink_to_fit();
    DropAllReadAhead();
    lastRead_ = -1;
    CloseReadHandle();
    totalMemory_ = 0;
    loadedMemory_ = 0;
}

void CacheHolder::CloseReadHandle() {
    readHandle_.reset();
}

void CacheHolder::SetFileOpener(FileOpener opener) {
    CloseReadHandle();
    openFile_ = opener ? std::move(opener) : OpenOnDisk;
}

std::wstring CacheHolder::FramePath(int index) const {
    if (filePath_.size() < hmf::kFrameSuffixLength || index < 0)
        return {};
    const std::wstring base = filePath_.substr(0, filePath_.size() - hmf::kFrameSuffixLength);
    return FormatText(hmf::kFrameFileFormat, base, index / std::max(steps_, 1));
}

void CacheHolder::MarkHeld(int index, CacheEntry& entry) {
    entry.deferred = 0;
    if (renderTracking_) {
        renderLoaded_ = 1;
        if (!entry.renderLoaded)
            renderHeld_.push_back(index);
        entry.renderLoaded = 1;
        entry.renderPass = renderPass_;
    }
    loadedMemory_ += entry.memSize;
}

int CacheHolder::ReleaseEntry(CacheEntry& entry) {
    if (!readAhead_.empty() && EntryCount() > 0) {
        const std::ptrdiff_t index = &entry - &entries_[0];
        if (index >= 0 && index < EntryCount())
            DropReadAhead(static_cast<int>(index));
    }
    std::int32_t wasDeferred = entry.deferred;
    entry.deferred = 1;
    if (entry.memSize == 0)
        return 0;
    if (entry.held)
        KeepSpare(std::move(entry.held->block), entry.held->blockSize);
    entry.FreeArrays();
    if (wasDeferred)
        return 0;
    loadedMemory_ -= entry.memSize;
    return 1;
}

// --- rendering ---

void CacheHolder::OnPreRender() {
    renderTracking_ = 1;
    renderPass_ = 0;
}

void CacheHolder::OnPostRenderFrame() {
    if (!renderLoaded_)
        return;
    ReleaseRenderLoaded(true);
    renderLoaded_ = 0;
    renderPass_ = (renderPass_ + 1) % CacheEntry::kRenderPasses;
}

void CacheHolder::OnPostRender() {
    renderTracking_ = 0;
    // Every sample decoded during the render goes, including those of the last frame, whose
    // rendered-frame notification already cleared the cache's flag.
    ReleaseRenderLoaded(false);
    renderLoaded_ = 0;
}

void CacheHolder::ReleaseRenderLoaded(bool onlyEarlierPasses) {
    std::erase_if(renderHeld_, [&](std::int32_t i) {
        if (i >= EntryCount() || !entries_[i].renderLoaded)
            return true;
        CacheEntry& e = entries_[i];
        if (onlyEarlierPasses && e.renderPass == renderPass_)
            return false;
        ReleaseEntry(e);
        e.renderLoaded = 0;
        return true;
    });
}
