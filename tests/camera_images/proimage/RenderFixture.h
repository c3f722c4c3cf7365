#pragma once
// Rendering camera raw images on a chosen processor count, and the check that a render ended
// by a cancel or a plug-in failure leaves no helper thread, reading or reference behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imaging/ProgressCB.h"
#include "platform/Threads.h"
#include "tests/camera_images/proimage/ProImageFixture.h"

namespace proimagetest {

// Sets the processor count while it lives.
class ScopedProcessors {
public:
    explicit ScopedProcessors(uint32_t count) { Platform::SetProcessorCountForTesting(count); }
    ~ScopedProcessors() { Platform::SetProcessorCountForTesting(0); }
};

// Cancels at its `stopAt`-th call (counted from 0); never with -1.
struct Stopper : PictavelCore::ProgressCB {
    int calls = 0;
    int stopAt = -1;
    bool Progress(int) override { return calls++ != stopAt; }
};

// A render ended early: by a cancel at a progress call, or by a plug-in fault armed before it.
struct RenderStop {
    const char* name;
    int stopAt;         // -1: no cancel
    const char* fault;  // the plug-in fault script, or null
    int32_t code;       // the code the render ends with
};

class RenderFixture : public ProImageFixture {
protected:
    using OpenImage = std::function<OrxRef<ProImage>(const std::string& path)>;
    using RenderImage = std::function<void(ProImage& image, PictavelCore::ProgressCB* progress)>;

    // On two processors, for each stop: arms its fault and `render`s a fresh image of a
    // 700 x 700 file (opened by `open` before the fault) with a progress that cancels as the
    // stop says. The render ends with the stop's code, no helper is left and the plug-in holds
    // only the image's own references. The faults are cleared after each stop.
    void ExpectEachStopLeavesNothingBehind(const std::vector<RenderStop>& stops, const OpenImage& open,
                                           const RenderImage& render) {
        const ScopedProcessors two(2);
        const std::string path = File("d1x_1824", {}, "", 700, 700);
        for (const RenderStop& stop : stops) {
            OrxRef<ProImage> image = open(path);
            if (stop.fault) {
                ASSERT_EQ(sim.Fault(stop.fault), 0);
            }
            Stopper stopper;
            stopper.stopAt = stop.stopAt;
            EXPECT_EQ(Code([&] { render(*image, &stopper); }), stop.code) << stop.name;
            EXPECT_FALSE(image->HasRenderHelper()) << stop.name;
            EXPECT_EQ(sim.LiveRefs(), 2) << stop.name;
            sim.ClearFaults();
        }
    }
};

}  // namespace proimagetest
