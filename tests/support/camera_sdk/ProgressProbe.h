#pragma once
// Records the progress reports of a render (state, percent) and can ask it to stop at a chosen
// report.
#include <cstdint>
#include <vector>

#include <tethrix_sdk.h>

class ProgressProbe {
public:
    struct Report {
        int32_t state;
        int32_t percent;
    };

    DCProgressRecord Record() {
        DCProgressRecord record{};
        record.callback = &ProgressProbe::Callback;
        record.user = this;
        return record;
    }

    // The report with this index (0 is the start report) answers 0.
    void StopAt(int32_t report) { stopAt_ = report; }

    const std::vector<Report>& Reports() const { return reports_; }
    // Reports after the start report.
    size_t Steps() const { return reports_.empty() ? 0 : reports_.size() - 1; }

    static int32_t Callback(int32_t state, int32_t percent, int32_t, void* user) {
        auto* probe = static_cast<ProgressProbe*>(user);
        probe->reports_.push_back({state, percent});
        return static_cast<int32_t>(probe->reports_.size()) - 1 == probe->stopAt_ ? 0 : 1;
    }

private:
    int32_t stopAt_ = -1;
    std::vector<Report> reports_;
};
