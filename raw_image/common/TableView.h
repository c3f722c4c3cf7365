#pragma once
// A table with its own entry count, as one value: how every table read from a file, or built for a
// render, travels from an image to its pipeline and on into the stages. A stage takes the count of
// the entries it is given and no other, so no table is looked up with another table's length.
// The view does not own its entries; whoever hands it over keeps them while it is in use.
// An index is checked in the checking build (without NDEBUG): a read past the view's own count
// ends the process with words, also inside a view that First() narrowed within a larger table,
// where the address sanitizer sees nothing wrong. The optimised build reads unchecked.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

namespace TethrixSdk {

[[noreturn]] inline void TableReadPastItsEnd(size_t index, size_t count)
{
    std::fprintf(stderr, "a table read past its end: entry %zu of a table of %zu\n", index, count);
    std::abort();
}

template <typename T>
class TableView {
public:
    constexpr TableView() = default;
    // `count` entries from `entries`; none when `entries` is null.
    constexpr TableView(const T* entries, size_t count) : entries_(entries, entries != nullptr ? count : 0) {}
    // The entries a vector holds now.
    TableView(const std::vector<T>& entries) : entries_(entries.data(), entries.size()) {}
    TableView(std::vector<T>&&) = delete;
    template <size_t N>
    constexpr TableView(const std::array<T, N>& entries) : entries_(entries.data(), N)
    {
    }

    constexpr const T* data() const { return entries_.empty() ? nullptr : entries_.data(); }
    constexpr size_t size() const { return entries_.size(); }
    constexpr bool empty() const { return entries_.empty(); }
    constexpr const T* begin() const { return entries_.data(); }
    constexpr const T* end() const { return entries_.data() + entries_.size(); }
    // `index` must be below size().
    constexpr const T& operator[](size_t index) const
    {
#ifndef NDEBUG
        if (index >= size()) TableReadPastItsEnd(index, size());
#endif
        return entries_[index];
    }

    // The count as the stages' 32-bit arithmetic takes it (no table of a file comes near the limit).
    constexpr int32_t Count() const { return static_cast<int32_t>(std::min<size_t>(size(), INT32_MAX)); }
    // The last entry; the table must not be empty.
    constexpr const T& Last() const { return (*this)[size() - 1]; }
    // The entry at `index` clamped into the table; the table must not be empty.
    constexpr const T& Clamped(int64_t index) const
    {
        return (*this)[static_cast<size_t>(std::clamp<int64_t>(index, 0, static_cast<int64_t>(size()) - 1))];
    }
    // At least `count` entries.
    constexpr bool Holds(size_t count) const { return size() >= count; }
    // The first `count` entries, all of them when there are fewer.
    constexpr TableView First(size_t count) const { return TableView(data(), std::min(count, size())); }
    // The entries after the first `count`, none when there are no more.
    constexpr TableView After(size_t count) const
    {
        const size_t skipped = std::min(count, size());
        return TableView(begin() + skipped, size() - skipped);
    }

    // The same entries: the same place and count.
    friend constexpr bool operator==(const TableView& a, const TableView& b)
    {
        return a.data() == b.data() && a.size() == b.size();
    }

private:
    std::span<const T> entries_;
};

}  // namespace TethrixSdk
