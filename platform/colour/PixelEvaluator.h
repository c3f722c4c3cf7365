#pragma once
// Runs a transform over ColorPixelLayout buffers: interleaved rows in a known order go straight
// through lcms2; everything else is gathered into a scratch row, transformed and scattered.
#include <cstdint>

#include "platform/colour/TcmsTransform.h"
#include "platform/colour/tcms_records.h"

namespace tcms {

class PixelEvaluator {
public:
    PixelEvaluator(TcmsTransform& transform, const ColorPixelLayout& source, const ColorPixelLayout& destination);
    int32_t Run();

private:
    int32_t Check() const;
    bool TryFastPath(int32_t* status);
    int32_t GeneralPath();
    bool Overlap() const;

    TcmsTransform& transform_;
    const ColorPixelLayout& source_;
    const ColorPixelLayout& destination_;
};

}  // namespace tcms
