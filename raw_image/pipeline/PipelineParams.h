#pragma once
// The develop settings an image hands to its pipeline, one typed slot per parameter code
// 0 to 92. The image writes a slot (SdkImagePipeline::Set) and the pipeline is told of the
// change (ParameterChanged) in the same step. The develop pipelines give meaning to the codes
// the plain pipeline does not read.
//
// A table slot holds its entries with their count (TableView), so that no table is ever looked up
// with a count that belongs to another: no code carries a table's count on its own, and the codes
// 33, 36, 38, 39, 41, 43, 53, 55, 77, 82 and 84 have no slot.
#include <array>
#include <cstdint>

#include <tethrix_sdk.h>
#include "raw_image/common/TableView.h"
#include "raw_image/stages/RationalMatrix.h"

namespace TethrixSdk {

class SdkImageBase;
struct ImageColourRecord;
struct ToneSettings;
struct SdkColumnDefects;
struct ChromaSettings;

using BalanceTriple = std::array<uint16_t, 3>;
// Five 32-bit shading values: four signed 16-bit coefficients widened, then a 20-bit gain.
using ShadingRecord = std::array<int32_t, 5>;
using PathBlock = std::array<char, DC_PATH_SIZE>;
// Three leading values and 25 kernel coefficients of a sharpening preset.
using SharpenPresetRecord = std::array<int16_t, 28>;

// Filled by the pipeline: the calibration file's name (text in the first 256 bytes).
struct CalibrationName {
    char text[256] = {};
    uint32_t length = 0;
};
static_assert(sizeof(CalibrationName) == DC_PATH_SIZE);

// The stored single-plane thumbnail: file offset and byte count.
struct ThumbnailPlaneRecord {
    uint32_t offset = 0;
    uint32_t bytes = 0;
};

// Three (offset, byte count) pairs of the stored thumbnail components, then width and height.
using ThumbnailComponentsRecord = std::array<uint32_t, 8>;

// The white-balance request of the raw classes (extension 20 record).
struct WhiteBalanceRecord {
    int32_t illuminant = 0;
    int32_t preset = 0;
    int32_t valuesMode = 0;
    uint16_t values[3] = {};
    uint16_t zero = 0;
};
static_assert(sizeof(WhiteBalanceRecord) == 20);

// X(code, name, type): one line per parameter code, in code order.
#define TETHRIX_PIPELINE_PARAMETERS(X)                    \
    X(0, MosaicData, int32_t)                             \
    X(1, SensorKind, int32_t)                             \
    X(2, SourceImage, SdkImageBase*)                      \
    X(3, SubSample, uint16_t)                             \
    X(4, OutputType, int32_t)                             \
    X(5, Rotation, float)                                 \
    X(6, PadBytes, uint8_t)                               \
    X(7, OutputWindow, SdkRect16)                         \
    X(8, ClickBalance, BalanceTriple)                     \
    X(9, WhiteBalance, BalanceTriple)                     \
    X(10, GreyBalance, BalanceTriple)                     \
    X(11, UnpackLevel, uint16_t)                          \
    X(12, CompandTable, TableView<uint16_t>)              \
    X(13, RasterWidth, uint32_t)                          \
    X(14, RasterHeight, uint32_t)                         \
    X(15, ShadingCoefficients, ShadingRecord)             \
    X(16, ShadingCoefficients2, ShadingRecord)            \
    X(17, CalibrationFolder, PathBlock)                   \
    X(18, CalibrationModel, PathBlock)                    \
    X(19, CalibrationFileName, CalibrationName)           \
    X(20, ThumbnailPlane, ThumbnailPlaneRecord)           \
    X(21, ThumbnailComponents, ThumbnailComponentsRecord) \
    X(22, RasterLeadBytes, uint32_t)                      \
    X(23, ColorBlockA, RationalMatrix)                    \
    X(24, BalanceMatrixA, RationalMatrix)                 \
    X(25, BalanceMatrixB, RationalMatrix)                 \
    X(26, ColorBlockB, RationalMatrix)                    \
    X(27, ColorLimit, TableView<uint16_t>)                \
    X(28, RasterDataBytes, uint32_t)                      \
    X(29, RasterCompressed, int32_t)                      \
    X(30, MaxSampleValue, uint16_t)                       \
    X(31, CaptureSetting, int32_t)                        \
    X(32, CaptureBalanceMode, int32_t)                    \
    X(34, LinearLimit, int32_t)                           \
    X(35, LinearTable, TableView<int32_t>)                \
    X(37, ColorParamA, TableView<uint16_t>)               \
    X(40, ToneEncodeTable, TableView<uint16_t>)           \
    X(42, ToneDecodeTable, TableView<uint16_t>)           \
    X(44, RowOffsets, TableView<int16_t>)                 \
    X(45, RowOffsetsWide, TableView<int32_t>)             \
    X(46, ColumnOffsets, TableView<int16_t>)              \
    X(47, ColumnOffsetsWide, TableView<int32_t>)          \
    X(48, PrecisionScale, int32_t)                        \
    X(49, ColorPath, int32_t)                             \
    X(50, ThumbnailTableSelect, int32_t)                  \
    X(51, GainBlockWidth, int32_t)                        \
    X(52, GainBlockHeight, int32_t)                       \
    X(54, GainTable, TableView<uint16_t>)                 \
    X(56, ThumbnailTable, TableView<uint16_t>)            \
    X(57, OutputScale, float)                             \
    X(58, ThumbnailData, TableView<uint8_t>)              \
    X(59, BalanceLinear, int32_t)                         \
    X(60, BalanceSettings, WhiteBalanceRecord)            \
    X(61, MosaicThresholdH, int32_t)                      \
    X(62, MosaicThresholdV, int32_t)                      \
    X(63, SharpenPreset, SharpenPresetRecord)             \
    X(64, SharpenAmount, int32_t)                         \
    X(65, SharpenParam2, int32_t)                         \
    X(66, SharpenParam3, int32_t)                         \
    X(67, SharpenParam4, int32_t)                         \
    X(68, SharpenParam5, int32_t)                         \
    X(69, SharpenParam6, int32_t)                         \
    X(70, RenderWord, uint32_t)                           \
    X(71, ColorRecord, ImageColourRecord*)                \
    X(72, NoiseLevel, uint16_t)                           \
    X(73, NoiseParam1, TableView<uint16_t>)               \
    X(74, NoiseParam2, TableView<uint16_t>)               \
    X(75, NoiseParam3, TableView<uint16_t>)               \
    X(76, CurveBytes3100, TableView<uint8_t>)             \
    X(78, DevelopOption, int32_t)                         \
    X(79, MosaicFlatThreshold, uint16_t)                  \
    X(80, ToneSettingsBlock, ToneSettings*)               \
    X(81, MosaicToneTable, TableView<uint16_t>)           \
    X(83, MosaicToneTable2, TableView<uint16_t>)          \
    X(85, SensitivityPairs, TableView<float>)             \
    X(86, ModelCode, int32_t)                             \
    X(87, BalanceTableMax, uint16_t)                      \
    X(88, DefectList, SdkColumnDefects*)                  \
    X(89, StoredSampleBytes, int32_t)                     \
    X(90, RasterFormat, int32_t)                          \
    X(91, RasterPublish, const uint8_t**)                 \
    X(92, ChromaSettingsBlock, ChromaSettings*)

enum class PipelineParam : int32_t {
#define TETHRIX_PIPELINE_PARAM_CODE(code, name, type) name = code,
    TETHRIX_PIPELINE_PARAMETERS(TETHRIX_PIPELINE_PARAM_CODE)
#undef TETHRIX_PIPELINE_PARAM_CODE
};

constexpr int32_t kPipelineParamCount = 93;

// Every slot starts at zero except SubSample, which starts at 1.
struct PipelineParams {
#define TETHRIX_PIPELINE_PARAM_MEMBER(code, name, type) type name{};
    TETHRIX_PIPELINE_PARAMETERS(TETHRIX_PIPELINE_PARAM_MEMBER)
#undef TETHRIX_PIPELINE_PARAM_MEMBER

    PipelineParams() { SubSample = 1; }
};

// The slot of a code: PipelineParamSlot<PipelineParam::OutputType>::Of(params).
template <PipelineParam Code>
struct PipelineParamSlot;

#define TETHRIX_PIPELINE_PARAM_SLOT(code, name, type)                               \
    template <>                                                                     \
    struct PipelineParamSlot<PipelineParam::name> {                                 \
        using Type = type;                                                          \
        static Type& Of(PipelineParams& params) { return params.name; }             \
        static const Type& Of(const PipelineParams& params) { return params.name; } \
    };
TETHRIX_PIPELINE_PARAMETERS(TETHRIX_PIPELINE_PARAM_SLOT)
#undef TETHRIX_PIPELINE_PARAM_SLOT

static_assert(static_cast<int32_t>(PipelineParam::ChromaSettingsBlock) == kPipelineParamCount - 1);
static_assert(sizeof(const uint8_t**) == sizeof(void*), "address slots are pointer-sized");

}  // namespace TethrixSdk
