#pragma once
// Flat-field correction: every sample is multiplied by a per-column gain byte (128 = 1.0) from
// the camera model's calibration file, one gain row per band of 32 raster rows. The file is read
// whole on every correction call and nothing of it is kept between calls.
//
// Calibration file: a 256-byte header, then the gain bytes. They are read into a 0x94800-byte
// buffer filled with 128 first: at offset 3072 for a file of exactly 0x30100 bytes, else at 0.
// Single-plane gains sit at 3072 x (band + 1) + column, mosaic gains at 6144 x (band + 1) +
// 2 x (even column of the pair) + k, k = 0 green of the even row, 1 colour 3, 2 green of the odd
// row, 3 colour 2. A gain outside the buffer reads as 128.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raw_image/stages/SdkSensorCorrection.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkFlatFieldCorrection : public SdkSensorCorrection {
public:
    static constexpr uint32_t kBufferBytes = 0x94800;
    static constexpr uint32_t kHeaderBytes = 256;
    static constexpr uint32_t kShiftedFileBytes = 0x30100;
    static constexpr uint32_t kShiftedOffset = 3072;

    std::unique_ptr<SdkSensorCorrection> Clone() const override;

    // Keeps the folder and the file's name made from the model text.
    SdkStatus LoadCalibration(const char* folder, const char* model, int32_t rowLength, int32_t maximum) override;
    SdkStatus GetCalibrationName(uint32_t& length, char* name) const override;
    // Opens the file and closes it again; the open status.
    SdkStatus CheckCalibration() const override;
    // 0x6701 odd rows, 0x6702 odd first row, 0x6703 a null buffer, 0x6706 no gain buffer, or the
    // status of the file's open, seek, size or read.
    SdkStatus CorrectPlane(int32_t x, int32_t y, const int16_t* source, int16_t* destination, int32_t rows) override;
    SdkStatus CorrectMosaic(int32_t x, int32_t y, const int16_t* source, int16_t* destination, int32_t rows) override;
    // As above, and 0x6707 for an even first column.
    SdkStatus CorrectThumbnailPlane(const int16_t* source, int16_t* destination, int32_t x, int32_t y, int32_t rows,
                                    int32_t step) override;
    SdkStatus CorrectThumbnail(const int16_t* in2, const int16_t* inG, const int16_t* in3, int16_t* out2, int16_t* outG,
                               int16_t* out3, int32_t x, int32_t y, int32_t rows, int32_t step) override;

    // The file name of a model text: its first eight bytes, or "ALT" and its fifth to ninth bytes
    // when it begins with "ZR47" or "ZS47", ending early at the text's end; then ".cal".
    static std::string CalibrationFileName(const char* model);
    const std::string& FileName() const { return fileName_; }
    const std::string& Folder() const { return folder_; }

    // The gain bytes of the current file, as a correction call reads them.
    class Gains {
    public:
        SdkStatus Load(const std::string& folder, const std::string& name);
        uint8_t At(int64_t index) const;
        uint8_t Plane(int64_t row, int64_t column) const { return At(3072 * (Band(row) + 1) + column); }
        uint8_t Mosaic(int64_t row, int64_t pairColumn, int32_t k) const
        {
            return At(6144 * (Band(row) + 1) + 2 * pairColumn + k);
        }
        static int64_t Band(int64_t row) { return row / 32 % 2048; }

    private:
        std::unique_ptr<uint8_t[]> bytes_;
    };

private:
    int16_t Apply(int32_t sample, uint8_t gain) const;
    // The row corrections' checks, in order, then the gains of the file.
    SdkStatus LoadRowGains(int32_t y, const int16_t* source, const int16_t* destination, int32_t rows,
                           Gains& gains) const;

    std::string folder_;
    std::string fileName_;
};

}  // namespace TethrixSdk
