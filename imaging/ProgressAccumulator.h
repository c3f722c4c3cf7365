#pragma once
// Folds the progress of several consecutive sub-steps, each reporting 0 to 100, into one
// progress of 0 to 100 for its target. A value below the last one received starts the next
// sub-step.
#include <cstdint>

#include "imaging/ProgressCB.h"

namespace PictavelCore {

class ProgressAccumulator : public ProgressCB {
public:
    // `target` is not owned and may be null.
    ProgressAccumulator(int32_t stepCount, ProgressCB* target);
    ~ProgressAccumulator() override;
    ProgressAccumulator(const ProgressAccumulator&) = delete;
    ProgressAccumulator& operator=(const ProgressAccumulator&) = delete;

    // The target's answer; true without a target. With a step count of 0 the target hears
    // 100 on every call.
    bool Progress(int percent) override;
    virtual void SetStepCount(int32_t stepCount) { stepCount_ = stepCount; }

    int32_t GetStepsDone() const { return stepsDone_; }

private:
    int32_t OverallPercent(int percent) const;

    int32_t stepCount_;
    int32_t stepsDone_ = 0;
    ProgressCB* target_;
    int32_t lastValue_ = 0;
};

}  // namespace PictavelCore
