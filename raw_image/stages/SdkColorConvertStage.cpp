#include "raw_image/stages/SdkColorConvertStage.h"

#include <algorithm>
#include <new>

#include "raw_image/stages/ImageColourRecord.h"
#include "raw_image/stages/StageAlloc.h"
#include "sdk_base/colour/SdkColorManager.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

template <class Matrix>
SdkStatus BuildMatrix(std::unique_ptr<Matrix>& matrix, RationalMatrix pairs, int32_t maximum)
{
    matrix.reset();
    if (!StageAllocAllowed()) return sdk_status::kColorNoMemory;
    SdkStatus status = sdk_status::kOk;
    matrix.reset(new (std::nothrow) Matrix(status, pairs.data(), 3, 3, maximum, 0));
    if (!matrix) return sdk_status::kColorNoMemory;
    if (status != 0) matrix.reset();
    return status;
}

}  // namespace

void SdkColorConvertStage::Release()
{
    first_.reset();
    second_.reset();
    profile_.reset();
}

bool SdkColorConvertStage::RecordMatrixValid() const
{
    return settings_.colorRecord != nullptr && IsRationalMatrixValid(&settings_.colorRecord->profileMatrix);
}

SdkStatus SdkColorConvertStage::PrepareMatrices()
{
    Release();
    if (const SdkStatus status = BuildMatrix(first_, settings_.matrixBlockA, settings_.firstMatrixLimit)) return status;
    return BuildMatrix(second_, settings_.matrixBlockB, settings_.outputTable.Count() - 1);
}

SdkStatus SdkColorConvertStage::PrepareProfile(int32_t maximum, bool balance)
{
    if (!RecordMatrixValid()) return sdk_status::kOk;
    RationalMatrix& matrix = settings_.colorRecord->profileMatrix;
    if (balance)
        sdk_status::Ignore(BalanceRowSums(matrix), "the rows are made equal either way; it only tells a large change");
    return BuildMatrix(profile_, matrix, maximum);
}

SdkStatus SdkColorConvertStage::Prepare()
{
    switch (settings_.colorMode) {
    case 0:
    case 3:
        return PrepareMatrices();
    case 4: {
        Release();
        if (settings_.colorRecord != nullptr) settings_.colorRecord->front.lastStatus = 0;
        SdkColorManager* manager = SdkColorManager::Peek();
        if (manager == nullptr) return sdk_status::kColorNotOpen;
        const SdkStatus status =
            manager->PrepareImageTransform(settings_.colorRecord ? &settings_.colorRecord->front : nullptr);
        if (status != 0) return status;
        return PrepareProfile(settings_.firstMatrixLimit, false);
    }
    case 5: {
        Release();
        const SdkStatus status = PrepareProfile(0xFFFF, true);
        if (status == 0 && profile_) profile_->Scale(16.0);
        return status;
    }
    default:
        Release();
        return sdk_status::kOk;
    }
}

uint16_t SdkColorConvertStage::Channel(int32_t table, int32_t value) const
{
    return settings_.channelTables[table].Clamped(value);
}

uint16_t SdkColorConvertStage::Output(int32_t value) const { return settings_.outputTable.Clamped(value); }

void SdkColorConvertStage::ConvertPixel(int16_t& a, int16_t& b, int16_t& c) const
{
    int32_t o1 = 0, o2 = 0, o3 = 0;
    const SdkColorMatrixDelta& m = *first_;
    if (settings_.colorPlanes != 0) {
        int32_t* outputs[3] = {&o1, &o2, &o3};
        for (int32_t row = 0; row < 3; ++row) {
            const int64_t sum = int64_t{m.NumeratorAt(row, 0)} * a + int64_t{m.NumeratorAt(row, 1)} * b +
                                int64_t{m.NumeratorAt(row, 2)} * c + m.Half();
            *outputs[row] = static_cast<int32_t>(std::clamp<int64_t>(sum >> m.Shift(), m.Minimum(), m.Maximum()));
        }
    } else {
        m.TransformPixel(a, b, c, o1, o2, o3);
    }
    if (settings_.colorMode == 3) {
        o1 = Channel(0, o1);
        o2 = Channel(1, o2);
        o3 = Channel(2, o3);
    } else {
        const int64_t t = Channel(1, o2);
        if (o2 != 0) {
            o1 = static_cast<int32_t>(t * o1 / o2);
            o3 = static_cast<int32_t>(t * o3 / o2);
        }
        o2 = static_cast<int32_t>(t);
    }
    int32_t r1 = 0, r2 = 0, r3 = 0;
    second_->TransformPixel(o1, o2, o3, r1, r2, r3);
    a = static_cast<int16_t>(Output(r1));
    b = static_cast<int16_t>(Output(r2));
    c = static_cast<int16_t>(Output(r3));
}

void SdkColorConvertStage::ApplyProfileMatrix(int16_t* plane1, int16_t* plane2, int16_t* plane3, ptrdiff_t row,
                                              uint16_t rows) const
{
    ForEachRowRange(execution_, 0, rows, [&](int32_t first, int32_t end) {
        for (ptrdiff_t i = first * row; i < end * row; ++i) {
            int32_t o1 = 0, o2 = 0, o3 = 0;
            profile_->TransformPixel(static_cast<uint16_t>(plane1[i]), static_cast<uint16_t>(plane2[i]),
                                     static_cast<uint16_t>(plane3[i]), o1, o2, o3);
            plane1[i] = static_cast<int16_t>(o1);
            plane2[i] = static_cast<int16_t>(o2);
            plane3[i] = static_cast<int16_t>(o3);
        }
    });
}

SdkStatus SdkColorConvertStage::Apply(int16_t* plane1, int16_t* plane2, int16_t* plane3, int16_t* plane4) const
{
    return ApplyStrip(plane1, plane2, plane3, plane4, settings_.width, settings_.rows);
}

SdkStatus SdkColorConvertStage::ApplyStrip(int16_t* plane1, int16_t* plane2, int16_t* plane3, int16_t* plane4,
                                           uint16_t width, uint16_t rows) const
{
    return ApplyStrip(plane1, plane2, plane3, plane4, width, rows, settings_.leftMargin, settings_.rightMargin);
}

SdkStatus SdkColorConvertStage::ApplyStrip(int16_t* plane1, int16_t* plane2, int16_t* plane3, int16_t* plane4,
                                           uint16_t width, uint16_t rows, int32_t leftMargin, int32_t rightMargin) const
{
    if (plane1 == nullptr || plane2 == nullptr || plane3 == nullptr) return sdk_status::kMissingBuffer;
    const ptrdiff_t row = ptrdiff_t{leftMargin} + width + rightMargin;
    const ptrdiff_t left = leftMargin;
    switch (settings_.colorMode) {
    case 2:
        return sdk_status::kOk;
    case 0:
    case 3:
        if (!first_ || !second_ || settings_.outputTable.empty() || settings_.channelTables[0].empty() ||
            settings_.channelTables[1].empty() || settings_.channelTables[2].empty())
            return sdk_status::kMissingBuffer;
        ForEachRowRange(execution_, 0, rows, [&](int32_t first, int32_t end) {
            for (int32_t y = first; y < end; ++y) {
                const ptrdiff_t start = y * row + left;
                for (ptrdiff_t i = start; i < start + width; ++i) ConvertPixel(plane1[i], plane2[i], plane3[i]);
            }
        });
        return sdk_status::kOk;
    case 4: {
        if (settings_.colorRecord != nullptr) settings_.colorRecord->front.lastStatus = 0;
        SdkColorManager* manager = SdkColorManager::Peek();
        if (!SdkColorManager::IsOpen() || manager == nullptr) return sdk_status::kColorNotOpen;
        if (RecordMatrixValid() && profile_) ApplyProfileMatrix(plane1, plane2, plane3, row, rows);
        auto bytes = [](int16_t* plane) { return reinterpret_cast<uint8_t*>(plane); };
        return manager->ApplyImageTransform(settings_.colorRecord ? &settings_.colorRecord->front : nullptr,
                                            bytes(plane1), bytes(plane2), bytes(plane3),
                                            plane4 ? bytes(plane4) : nullptr, width, rows,
                                            static_cast<uint32_t>(leftMargin), static_cast<uint32_t>(rightMargin));
    }
    case 5:
        if (RecordMatrixValid() && profile_) ApplyProfileMatrix(plane1, plane2, plane3, row, rows);
        return sdk_status::kOk;
    default:
        if (settings_.outputTable.empty() || settings_.channelTables[1].empty()) return sdk_status::kMissingBuffer;
        ForEachRowRange(execution_, 0, rows, [&](int32_t first, int32_t end) {
            for (int32_t y = first; y < end; ++y) {
                const ptrdiff_t start = y * row + left;
                for (ptrdiff_t i = start; i < start + width; ++i)
                    plane2[i] = static_cast<int16_t>(Output(Channel(1, plane2[i])));
            }
        });
        return sdk_status::kOk;
    }
}

SdkStatus SdkColorConvertStage::ReleaseTransform() const
{
    const ImageColourRecord* record = settings_.colorRecord;
    if (record == nullptr || record->front.mode == 0 || record->front.mode == 1) return sdk_status::kOk;
    SdkColorManager* manager = SdkColorManager::Peek();
    if (manager == nullptr) return sdk_status::kColorNotOpen;
    return manager->ReleaseImageTransform(&settings_.colorRecord->front);
}

}  // namespace TethrixSdk
