#pragma once
// Runs the strips of one render on the render pool and gives the caller exactly the bytes, the
// strip deliveries and the progress reports of a one-thread run.
//
// A render of one strip is rendered straight into the caller's buffer on the caller's thread;
// its stages split their rows over the pool themselves. A render of several strips keeps up to
// one strip in flight per pool thread: every strip in flight has its own worker (stage objects and
// buffers) and renders into a private block, and the caller's thread hands the finished strips
// over in order (progress step, copy into the buffer the last strip callback gave, callback).
// After a stop or an error the strips behind it are dropped and the earliest status stands. When
// a strip runs out of memory while several are in flight, the render goes on from that strip
// with a single worker, which needs the least memory.
#include <cstdint>

#include <tethrix_sdk.h>
#include "raw_image/stages/StageExecution.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class StripRender;

class RenderExecutor {
public:
    RenderExecutor(StripRender& render, const StageExecution& execution);

    // 0, the first error, 0x410D when the strip callback gives no buffer for a strip still to
    // come, or 0x4205 when the progress callback asked to stop.
    SdkStatus Run(const SdkImageBuffer& buffer, const DCProgressRecord* progress);

private:
    StripRender& render_;
    StageExecution execution_;
};

}  // namespace TethrixSdk
