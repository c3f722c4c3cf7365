#pragma once
// How a pipeline describes one render to its strip loop (RenderExecutor): how many strips, what one
// strip's output takes, and workers that render strips; the loop reports progress and hands each
// finished strip to the caller's strip callback in order.
//
// A worker owns everything a strip writes (its stage copies and buffers) and only reads what the
// render shares, so strips may be rendered by several workers at once as long as they are
// delivered in order.
#include <cstdint>
#include <memory>

#include <tethrix_sdk.h>
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

// Asked after each part of a one-strip render; false asks to stop.
class StripSteps {
public:
    virtual ~StripSteps() = default;
    virtual bool Step() = 0;
};

class StripWorker {
public:
    virtual ~StripWorker() = default;
    // Renders strip `index` into `out` and tells how many bytes it wrote (pad bytes included).
    // With `steps` (a one-strip render) it reports each part; a stop ends it with 0x4205.
    virtual SdkStatus Render(int32_t index, uint8_t* out, uint32_t& bytes, StripSteps* steps) = 0;
};

class StripRender {
public:
    virtual ~StripRender() = default;
    virtual int32_t StripCount() const = 0;
    // The progress steps of a render that has one strip.
    virtual int32_t SingleStripSteps() const = 0;
    // A worker with its own buffers; null with a status when they cannot be had.
    virtual std::unique_ptr<StripWorker> NewWorker(SdkStatus& status) = 0;
    // A strip is whole output rows: `pixelBytes` of pixels, then `padBytes` the render must never
    // write. A strip rendered elsewhere is copied in without its pad bytes.
    virtual void RowLayout(uint32_t& pixelBytes, uint32_t& padBytes) const
    {
        pixelBytes = 0;
        padBytes = 0;
    }
};

}  // namespace TethrixSdk
