#include "raw_image/pipeline/DevelopStripWorker.h"

#include <cstddef>

#include "raw_image/pipeline/DevelopImageRender.h"
#include "raw_image/stages/SdkLut.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

DevelopStripWorker::DevelopStripWorker(DevelopImageRender& render) : RawStripWorker(render), develop_(render) {}

DevelopStripWorker::~DevelopStripWorker() = default;

SdkStatus DevelopStripWorker::FinishWindow(const StripRows& rows, const StripWindow& window, int32_t planeWidth,
                                           int16_t* colour2, int16_t* green, int16_t* colour3, uint8_t* out,
                                           StripSteps* steps)
{
    const int32_t s = develop_.SubSample();
    const int32_t left = window.LeftMargin(rows) / s, right = window.RightMargin(rows) / s;
    const int32_t mosaicFirst = window.MosaicFirst(rows);
    const int32_t mosaicRows = window.MosaicEnd(rows) - mosaicFirst;

    SdkLut ramp = develop_.Ramp();
    ramp.SetWidth(static_cast<uint16_t>(planeWidth));
    ramp.SetRows(static_cast<uint16_t>(mosaicRows / s));
    if (const SdkStatus status = ramp.ApplyToPlanes(colour2, green, colour3)) return status;

    // Only the rows written out are converted; the colour stage treats every pixel alike.
    const auto columns = static_cast<uint16_t>(window.Columns() / s);
    const int32_t firstRow = (rows.outputTop + window.outputFirst - mosaicFirst) / s;
    const ptrdiff_t skip = static_cast<ptrdiff_t>(firstRow) * planeWidth;
    const auto outputRows = static_cast<uint16_t>((window.outputEnd - window.outputFirst) / s);
    int16_t* fourth = plane4_ ? plane4_.get() + skip : nullptr;
    if (const SdkStatus status = ConvertColour(develop_.ColourLock(), colour2 + skip, green + skip, colour3 + skip,
                                               fourth, columns, outputRows, left, right))
        return status;
    develop_.NoteConversion();
    if (Stopped(steps)) return sdk_status::kStoppedByClient;

    if (const SdkStatus status =
            WriteRows(develop_.WrittenType(), left, right, columns, window.destRows / s, window.Written(s),
                      colour2 + skip, green + skip, colour3 + skip, fourth, out))
        return status;
    if (Stopped(steps)) return sdk_status::kStoppedByClient;
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
