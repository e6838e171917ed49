// The blocks samples' arrays are held in: read into from the file, given to an entry, and kept
// as spares once released so that the next sample of the same size is read into one.
#include "CacheHolder.h"

#include <new>

#include "BlockAllocation.h"
#include "ByteSource.h"
#include "ReadObserver.h"

using hmf::ReadFault;

namespace {

// Points `held` at the own arrays of `e` in `p`, the sample's block in the file's order, and
// takes the largest corners of its faces.
void PointArrays(const CacheEntry& e, unsigned char* p, HeldArrays& held) {
    if (e.faceIndex == hmf::kOwnArray) {
        held.faces = reinterpret_cast<MeshFace*>(p);
        held.faceVertLimit = hmf::CornerLimit(p, e.numFaces, hmf::kFaceSize);
        p += e.numFaces * hmf::kFaceSize;
        if (e.numTVerts != 0) {
            held.tvFaces = reinterpret_cast<TVFace*>(p);
            held.tvFaceVertLimit = hmf::CornerLimit(p, e.numFaces, hmf::kTVFaceSize);
            p += e.numFaces * hmf::kTVFaceSize;
        }
    }
    if (e.vertIndex == hmf::kOwnArray) {
        held.verts = reinterpret_cast<Point3*>(p);
        p += e.numVerts * hmf::kVertSize;
    }
    if (e.tvertIndex == hmf::kOwnArray)
        held.tverts = reinterpret_cast<Point3*>(p);
}

}  // namespace

int CacheHolder::ReadFrameArrays(ByteSource* file, CacheEntry& entry) {
    if (entry.memSize == 0)
        return 1;
    if (entry.memSize != hmf::LayoutLength(entry.faceIndex, entry.vertIndex, entry.tvertIndex,
                                           entry.numFaces, entry.numVerts, entry.numTVerts))
        return Fail(ReadFault::BlockLayout);
    // Never allocate for bytes the file does not have.
    if (file->Remaining() < entry.memSize)
        return Fail(ReadFault::ShortBlock);
    LargeBlock block = TakeBlock(entry.memSize);
    if (!block) {
        observer_->Warn(L"Quillstream - ReadFrameArrays: Out of Memory!\n");
        return 0;
    }
    if (!file->Read(block.get(), entry.memSize)) {
        KeepSpare(std::move(block), entry.memSize);
        return Fail(ReadFault::ShortBlock);
    }
    return HoldBlock(entry, std::move(block), entry.memSize, 0) ? 1 : 0;
}

// Gives `entry` the arrays in `block` (of `size` bytes), which start `arraysAt` bytes into it:
// the arrays are the block's bytes in place (see Format.h on the record arrays).
bool CacheHolder::HoldBlock(CacheEntry& entry, LargeBlock block, std::uint64_t size,
                            std::uint64_t arraysAt) {
    std::unique_ptr<HeldArrays> held(new (std::nothrow) HeldArrays);
    if (!held) {
        KeepSpare(std::move(block), size);
        observer_->Warn(L"Quillstream - ReadFrameArrays: Out of Memory!\n");
        return false;
    }
    PointArrays(entry, block.get() + arraysAt, *held);
    held->block = std::move(block);
    held->blockSize = size;
    entry.held = std::move(held);
    return true;
}

std::uint64_t CacheHolder::SpareMemory() const {
    std::uint64_t sum = 0;
    for (const SpareBlock& s : spares_)
        sum += s.size;
    return sum;
}

LargeBlock CacheHolder::TakeBlock(std::uint64_t size) {
    for (SpareBlock& s : spares_) {
        if (s.size == size) {
            LargeBlock block = std::move(s.bytes);
            std::swap(s, spares_.back());
            spares_.pop_back();
            return block;
        }
    }
    // Spares of another size are of samples no longer played: they go before anything new
    // is allocated.
    spares_.clear();
    return AllocateBlock(size);
}

// Only spares of the newest size are kept: the size the playback reads now. (The sample that
// holds the topology, read once at the start, is not kept once the samples after it are.)
void CacheHolder::KeepSpare(LargeBlock block, std::uint64_t size) {
    if (!block || kSpareBlocks == 0)
        return;
    std::erase_if(spares_, [size](const SpareBlock& s) { return s.size != size; });
    if (spares_.size() == kSpareBlocks)
        spares_.erase(spares_.begin());
    spares_.push_back({size, std::move(block)});
}
