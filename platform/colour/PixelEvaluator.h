#pragma once
// Runs a transform over ColorPixelLayout buffers. 8-bit results of a compiled chain: each row
// gathered into float planes, run through the compiled pipeline, narrowed into place. Else
// interleaved rows in a known order go straight through lcms2; everything else is gathered into
// a scratch row, transformed and scattered.
#include <cstdint>

#include "platform/colour/TcmsTransform.h"
#include "platform/colour/tcms_records.h"

namespace Platform::cms {

class PixelEvaluator {
public:
    PixelEvaluator(TcmsTransform& transform, const ColorPixelLayout& source, const ColorPixelLayout& destination);
    int32_t Run();

private:
    int32_t Check() const;
    bool TryFastPath(int32_t* status);
    int32_t GeneralPath();
    int32_t CompiledPath(const CompiledPipeline& compiled);
    bool Overlap() const;

    TcmsTransform& transform_;
    const ColorPixelLayout& source_;
    const ColorPixelLayout& destination_;
};

}  // namespace Platform::cms
