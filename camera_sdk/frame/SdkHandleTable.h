#pragma once
// An ordered map from 32-bit handles to objects. New handles come from a process-wide counter:
// never 0, never with low 16 bits 0, never reused. `Entry` is how the table holds an object:
// a plain pointer in a table that does not own its objects, a std::unique_ptr in one that does,
// which then destroys an object when its entry is removed.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>

#include "sdk_base/handles/SdkHandleCounters.h"

namespace TethrixSdk {

template <typename Object, typename Entry = Object*>
class SdkHandleTable {
public:
    explicit SdkHandleTable(uint32_t& counter) : counter_(counter) {}

    // The new handle; a null object advances the counter and yields 0. An owned object moves
    // into the table only once its entry is made: when that fails (no memory), the caller keeps it.
    int32_t Add(Entry&& object) requires(!std::is_pointer_v<Entry>) { return Insert(std::move(object)); }

    int32_t Add(Object* object) requires std::is_pointer_v<Entry> { return Insert(std::move(object)); }

    Object* Find(int32_t handle) const {
        if (handle == 0) {
            return nullptr;
        }
        const auto found = entries_.find(handle);
        return found == entries_.end() ? nullptr : std::to_address(found->second);
    }

    // The number of entries left.
    size_t Remove(int32_t handle) {
        entries_.erase(handle);
        return entries_.size();
    }

    // Removes the entry and hands its object back (null when there is none).
    Entry Take(int32_t handle) {
        const auto found = entries_.find(handle);
        if (found == entries_.end()) {
            return nullptr;
        }
        Entry taken = std::move(found->second);
        entries_.erase(found);
        return taken;
    }

    size_t Count() const { return entries_.size(); }

    // Calls visit(handle, object) for every entry in increasing unsigned handle order.
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        const auto firstNegative = entries_.lower_bound(0);
        for (auto it = firstNegative; it != entries_.end(); ++it) {
            visit(it->first, std::to_address(it->second));
        }
        for (auto it = entries_.begin(); it != firstNegative; ++it) {
            visit(it->first, std::to_address(it->second));
        }
    }

    // The smallest and the largest registered handle, unsigned; 0 when empty.
    uint32_t FirstId() const {
        if (entries_.empty()) {
            return 0;
        }
        const auto firstNonNegative = entries_.lower_bound(0);
        const auto first = firstNonNegative != entries_.end() ? firstNonNegative : entries_.begin();
        return static_cast<uint32_t>(first->first);
    }

    uint32_t LastId() const {
        if (entries_.empty()) {
            return 0;
        }
        const auto firstNonNegative = entries_.lower_bound(0);
        const auto last =
            firstNonNegative != entries_.begin() ? std::prev(firstNonNegative) : std::prev(entries_.end());
        return static_cast<uint32_t>(last->first);
    }

private:
    int32_t Insert(Entry&& object) {
        const auto handle = static_cast<int32_t>(SdkHandleCounters::Advance(counter_));
        if (object == nullptr) {
            return 0;
        }
        entries_.insert_or_assign(handle, std::move(object));
        return handle;
    }

    uint32_t& counter_;
    std::map<int32_t, Entry> entries_;
};

}  // namespace TethrixSdk
