// Step progress: the percent window, the done state and the client's stop answer.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "sdk_base/source/SdkStepProgress.h"

using namespace TethrixSdk;

namespace {

struct Recorder {
    std::vector<std::pair<int32_t, int32_t>> reports;  // (state, percent)
    int32_t stopAtReport = -1;                         // answer 0 at this report (0-based)

    static int32_t Callback(int32_t state, int32_t percent, int32_t reserved, void* user) {
        auto* self = static_cast<Recorder*>(user);
        EXPECT_EQ(reserved, 0);
        self->reports.emplace_back(state, percent);
        return int32_t(self->reports.size()) - 1 == self->stopAtReport ? 0 : 1;
    }
};

struct WindowCase {
    const char* label;
    uint32_t steps;
    int32_t start;
    int32_t end;
    uint32_t calls;
    std::vector<std::pair<int32_t, int32_t>> expected;  // after the start report
};

TEST(SdkStepProgress, MapsStepsIntoTheWindow) {
    std::vector<std::pair<int32_t, int32_t>> forty;
    for (int k = 1; k <= 40; ++k) forty.emplace_back(1, 50 * k / 40 + 10);
    const WindowCase cases[] = {
        {"8 steps over 0-100", 8, 0, 100, 8, {{1, 12}, {1, 25}, {1, 37}, {1, 50}, {1, 62}, {1, 75}, {1, 87}, {2, 100}}},
        {"3 steps over 0-100", 3, 0, 100, 3, {{1, 33}, {1, 66}, {2, 100}}},
        {"50-100 never reports done", 2, 50, 100, 2, {{1, 75}, {1, 100}}},
        {"extra calls stay at 100 and running", 2, 0, 100, 4, {{1, 50}, {2, 100}, {1, 100}, {1, 100}}},
        {"40 steps over 10-60", 40, 10, 60, 40, forty},
        {"one step over 0-100", 1, 0, 100, 1, {{2, 100}}},
    };
    for (const WindowCase& c : cases) {
        Recorder recorder;
        SdkStepProgress progress;
        const DCProgressRecord record{&Recorder::Callback, &recorder};
        progress.Begin(&record, c.steps, c.start, c.end);
        EXPECT_EQ(progress.Step(true), 1) << c.label;
        for (uint32_t i = 0; i < c.calls; ++i) progress.Step(false);
        ASSERT_FALSE(recorder.reports.empty()) << c.label;
        EXPECT_EQ(recorder.reports.front(), std::make_pair(0, c.start)) << c.label;
        const std::vector<std::pair<int32_t, int32_t>> steps(recorder.reports.begin() + 1, recorder.reports.end());
        EXPECT_EQ(steps, c.expected) << c.label;
    }
}

TEST(SdkStepProgress, PassesTheStopAnswerOn) {
    Recorder recorder;
    recorder.stopAtReport = 2;
    SdkStepProgress progress;
    progress.Begin(&recorder, &Recorder::Callback, 10, 0, 100);
    EXPECT_EQ(progress.Step(true), 1);
    EXPECT_EQ(progress.Step(false), 1);
    EXPECT_EQ(progress.Step(false), 0) << "the client asked to stop";
    EXPECT_EQ(progress.StepsDone(), 2u);
}

TEST(SdkStepProgress, ReportsNothingWithoutCallbackOrSteps) {
    SdkStepProgress none;
    none.Begin(nullptr, 5, 0, 100);
    EXPECT_EQ(none.Step(true), 1);
    EXPECT_EQ(none.Step(false), 1);

    const DCProgressRecord noCallback{nullptr, nullptr};
    none.Begin(&noCallback, 5, 0, 100);
    EXPECT_EQ(none.Step(false), 1);

    Recorder recorder;
    SdkStepProgress zero;
    zero.Begin(&recorder, &Recorder::Callback, 0, 0, 100);
    EXPECT_EQ(zero.Step(true), 1);
    EXPECT_EQ(zero.Step(false), 1);
    EXPECT_TRUE(recorder.reports.empty());
}

}  // namespace
