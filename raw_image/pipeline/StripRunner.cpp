#include "raw_image/pipeline/StripRunner.h"

#include "camera_sdk/frame/SdkStepProgress.h"
#include "raw_image/image/ImageStatus.h"
#include "raw_image/stages/StageStatus.h"

namespace {

class ProgressSteps : public StripSteps {
public:
    explicit ProgressSteps(SdkStepProgress& progress) : progress_(progress) {}
    bool Step() override { return progress_.Step(false) != 0; }

private:
    SdkStepProgress& progress_;
};

}  // namespace

uint32_t RunStripsInOrder(StripRender& render, const SdkImageBuffer& buffer, const DCProgressRecord* progress)
{
    const int32_t count = render.StripCount();
    uint32_t status = image_status::kOk;
    std::unique_ptr<StripWorker> worker = render.NewWorker(status);
    if (!worker) return status != 0 ? status : image_status::kOutOfMemory;

    SdkStepProgress steps;
    if (progress != nullptr && progress->callback != nullptr) {
        const int32_t total = count == 1 ? render.SingleStripSteps() : count;
        steps.Begin(progress->user, progress->callback, static_cast<uint32_t>(total), 0, 100);
    }
    bool goOn = steps.Step(true) != 0;
    ProgressSteps stripParts(steps);
    auto* out = static_cast<uint8_t*>(buffer.buffer);
    for (int32_t index = 0; index < count && goOn; ++index) {
        if (count > 1 && !(goOn = steps.Step(false) != 0)) break;
        uint32_t bytes = 0;
        status = worker->Render(index, out, bytes, count == 1 ? &stripParts : nullptr);
        if (status != 0) break;
        if (buffer.strip != nullptr) {
            out = static_cast<uint8_t*>(buffer.strip(out, bytes, buffer.user));
            // After the last strip no buffer is needed, so a null answer there stops nothing.
            if (out == nullptr && index + 1 < count) {
                status = image_status::kBadArgument;
                break;
            }
        }
    }
    if (status == 0 && !goOn) status = stage_status::kRenderStopped;
    return status;
}
