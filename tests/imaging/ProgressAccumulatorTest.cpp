#include <gtest/gtest.h>

#include <vector>

#include "imaging/ProgressAccumulator.h"

using PictavelCore::ProgressAccumulator;
using PictavelCore::ProgressCB;

namespace {

// Records what it hears and refuses from the given call on (0: never).
class RecordingTarget : public ProgressCB {
public:
    explicit RecordingTarget(size_t refuseAtCall = 0) : refuseAt_(refuseAtCall) {}
    bool Progress(int percent) override {
        heard.push_back(percent);
        return refuseAt_ == 0 || heard.size() < refuseAt_;
    }
    std::vector<int> heard;

private:
    size_t refuseAt_;
};

struct Sequence {
    int32_t steps;
    std::vector<int> received;
    std::vector<int> reported;
};

TEST(ProgressAccumulator, FoldsSubStepsIntoOneRun) {
    const Sequence sequences[] = {
        {2, {0, 50, 100, 0, 50, 100}, {0, 25, 50, 50, 75, 100}},
        // A sub-step that starts at 0 after 100 counts as the next one.
        {4, {100, 0, 100, 0, 100}, {25, 25, 50, 50, 75}},
        // Without a drop the same sub-step goes on.
        {3, {0, 30, 30, 90}, {0, 10, 10, 30}},
        // More sub-steps than announced never report beyond 100.
        {1, {100, 0, 100}, {100, 100, 100}},
        {0, {10, 0, 50}, {100, 100, 100}},
    };
    for (const Sequence& s : sequences) {
        RecordingTarget target;
        ProgressAccumulator accumulator(s.steps, &target);
        for (int p : s.received) EXPECT_TRUE(accumulator.Progress(p));
        EXPECT_EQ(target.heard, s.reported) << s.steps << " steps";
    }
}

TEST(ProgressAccumulator, PassesTheTargetsRefusalOn) {
    RecordingTarget target(3);
    ProgressAccumulator accumulator(2, &target);
    EXPECT_TRUE(accumulator.Progress(0));
    EXPECT_TRUE(accumulator.Progress(50));
    EXPECT_FALSE(accumulator.Progress(100));
}

TEST(ProgressAccumulator, WithoutATargetGoesOnAndStillCountsSteps) {
    ProgressAccumulator accumulator(2, nullptr);
    EXPECT_TRUE(accumulator.Progress(100));
    EXPECT_TRUE(accumulator.Progress(0));
    EXPECT_EQ(accumulator.GetStepsDone(), 1);
}

TEST(ProgressAccumulator, ANewStepCountAppliesToLaterReports) {
    RecordingTarget target;
    ProgressAccumulator accumulator(2, &target);
    accumulator.Progress(100);
    accumulator.SetStepCount(4);
    accumulator.Progress(40);
    EXPECT_EQ(target.heard, (std::vector<int>{50, 35}));
}

}  // namespace
