#include "sdk_base/array/SdkGlobalArray.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/LastError.h"
#include "sdk_base/array/SdkArrayCursor.h"
#include "sdk_base/array/SdkByteComparator.h"
#include "sdk_base/array/SdkLongComparator.h"

namespace TethrixSdk {

namespace {
// Far above any list the SDK keeps (millions of image entries).
constexpr uint64_t kMaxStorageBytes = uint64_t(1) << 32;

std::unique_ptr<SdkComparator> DefaultComparator(uint32_t recordSize) {
    if (recordSize == 4) return std::make_unique<SdkLongComparator>();
    return std::make_unique<SdkByteComparator>();
}
}  // namespace

SdkGlobalArray::SdkGlobalArray(uint32_t recordSize, std::unique_ptr<SdkComparator> comparator, bool keepSorted)
    : recordSize_(recordSize),
      comparator_(comparator ? std::move(comparator) : DefaultComparator(recordSize)),
      keepSorted_(keepSorted) {}

SdkGlobalArray::~SdkGlobalArray() {
    while (cursors_) {
        SdkArrayCursor* cursor = cursors_;
        cursors_ = cursor->link_;
        cursor->ArrayDestroyed();
    }
}

uint32_t SdkGlobalArray::GetRecordSize(int32_t) const { return recordSize_; }

bool SdkGlobalArray::InsertItemsAt(int32_t count, int32_t index, const void* record, uint32_t size) {
    if (count < 1) return count == 0;
    if (recordSize_ == 0) return false;
    // The record is copied first: it may be one of this array's own, which the growth and
    // the shift below move. The copy is a whole record, zero-filled past a shorter (or null)
    // caller's record: that is what gets stored, so that is what the sorted place is found for,
    // and the comparator never reads past the caller's bytes.
    std::vector<uint8_t> copy(recordSize_, 0);
    if (record) std::memcpy(copy.data(), record, std::min(EffectiveSize(size), recordSize_));
    const void* probe = copy.data();
    if (keepSorted_) index = FetchInsertIndexOf(probe, recordSize_);
    if (index < 1) index = 1;
    if (uint32_t(index) > count_) index = int32_t(count_ + 1);

    const int32_t oldCount = int32_t(count_);
    if (!AdjustAllocation(count)) return false;
    ShiftItems(index, oldCount, count);
    std::memset(Slot(index), 0, GetRangeSize(index, index + count - 1));
    sorted_ = keepSorted_;
    StoreNewItems(count, index, record ? probe : nullptr, recordSize_);
    FixCursorsAfterInsert(count, index);
    return true;
}

void SdkGlobalArray::RemoveItemsAt(int32_t count, int32_t start) {
    if (count < 1) return;
    start = ResolveLast(start);
    if (!InRange(start)) return;
    if (int64_t(start) + count - 1 > int64_t(count_)) count = int32_t(count_) - start + 1;
    ShiftItems(start + count, int32_t(count_), -count);
    AdjustAllocation(-int64_t(count));
    if (count_ == 0) sorted_ = true;
    FixCursorsAfterRemove(count, start);
}

int32_t SdkGlobalArray::FetchItemAtWithSize(int32_t index, void* buffer, uint32_t* size) const {
    *size = recordSize_;
    return FetchItemAt(index, buffer);
}

int32_t SdkGlobalArray::FetchItemAt(int32_t index, void* buffer) const {
    index = ResolveLast(index);
    if (!InRange(index)) return 0;
    PeekItem(index, buffer);
    return 1;
}

void SdkGlobalArray::AssignItemsAt(int32_t count, int32_t start, const void* record, uint32_t size) {
    start = ResolveLast(start);
    if (count < 1 || !InRange(start)) return;
    if (int64_t(start) + count - 1 > int64_t(count_)) count = int32_t(count_) - start + 1;
    if (keepSorted_) {
        // The record may be one of those about to be removed.
        const uint32_t copied = record ? std::min(EffectiveSize(size), recordSize_) : 0;
        std::vector<uint8_t> copy(copied);
        if (record) std::memcpy(copy.data(), record, copied);
        RemoveItemsAt(count, start);
        InsertItemsAt(count, start, record ? copy.data() : nullptr, copied);
        return;
    }
    StoreNewItems(count, start, record, size);
    // New values may break the order a binary search relies on.
    if (record && count_ > 1) sorted_ = false;
}

void SdkGlobalArray::SwapItems(int32_t a, int32_t b) {
    if (keepSorted_ || !InRange(a) || !InRange(b)) return;
    std::vector<uint8_t> temporary(recordSize_);
    SwapItemsVia(a, b, temporary.data());
    sorted_ = false;
}

void SdkGlobalArray::MoveItem(int32_t from, int32_t to) {
    if (keepSorted_ || from == to || !InRange(from) || !InRange(to)) return;
    std::vector<uint8_t> temporary(recordSize_);
    MoveItemVia(from, to, temporary.data());
    sorted_ = false;
}

int32_t SdkGlobalArray::FetchIndexOf(const void* record, uint32_t size) const {
    size = EffectiveSize(size);
    if (!sorted_) return LinearSearch(Probe::kRecord, record, size);
    bool found = false;
    const int32_t index = BinarySearch(Probe::kRecord, record, size, &found);
    return found ? index : 0;
}

void SdkGlobalArray::Remove(const void* record, uint32_t size) {
    const int32_t index = FetchIndexOf(record, size);
    if (index != 0) RemoveItemsAt(1, index);
}

void* SdkGlobalArray::GetItemAddress(int32_t index) const {
    index = ResolveLast(index);
    return InRange(index) ? Slot(index) : nullptr;
}

SdkStatus SdkGlobalArray::Reserve(int32_t extraCount) {
    if (extraCount < 0) return SdkStatus{Platform::kErrorNotEnoughMemory};
    const uint64_t bytes = uint64_t(recordSize_) * (uint64_t(count_) + uint64_t(extraCount));
    if (bytes <= bytesAllocated_) return sdk_status::kOk;
    return SetStorage(bytes);
}

void SdkGlobalArray::Sort() {
    if (sorted_ || count_ < 2) return;
    const int32_t n = int32_t(count_);
    std::vector<uint8_t> temporary(recordSize_);
    int32_t h = 1;
    while (h < n / 9) h = 3 * h + 1;
    for (; h > 0; h /= 3) {
        for (int32_t i = h + 1; i <= n; ++i) {
            PeekItem(i, temporary.data());
            int32_t j = i;
            while (j > h && comparator_->Compare(Slot(j - h), temporary.data(), recordSize_, recordSize_) > 0) {
                CopyItem(j - h, j);
                j -= h;
            }
            PokeItem(j, temporary.data(), recordSize_);
        }
    }
    sorted_ = true;
}

int32_t SdkGlobalArray::FetchIndexOfKey(const void* key) const {
    if (!sorted_) return LinearSearch(Probe::kKey, key, 0);
    bool found = false;
    const int32_t index = BinarySearch(Probe::kKey, key, 0, &found);
    return found ? index : 0;
}

int32_t SdkGlobalArray::FetchInsertIndexOf(const void* record, uint32_t size) const {
    if (!sorted_) return kLastIndex;
    bool found = false;
    return BinarySearch(Probe::kRecord, record, EffectiveSize(size), &found);
}

int32_t SdkGlobalArray::FetchInsertIndexOfKey(const void* key) const {
    if (!sorted_) return kLastIndex;
    bool found = false;
    return BinarySearch(Probe::kKey, key, 0, &found);
}

void SdkGlobalArray::PeekItem(int32_t index, void* buffer) const {
    if (InRange(index)) std::memcpy(buffer, Slot(index), recordSize_);
}

void* SdkGlobalArray::PokeItem(int32_t index, const void* record, uint32_t size) {
    if (!InRange(index)) return nullptr;
    uint8_t* slot = Slot(index);
    // A shorter caller record is never read past its end; the rest of the slot is zeroed.
    const uint32_t copied = EffectiveSize(size) < recordSize_ ? EffectiveSize(size) : recordSize_;
    std::memmove(slot, record, copied);
    std::memset(slot + copied, 0, recordSize_ - copied);
    return slot;
}

SdkStatus SdkGlobalArray::SetStorage(uint64_t bytes) {
    if (bytes > kMaxStorageBytes || bytes < bytesUsed_) return SdkStatus{Platform::kErrorNotEnoughMemory};
    if (bytes == 0) {
        storage_.reset();
        bytesAllocated_ = 0;
        return sdk_status::kOk;
    }
    auto* grown = static_cast<uint8_t*>(std::realloc(storage_.get(), size_t(bytes)));
    if (!grown) return SdkStatus{Platform::kErrorNotEnoughMemory};
    (void)storage_.release();
    storage_.reset(grown);
    if (bytes > bytesAllocated_) std::memset(grown + bytesAllocated_, 0, size_t(bytes - bytesAllocated_));
    bytesAllocated_ = bytes;
    return sdk_status::kOk;
}

bool SdkGlobalArray::AdjustAllocation(int64_t countChange) {
    const int64_t newCount = int64_t(count_) + countChange;
    // Indexes run to count + 1 and kLastIndex is reserved.
    if (newCount < 0 || newCount >= int64_t(kLastIndex) - 1 || recordSize_ == 0) return false;
    const uint64_t need = uint64_t(recordSize_) * uint64_t(newCount);
    if (need > bytesAllocated_ && SetStorage(need + recordSize_) != 0) return false;
    bytesUsed_ = need;
    count_ = uint32_t(newCount);
    if (countChange < 0) {
        sdk_status::Ignore(SetStorage(bytesAllocated_ - uint64_t(-countChange) * recordSize_),
                           "a failed shrink keeps the larger block, which still holds every item");
    }
    return true;
}

uint64_t SdkGlobalArray::ShiftItems(int32_t first, int32_t last, int32_t countChange) {
    if (first > last || first < 1) return 0;
    const uint64_t bytes = GetRangeSize(first, last);
    std::memmove(Slot(first + countChange), Slot(first), size_t(bytes));
    return bytes;
}

void SdkGlobalArray::StoreNewItems(int32_t count, int32_t start, const void* record, uint32_t size) {
    if (!record) return;
    for (int32_t i = 0; i < count; ++i) PokeItem(start + i, record, size);
}

void SdkGlobalArray::SwapItemsVia(int32_t a, int32_t b, void* temporary) {
    if (!InRange(a) || !InRange(b) || a == b) return;
    PeekItem(a, temporary);
    CopyItem(b, a);
    PokeItem(b, temporary, recordSize_);
}

void SdkGlobalArray::MoveItemVia(int32_t from, int32_t to, void* temporary) {
    if (!InRange(from) || !InRange(to) || from == to) return;
    PeekItem(from, temporary);
    if (from < to) {
        ShiftItems(from + 1, to, -1);
    } else {
        ShiftItems(to, from - 1, 1);
    }
    PokeItem(to, temporary, recordSize_);
}

void SdkGlobalArray::CopyItem(int32_t from, int32_t to) {
    if (InRange(from) && InRange(to) && from != to) std::memmove(Slot(to), Slot(from), recordSize_);
}

uint64_t SdkGlobalArray::GetRangeSize(int32_t first, int32_t last) const {
    if (last < first) return 0;
    return (uint64_t(int64_t(last) - first) + 1) * recordSize_;
}

int32_t SdkGlobalArray::CompareAt(int32_t index, Probe probe, const void* what, uint32_t size) const {
    if (probe == Probe::kKey) return comparator_->CompareToKey(Slot(index), recordSize_, what);
    return comparator_->Compare(Slot(index), what, recordSize_, size);
}

int32_t SdkGlobalArray::BinarySearch(Probe probe, const void* what, uint32_t size, bool* found) const {
    *found = false;
    int64_t low = 1;
    int64_t high = count_;
    int64_t middle = 1;
    int32_t last = 0;
    while (low <= high) {
        middle = (low + high) / 2;
        last = CompareAt(int32_t(middle), probe, what, size);
        if (last == 0) {
            *found = true;
            return int32_t(middle);
        }
        if (last < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return int32_t(last < 0 ? middle + 1 : middle);
}

int32_t SdkGlobalArray::LinearSearch(Probe probe, const void* what, uint32_t size) const {
    for (int32_t i = 1; uint32_t(i) <= count_; ++i) {
        const int32_t equal = probe == Probe::kKey ? comparator_->IsEqualToKey(Slot(i), recordSize_, what)
                                                   : comparator_->IsEqual(Slot(i), what, recordSize_, size);
        if (equal) return i;
    }
    return 0;
}

void SdkGlobalArray::Attach(SdkArrayCursor* cursor) {
    cursor->link_ = cursors_;
    cursors_ = cursor;
}

void SdkGlobalArray::Detach(SdkArrayCursor* cursor) {
    for (SdkArrayCursor** p = &cursors_; *p; p = &(*p)->link_) {
        if (*p == cursor) {
            *p = cursor->link_;
            return;
        }
    }
}

void SdkGlobalArray::FixCursorsAfterInsert(int32_t count, int32_t index) {
    for (SdkArrayCursor* c = cursors_; c; c = c->link_) c->AfterInsert(count, index, int32_t(count_));
}

void SdkGlobalArray::FixCursorsAfterRemove(int32_t count, int32_t start) {
    for (SdkArrayCursor* c = cursors_; c; c = c->link_) c->AfterRemove(count, start, int32_t(count_));
}

}  // namespace TethrixSdk
