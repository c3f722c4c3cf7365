#pragma once
// Fixed-size records kept contiguously and numbered from 1, optionally kept in comparator
// order, with attached cursors that stay valid across inserts and removals. Every operation
// is virtual so that a derived list can change how records are stored or compared.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "sdk_base/array/SdkComparator.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkArrayCursor;

class SdkGlobalArray {
public:
    // Wherever an operation takes a start index, this value means the last record.
    static constexpr int32_t kLastIndex = 0x7FFFFFFF;

    // No comparator: a SdkLongComparator for 4-byte records, else a SdkByteComparator.
    SdkGlobalArray(uint32_t recordSize, std::unique_ptr<SdkComparator> comparator, bool keepSorted);
    virtual ~SdkGlobalArray();
    SdkGlobalArray(const SdkGlobalArray&) = delete;
    SdkGlobalArray& operator=(const SdkGlobalArray&) = delete;

    int32_t Count() const { return int32_t(count_); }
    bool IsSorted() const { return sorted_; }
    bool KeepsSorted() const { return keepSorted_; }
    const SdkComparator& Comparator() const { return *comparator_; }

    // A `size` of 0 means the array's record size. A null record inserts zero-filled records.
    virtual uint32_t GetRecordSize(int32_t index) const;
    // Returns false (and changes nothing) when the storage cannot grow.
    virtual bool InsertItemsAt(int32_t count, int32_t index, const void* record, uint32_t size);
    virtual void RemoveItemsAt(int32_t count, int32_t start);
    virtual int32_t FetchItemAtWithSize(int32_t index, void* buffer, uint32_t* size) const;
    // 1 and the record copied, or 0 for an index outside 1..count.
    virtual int32_t FetchItemAt(int32_t index, void* buffer) const;
    virtual void AssignItemsAt(int32_t count, int32_t start, const void* record, uint32_t size);
    virtual void SwapItems(int32_t a, int32_t b);
    virtual void MoveItem(int32_t from, int32_t to);
    // The index of an equal record, 0 when none.
    virtual int32_t FetchIndexOf(const void* record, uint32_t size) const;
    virtual void Remove(const void* record, uint32_t size);
    // Valid until the next operation that can resize the storage; null outside 1..count.
    virtual void* GetItemAddress(int32_t index) const;
    virtual SdkStatus Reserve(int32_t extraCount);
    virtual void Sort();
    virtual int32_t FetchIndexOfKey(const void* key) const;
    // Where the record belongs in sorted order; kLastIndex when the array is not sorted.
    virtual int32_t FetchInsertIndexOf(const void* record, uint32_t size) const;
    virtual int32_t FetchInsertIndexOfKey(const void* key) const;
    virtual void PeekItem(int32_t index, void* buffer) const;
    virtual void* PokeItem(int32_t index, const void* record, uint32_t size);
    // Resizes the storage to `bytes`, zero-filling what is new; 0 or a failure code.
    virtual SdkStatus SetStorage(uint64_t bytes);
    virtual bool AdjustAllocation(int64_t countChange);
    virtual uint64_t ShiftItems(int32_t first, int32_t last, int32_t countChange);
    virtual void StoreNewItems(int32_t count, int32_t start, const void* record, uint32_t size);
    virtual void SwapItemsVia(int32_t a, int32_t b, void* temporary);
    virtual void MoveItemVia(int32_t from, int32_t to, void* temporary);
    virtual void CopyItem(int32_t from, int32_t to);
    virtual uint64_t GetRangeSize(int32_t first, int32_t last) const;

private:
    friend class SdkArrayCursor;
    struct FreeDeleter {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    enum class Probe { kRecord, kKey };

    bool InRange(int32_t index) const { return index >= 1 && uint32_t(index) <= count_; }
    int32_t ResolveLast(int32_t index) const { return index == kLastIndex ? int32_t(count_) : index; }
    uint8_t* Slot(int32_t index) const { return storage_.get() + uint64_t(index - 1) * recordSize_; }
    uint32_t EffectiveSize(uint32_t size) const { return size == 0 ? recordSize_ : size; }
    int32_t CompareAt(int32_t index, Probe probe, const void* what, uint32_t size) const;
    // Binary search; `found` tells whether it stopped on an equal record.
    int32_t BinarySearch(Probe probe, const void* what, uint32_t size, bool* found) const;
    int32_t LinearSearch(Probe probe, const void* what, uint32_t size) const;
    void Attach(SdkArrayCursor* cursor);
    void Detach(SdkArrayCursor* cursor);
    void FixCursorsAfterInsert(int32_t count, int32_t index);
    void FixCursorsAfterRemove(int32_t count, int32_t start);

    uint32_t recordSize_;
    uint32_t count_ = 0;
    uint64_t bytesUsed_ = 0;
    uint64_t bytesAllocated_ = 0;
    std::unique_ptr<uint8_t, FreeDeleter> storage_;
    SdkArrayCursor* cursors_ = nullptr;
    std::unique_ptr<SdkComparator> comparator_;
    bool sorted_ = true;
    bool keepSorted_;
};

}  // namespace TethrixSdk
