#pragma once
// Reports an operation of a known number of steps through the client's progress callback,
// mapped into a window of the 0-100 range so that several phases can share one bar.
#include <cstdint>

#include <tethrix_sdk_progress.h>

namespace TethrixSdk {

class SdkStepProgress {
public:
    SdkStepProgress() = default;
    virtual ~SdkStepProgress() = default;

    void Begin(void* user, DCProgressCallback callback, uint32_t stepCount, int32_t startPercent, int32_t endPercent);
    // Same, from the caller's record (null record or callback: no reports).
    void Begin(const DCProgressRecord* record, uint32_t stepCount, int32_t startPercent, int32_t endPercent);

    // The start report (start = true) or the report of one more step done.
    // Returns the callback's answer (0 asks to stop), or 1 when nothing is reported.
    int32_t Step(bool start);
    // Reports the end of the operation (at the end percent, as the last step would) when fewer
    // steps than counted were reported; the callback's answer, or 1 when nothing is reported.
    int32_t Complete();

    uint32_t StepsDone() const { return stepsDone_; }

private:
    void* user_ = nullptr;
    DCProgressCallback callback_ = nullptr;
    uint32_t stepCount_ = 0;
    int32_t startPercent_ = 0;
    int64_t span_ = 0;
    uint32_t stepsDone_ = 0;
};

}  // namespace TethrixSdk
