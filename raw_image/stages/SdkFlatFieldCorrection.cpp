#include "raw_image/stages/SdkFlatFieldCorrection.h"

#include <algorithm>
#include <cstring>

#include "raw_image/stages/CalibrationFileLookup.h"
#include "raw_image/stages/StageAlloc.h"
#include "sdk_base/io/SdkFile.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint8_t kUnitGain = 128;
constexpr size_t kBaseNameBytes = 8;

bool StartsWith(const char* text, const char* prefix)
{
    for (size_t i = 0; prefix[i] != '\0'; ++i) {
        if (text[i] != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<SdkSensorCorrection> SdkFlatFieldCorrection::Clone() const
{
    return std::unique_ptr<SdkSensorCorrection>(new SdkFlatFieldCorrection(*this));
}

std::string SdkFlatFieldCorrection::CalibrationFileName(const char* model)
{
    std::string base;
    if (model != nullptr) {
        if (StartsWith(model, "ZR47") || StartsWith(model, "ZS47")) {
            base = "ALT";
            for (size_t i = 4; i < 9 && model[i] != '\0'; ++i) base += model[i];
        } else {
            for (size_t i = 0; i < kBaseNameBytes && model[i] != '\0'; ++i) base += model[i];
        }
    }
    return base + ".cal";
}

SdkStatus SdkFlatFieldCorrection::LoadCalibration(const char* folder, const char* model, int32_t rowLength,
                                                  int32_t maximum)
{
    folder_ = folder != nullptr ? std::string(folder, strnlen(folder, SdkFile::kMaxPathLength + 1)) : std::string();
    fileName_ = CalibrationFileName(model);
    if (const SdkStatus status = SetRowLength(rowLength)) return status;
    maximum_ = static_cast<uint16_t>(std::clamp(maximum, 0, 0xFFFF));
    return sdk_status::kOk;
}

SdkStatus SdkFlatFieldCorrection::GetCalibrationName(uint32_t& length, char* name) const
{
    length = static_cast<uint32_t>(fileName_.size());
    if (name != nullptr) std::memcpy(name, fileName_.c_str(), fileName_.size() + 1);
    return sdk_status::kOk;
}

SdkStatus SdkFlatFieldCorrection::CheckCalibration() const
{
    SdkFile file;
    const SdkStatus status = CalibrationFileLookup::Open(folder_, fileName_, file);
    sdk_status::Ignore(file.Close(), "the file was only opened to see that it is there");
    return status;
}

SdkStatus SdkFlatFieldCorrection::Gains::Load(const std::string& folder, const std::string& name)
{
    bytes_ = StageAlloc<uint8_t>(kBufferBytes);
    if (!bytes_) return sdk_status::kFlatFieldNoMemory;
    std::memset(bytes_.get(), kUnitGain, kBufferBytes);
    SdkFile file;
    SdkStatus status = CalibrationFileLookup::Open(folder, name, file);
    uint32_t size = 0;
    if (status == 0) status = file.Seek(static_cast<int32_t>(kHeaderBytes), SdkFile::kFromStart);
    if (status == 0) status = file.GetSize(&size);
    // A file without gains after its header cannot calibrate anything.
    if (status == 0 && size <= kHeaderBytes) status = sdk_status::kFileCorrupt;
    if (status == 0) {
        const uint32_t count = std::min(size, kBufferBytes) - kHeaderBytes;
        const uint32_t offset = size == kShiftedFileBytes ? kShiftedOffset : 0;
        uint32_t got = 0;
        status = file.Read(bytes_.get() + offset, count, &got);
    }
    sdk_status::Ignore(file.Close(), "the file was only read");
    if (status != 0) bytes_.reset();
    return status;
}

uint8_t SdkFlatFieldCorrection::Gains::At(int64_t index) const
{
    return index >= 0 && index < static_cast<int64_t>(kBufferBytes) ? bytes_[static_cast<size_t>(index)] : kUnitGain;
}

int16_t SdkFlatFieldCorrection::Apply(int32_t sample, uint8_t gain) const
{
    return static_cast<int16_t>(std::min<int32_t>(maximum_, (gain * sample + 64) >> 7));
}

SdkStatus SdkFlatFieldCorrection::LoadRowGains(int32_t y, const int16_t* source, const int16_t* destination,
                                               int32_t rows, Gains& gains) const
{
    if (rows & 1) return sdk_status::kFlatFieldOddRows;
    if (y & 1) return sdk_status::kFlatFieldOddFirstRow;
    if (source == nullptr || destination == nullptr) return sdk_status::kFlatFieldNoBuffer;
    return gains.Load(folder_, fileName_);
}

SdkStatus SdkFlatFieldCorrection::CorrectPlane(int32_t x, int32_t y, const int16_t* source, int16_t* destination,
                                               int32_t rows)
{
    Gains gains;
    if (const SdkStatus status = LoadRowGains(y, source, destination, rows, gains)) return status;
    const int32_t length = rowLength_;
    for (int32_t i = 0; i < rows; ++i) {
        const int64_t row = int64_t{y} + i;
        const int16_t* in = source + static_cast<ptrdiff_t>(i) * length;
        int16_t* out = destination + static_cast<ptrdiff_t>(i) * length;
        for (int32_t c = 0; c < length; ++c) out[c] = Apply(in[c], gains.Plane(row, int64_t{x} + c));
    }
    return sdk_status::kOk;
}

SdkStatus SdkFlatFieldCorrection::CorrectMosaic(int32_t x, int32_t y, const int16_t* source, int16_t* destination,
                                                int32_t rows)
{
    Gains gains;
    if (const SdkStatus status = LoadRowGains(y, source, destination, rows, gains)) return status;
    const int32_t length = rowLength_;
    for (int32_t i = 0; i + 1 < rows; i += 2) {
        const int64_t row = int64_t{y} + i;
        const int16_t* inEven = source + static_cast<ptrdiff_t>(i) * length;
        const int16_t* inOdd = inEven + length;
        int16_t* outEven = destination + static_cast<ptrdiff_t>(i) * length;
        int16_t* outOdd = outEven + length;
        for (int32_t c = 0; c < length; c += 2) {
            const int64_t pair = int64_t{x} + c;
            outEven[c] = Apply(inEven[c], gains.Mosaic(row, pair, 0));
            outOdd[c] = Apply(inOdd[c], gains.Mosaic(row, pair, 1));
            if (c + 1 < length) {
                outEven[c + 1] = Apply(inEven[c + 1], gains.Mosaic(row, pair, 3));
                outOdd[c + 1] = Apply(inOdd[c + 1], gains.Mosaic(row, pair, 2));
            }
        }
    }
    return sdk_status::kOk;
}

SdkStatus SdkFlatFieldCorrection::CorrectThumbnailPlane(const int16_t* source, int16_t* destination, int32_t x,
                                                        int32_t y, int32_t rows, int32_t step)
{
    if (source == nullptr || destination == nullptr) return sdk_status::kFlatFieldNoBuffer;
    if ((x & 1) == 0) return sdk_status::kFlatFieldEvenColumn;
    Gains gains;
    if (const SdkStatus status = gains.Load(folder_, fileName_)) return status;
    if (step <= 0) return sdk_status::kOk;
    size_t at = 0;
    for (int64_t r = y; r < int64_t{y} + rows; r += step) {
        for (int64_t c = x; c < int64_t{x} + rowLength_; c += step, ++at)
            destination[at] = Apply(source[at], gains.Plane(r, c));
    }
    return sdk_status::kOk;
}

SdkStatus SdkFlatFieldCorrection::CorrectThumbnail(const int16_t* in2, const int16_t* inG, const int16_t* in3,
                                                   int16_t* out2, int16_t* outG, int16_t* out3, int32_t x, int32_t y,
                                                   int32_t rows, int32_t step)
{
    if (!in2 || !inG || !in3 || !out2 || !outG || !out3) return sdk_status::kFlatFieldNoBuffer;
    if ((x & 1) == 0) return sdk_status::kFlatFieldEvenColumn;
    Gains gains;
    if (const SdkStatus status = gains.Load(folder_, fileName_)) return status;
    if (step <= 0) return sdk_status::kOk;
    size_t at = 0;
    for (int64_t r = y; r < int64_t{y} + rows; r += step) {
        for (int64_t c = x; c < int64_t{x} + rowLength_; c += step, ++at) {
            out2[at] = Apply(in2[at], gains.Mosaic(r, c - 1, 3));
            outG[at] = Apply(inG[at], gains.Mosaic(r, c + 1, 0));
            out3[at] = Apply(in3[at], gains.Mosaic(r, c + 1, 1));
        }
    }
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
