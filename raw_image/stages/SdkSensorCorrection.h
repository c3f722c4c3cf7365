#pragma once
// Corrects the unpacked 16-bit mosaic of family-0 cameras for the sensor's uneven response
// before interpolation. The pipeline keeps one correction, picked by its sensor kind; `Correct`
// dispatches by mode (0 mosaic, 1 single plane, 2 copy). x and y are raster coordinates of the
// first sample; source and destination hold rows of `row length` samples and may be one buffer.
#include <array>
#include <cstdint>
#include <memory>

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

using ShadingCoefficients = std::array<int32_t, 5>;

class SdkSensorCorrection {
public:
    SdkSensorCorrection() = default;
    virtual ~SdkSensorCorrection() = default;

    // A copy with the same settings, for a render that corrects strips on several threads.
    virtual std::unique_ptr<SdkSensorCorrection> Clone() const = 0;

    virtual int32_t QueryKind() const { return 1; }
    virtual int32_t QueryBits() const { return 12; }
    virtual SdkStatus LoadCalibration(const char* folder, const char* model, int32_t rowLength, int32_t maximum);
    virtual SdkStatus SetShading(const ShadingCoefficients& colour2, const ShadingCoefficients& colour3,
                                 int32_t rowLength, int32_t maximum);
    virtual SdkStatus SetRowLength(int32_t length);
    virtual SdkStatus SetMode(int32_t mode);
    // The calibration file's name and its length; length 0 when there is none.
    virtual SdkStatus GetCalibrationName(uint32_t& length, char* name) const;
    virtual SdkStatus CheckCalibration() const = 0;
    // Mode 0 CorrectMosaic, 1 CorrectPlane, 2 CopyPlane; another mode is 0x6F0B.
    virtual SdkStatus Correct(int32_t x, int32_t y, const int16_t* source, int16_t* destination, int32_t rows);
    // Copies row length x rows samples when the buffers differ; 0x6601 for a null buffer.
    virtual SdkStatus CopyPlane(int32_t x, int32_t y, const int16_t* source, int16_t* destination, int32_t rows);
    virtual SdkStatus CorrectPlane(int32_t x, int32_t y, const int16_t* source, int16_t* destination, int32_t rows) = 0;
    virtual SdkStatus CorrectMosaic(int32_t x, int32_t y, const int16_t* source, int16_t* destination,
                                    int32_t rows) = 0;
    // Thumbnails: one sample for every step-th raster row from y and every step-th raster column
    // from x, taken one after the other from the inputs.
    virtual SdkStatus CorrectThumbnailPlane(const int16_t* source, int16_t* destination, int32_t x, int32_t y,
                                            int32_t rows, int32_t step) = 0;
    virtual SdkStatus CorrectThumbnail(const int16_t* in2, const int16_t* inG, const int16_t* in3, int16_t* out2,
                                       int16_t* outG, int16_t* out3, int32_t x, int32_t y, int32_t rows,
                                       int32_t step) = 0;

    int32_t Mode() const { return mode_; }
    int32_t RowLength() const { return rowLength_; }
    int32_t Maximum() const { return maximum_; }

protected:
    SdkSensorCorrection(const SdkSensorCorrection&) = default;
    SdkSensorCorrection& operator=(const SdkSensorCorrection&) = default;

    int32_t mode_ = 0;
    uint16_t rowLength_ = 0;
    uint16_t maximum_ = 0;
};

}  // namespace TethrixSdk
