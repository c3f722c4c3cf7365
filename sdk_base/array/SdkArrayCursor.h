#pragma once
// Walks an SdkGlobalArray; the array keeps its indexes valid across inserts and removals.
#include <cstdint>

namespace TethrixSdk {

class SdkGlobalArray;

class SdkArrayCursor {
public:
    static constexpr int32_t kNone = -2;       // before the first or past the last record
    static constexpr int32_t kRemoved = -4;    // the current record was removed
    static constexpr int32_t kDestroyed = -6;  // the array went away under the cursor

    // Before the record `next` (1: the first).
    explicit SdkArrayCursor(SdkGlobalArray& array, int32_t next = 1);
    ~SdkArrayCursor();
    SdkArrayCursor(const SdkArrayCursor&) = delete;
    SdkArrayCursor& operator=(const SdkArrayCursor&) = delete;

    int32_t CurrentIndex() const { return current_; }
    int32_t NextIndex() const { return next_; }
    // Steps to the next record and copies it; false (current and next kNone) past the end.
    bool Next(void* buffer);

private:
    friend class SdkGlobalArray;
    void AfterInsert(int32_t count, int32_t index, int32_t newCount);
    void AfterRemove(int32_t count, int32_t start, int32_t newCount);
    void ArrayDestroyed();
    static int32_t Following(int32_t index, int32_t count) { return index + 1 > count ? kNone : index + 1; }

    SdkGlobalArray* array_;
    int32_t current_ = kNone;
    int32_t next_;
    SdkArrayCursor* link_ = nullptr;
};

}  // namespace TethrixSdk
