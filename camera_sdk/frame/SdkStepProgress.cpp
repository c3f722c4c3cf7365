#include "camera_sdk/frame/SdkStepProgress.h"

namespace {
constexpr int32_t kStateStart = 0;
constexpr int32_t kStateRunning = 1;
constexpr int32_t kStateDone = 2;
constexpr int64_t kFull = 100;
}  // namespace

void SdkStepProgress::Begin(void* user, DCProgressCallback callback, uint32_t stepCount, int32_t startPercent,
                            int32_t endPercent) {
    user_ = user;
    callback_ = callback;
    stepCount_ = stepCount;
    startPercent_ = startPercent;
    span_ = int64_t(endPercent) - startPercent;
    stepsDone_ = 0;
}

void SdkStepProgress::Begin(const DCProgressRecord* record, uint32_t stepCount, int32_t startPercent,
                            int32_t endPercent) {
    Begin(record ? record->user : nullptr, record ? record->callback : nullptr, stepCount, startPercent,
          endPercent);
}

int32_t SdkStepProgress::Step(bool start) {
    if (!callback_ || stepCount_ == 0) return 1;
    if (start) return callback_(kStateStart, int32_t(int16_t(startPercent_)), 0, user_);

    const bool last = span_ == kFull && stepsDone_ == stepCount_ - 1;
    if (stepsDone_ < UINT32_MAX) ++stepsDone_;
    // 64-bit: span x steps overflows 32 bits for long transfers counted in blocks.
    int64_t percent = span_ * int64_t(stepsDone_) / int64_t(stepCount_) + startPercent_;
    if (percent > kFull) percent = kFull;
    return callback_(last ? kStateDone : kStateRunning, int32_t(percent), 0, user_);
}

int32_t SdkStepProgress::Complete() {
    if (!callback_ || stepCount_ == 0 || stepsDone_ >= stepCount_) return 1;
    stepsDone_ = stepCount_;
    int64_t percent = span_ + startPercent_;
    if (percent > kFull) percent = kFull;
    return callback_(span_ == kFull ? kStateDone : kStateRunning, int32_t(percent), 0, user_);
}
