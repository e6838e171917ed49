// The host's growable table. Indexing outside the table raises the host's out-of-range error.
#pragma once

#include <stdexcept>
#include <vector>

class TabIndexError : public std::out_of_range {
public:
    TabIndexError() : std::out_of_range("Invalid index passed into a Max SDK Tab::operator[]") {}
};

template <class T>
class Tab {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }

    T& operator[](int i) {
        Check(i);
        return items_[static_cast<size_t>(i)];
    }
    const T& operator[](int i) const {
        Check(i);
        return items_[static_cast<size_t>(i)];
    }

    // Sets the number of items; new items are value-initialised.
    void SetCount(int n) { items_.resize(n < 0 ? 0 : static_cast<size_t>(n)); }
    // Items the table has room for before it must move them.
    int Capacity() const { return static_cast<int>(items_.capacity()); }
    // Reserves room for at least n items without changing the count.
    void Resize(int n) {
        if (n > 0)
            items_.reserve(static_cast<size_t>(n));
    }
    int Append(const T& item) {
        items_.push_back(item);
        return Count() - 1;
    }
    int Append(T&& item) {
        items_.push_back(std::move(item));
        return Count() - 1;
    }
    // Removes `num` items from `start`; later items move down.
    void Delete(int start, int num) {
        if (start < 0 || num <= 0 || start >= Count())
            return;
        int end = start + num > Count() ? Count() : start + num;
        items_.erase(items_.begin() + start, items_.begin() + end);
    }
    void ZeroCount() { items_.clear(); }
    void Shrink() { items_.shrink_to_fit(); }

    T* Addr(int i) { return &(*this)[i]; }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    void Check(int i) const {
        if (i < 0 || static_cast<size_t>(i) >= items_.size())
            throw TabIndexError();
    }
    std::vector<T> items_;
};
