#include "sdk_base/source/SdkStepProgress.h"

#include <tethrix_sdk.h>

namespace TethrixSdk {

namespace {
constexpr int64_t kFullPercent = 100;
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
    Begin(record ? record->user : nullptr, record ? record->callback : nullptr, stepCount, startPercent, endPercent);
}

int32_t SdkStepProgress::Step(bool start) {
    if (!callback_ || stepCount_ == 0) return 1;
    if (start) return callback_(DC_PROGRESS_START, int32_t(int16_t(startPercent_)), 0, user_);

    const bool last = span_ == kFullPercent && stepsDone_ == stepCount_ - 1;
    if (stepsDone_ < UINT32_MAX) ++stepsDone_;
    // 64-bit: span x steps overflows 32 bits for long transfers counted in blocks.
    int64_t percent = span_ * int64_t(stepsDone_) / int64_t(stepCount_) + startPercent_;
    if (percent > kFullPercent) percent = kFullPercent;
    return callback_(last ? DC_PROGRESS_DONE : DC_PROGRESS_RUNNING, int32_t(percent), 0, user_);
}

int32_t SdkStepProgress::Complete() {
    if (!callback_ || stepCount_ == 0 || stepsDone_ >= stepCount_) return 1;
    stepsDone_ = stepCount_;
    int64_t percent = span_ + startPercent_;
    if (percent > kFullPercent) percent = kFullPercent;
    return callback_(span_ == kFullPercent ? DC_PROGRESS_DONE : DC_PROGRESS_RUNNING, int32_t(percent), 0, user_);
}

}  // namespace TethrixSdk
