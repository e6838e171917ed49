// An array of a mesh (or any large array): elements of a trivially copyable type in a large
// block (host/LargeBlock.h), so that a mesh sized to a million vertices gets its memory in the
// system's large pages, already zero-filled, instead of faulting it in page by page and then
// writing zeros over it. Growing keeps the elements and zeroes the new ones; shrinking keeps the
// memory for the next growth, as the mesh's resizes always did.
#pragma once

#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "LargeBlock.h"

template <class T>
class LargeArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    LargeArray() = default;
    LargeArray(const LargeArray& other) { *this = other; }
    LargeArray& operator=(const LargeArray& other) {
        if (this != &other && Resize(0) && Resize(other.size_) && other.size_ != 0)
            std::memcpy(data_.get(), other.data_.get(), other.size_ * sizeof(T));
        return *this;
    }
    LargeArray(LargeArray&& other) noexcept { *this = std::move(other); }
    LargeArray& operator=(LargeArray&& other) noexcept {
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        return *this;
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return reinterpret_cast<T*>(data_.get()); }
    const T* data() const { return reinterpret_cast<const T*>(data_.get()); }
    T* begin() { return data(); }
    T* end() { return data() + size_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }

    // False when the memory cannot be had; the array then stays as it was.
    bool Resize(size_t count) {
        if (count > capacity_) {
            if (count > std::numeric_limits<size_t>::max() / sizeof(T))
                return false;
            // Fresh memory is zero-filled: only the old elements are written. What the block
            // has beyond the count is room to grow into.
            LargeBlock grown = AllocateWholePages(count * sizeof(T));
            if (!grown)
                return false;
            if (size_ != 0)
                std::memcpy(grown.get(), data_.get(), size_ * sizeof(T));
            capacity_ = grown.get_deleter().bytes / sizeof(T);
            data_ = std::move(grown);
        } else if (count > size_) {
            std::memset(static_cast<void*>(data() + size_), 0, (count - size_) * sizeof(T));
        }
        size_ = count;
        return true;
    }

private:
    LargeBlock data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};
