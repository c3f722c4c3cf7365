#pragma once
// What the strip workers of the develop renders (V21 and the renders built on its stages) share:
// the last steps of a window, from the output ramp over the planes to the packed output rows.
#include <cstdint>

#include "raw_image/pipeline/RawStripWorker.h"

namespace TethrixSdk {

class DevelopImageRender;

class DevelopStripWorker : public RawStripWorker {
public:
    ~DevelopStripWorker() override;

protected:
    explicit DevelopStripWorker(DevelopImageRender& render);

    // The output ramp over the planes of the window's mosaic rows (`planeWidth` samples each),
    // then the colour stage and the packing of the rows written out into `out`.
    SdkStatus FinishWindow(const StripRows& rows, const StripWindow& window, int32_t planeWidth, int16_t* colour2,
                           int16_t* green, int16_t* colour3, uint8_t* out, StripSteps* steps);

private:
    DevelopImageRender& develop_;
};

}  // namespace TethrixSdk
