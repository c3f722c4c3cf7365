#include "sdk_base/array/SdkArrayCursor.h"

#include "sdk_base/array/SdkGlobalArray.h"

namespace TethrixSdk {

SdkArrayCursor::SdkArrayCursor(SdkGlobalArray& array, int32_t next) : array_(&array), next_(next) {
    array.Attach(this);
}

SdkArrayCursor::~SdkArrayCursor() {
    if (array_) array_->Detach(this);
}

bool SdkArrayCursor::Next(void* buffer) {
    if (!array_ || next_ < 1 || next_ > array_->Count()) {
        if (current_ != kDestroyed) current_ = next_ = kNone;
        return false;
    }
    current_ = next_;
    array_->FetchItemAt(current_, buffer);
    next_ = Following(current_, array_->Count());
    return true;
}

void SdkArrayCursor::AfterInsert(int32_t count, int32_t index, int32_t newCount) {
    if (current_ > 0) {
        if (current_ >= index) current_ += count;
        next_ = Following(current_, newCount);
    } else if (current_ == kRemoved && next_ >= index) {
        next_ += count;
    }
}

void SdkArrayCursor::AfterRemove(int32_t count, int32_t start, int32_t newCount) {
    const int32_t end = start + count - 1;
    const int32_t restart = start > newCount ? kNone : start;
    if (current_ > 0) {
        if (current_ < start) return;
        if (current_ <= end) {
            current_ = kRemoved;
            next_ = restart;
        } else {
            current_ -= count;
            next_ = Following(current_, newCount);
        }
    } else if (current_ == kRemoved && next_ >= start) {
        next_ = next_ <= end ? restart : next_ - count;
    }
}

void SdkArrayCursor::ArrayDestroyed() {
    array_ = nullptr;
    current_ = next_ = kDestroyed;
    link_ = nullptr;
}

}  // namespace TethrixSdk
