#include "imaging/ProgressAccumulator.h"

namespace PictavelCore {

ProgressAccumulator::ProgressAccumulator(int32_t stepCount, ProgressCB* target)
    : stepCount_(stepCount), target_(target) {}

ProgressAccumulator::~ProgressAccumulator() { target_ = nullptr; }

bool ProgressAccumulator::Progress(int percent) {
    if (target_ && stepCount_ == 0) return target_->Progress(100);
    if (percent < lastValue_) ++stepsDone_;
    bool goOn = true;
    if (target_) goOn = target_->Progress(OverallPercent(percent));
    lastValue_ = percent;
    return goOn;
}

// Computed in floating point and truncated. Clamped first, so that the conversion is defined
// for any input; a target never hears a value outside 0 to 100.
int32_t ProgressAccumulator::OverallPercent(int percent) const {
    const double steps = stepCount_;
    double value = double(stepsDone_) / steps * 100.0 + double(percent) / steps;
    if (value > 100.0) value = 100.0;
    if (value < 0.0) value = 0.0;
    return static_cast<int32_t>(value);
}

}  // namespace PictavelCore
