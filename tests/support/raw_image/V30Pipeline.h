#pragma once
// A V30 pipeline set up straight from the reference model's parameters, over a raster held in
// memory as the plain raw data of a file (big-endian samples shifted up by 4 bits), with the
// records the image would own (chroma settings, column defects) kept beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "raw_image/image/SdkImageBase.h"
#include "raw_image/pipeline/SdkColumnDefects.h"
#include "raw_image/pipeline/SdkPipelineV30.h"
#include "raw_image/stages/ChromaSettings.h"
#include "sdk_base/status/SdkStatus.h"
#include "tests/support/raw_image/MemoryFileImage.h"
#include "tests/support/raw_image/RefModels.h"

namespace v30 {

inline std::vector<uint8_t> StoredBytes(const refmodels::V21Raster& raster) {
    std::vector<uint8_t> bytes(raster.lead);
    for (uint16_t v : raster.samples) {
        const auto stored = static_cast<uint16_t>(v << 4);
        bytes.push_back(static_cast<uint8_t>(stored >> 8));
        bytes.push_back(static_cast<uint8_t>(stored & 0xFF));
    }
    return bytes;
}

struct Setup {
    using PipelineParam = TethrixSdk::PipelineParam;

    Setup(const refmodels::V21Raster& raster, const refmodels::V30Params& p)
        : params(p), image(StoredBytes(raster)), pipeline(std::make_unique<TethrixSdk::SdkPipelineV30>()) {
        for (const refmodels::V30Defect& d : p.defects) {
            TethrixSdk::ColumnDefectEntry e{};
            e.kind = d.kind;
            e.level = d.level;
            e.column = d.column;
            entries.push_back(e);
        }
        defects.enabled = p.defectsEnabled ? 1 : 0;
        defects.count = static_cast<int16_t>(entries.size());
        defects.levelLimit = static_cast<int16_t>(p.defectLevelLimit);
        for (int i = 0; i < 5; ++i) defects.limits[i] = static_cast<int16_t>(p.defectLimits[static_cast<size_t>(i)]);
        defects.entries = entries.data();
        defects.entriesBytes = static_cast<uint32_t>(entries.size() * sizeof(TethrixSdk::ColumnDefectEntry));
        chroma.WeightScale = p.chromaWeightScale;
        chroma.ChromaTransform = p.chromaTransform;
        chroma.FilterStrength = p.chroma ? 100 : 0;
        chroma.SettingsSource = 1;

        TethrixSdk::SdkPipelineV30& s = *pipeline;
        Keep(s.Set<PipelineParam::SourceImage>(&image));
        Keep(s.Set<PipelineParam::RasterLeadBytes>(static_cast<uint32_t>(raster.lead.size())));
        Keep(s.Set<PipelineParam::RasterDataBytes>(static_cast<uint32_t>(raster.samples.size() * 2)));
        Keep(s.Set<PipelineParam::RasterWidth>(raster.width));
        Keep(s.Set<PipelineParam::RasterHeight>(raster.height));
        Keep(s.Set<PipelineParam::StoredSampleBytes>(2));
        Keep(s.Set<PipelineParam::MosaicData>(p.mosaic ? 1 : 0));
        Keep(s.Set<PipelineParam::OutputType>(p.outputType));
        Keep(s.Set<PipelineParam::SubSample>(static_cast<uint16_t>(p.subSample)));
        Keep(s.Set<PipelineParam::PadBytes>(static_cast<uint8_t>(p.pad)));
        Keep(s.Set<PipelineParam::OutputWindow>(
            SdkRect16{static_cast<uint16_t>(p.windowX), static_cast<uint16_t>(p.windowY),
                      static_cast<uint16_t>(p.windowWidth), static_cast<uint16_t>(p.windowHeight)}));
        Keep(s.Set<PipelineParam::WhiteBalance>(
            TethrixSdk::BalanceTriple{p.whiteBalance[0], p.whiteBalance[1], p.whiteBalance[2]}));
        Keep(s.Set<PipelineParam::BalanceLinear>(1));
        Keep(s.Set<PipelineParam::BalanceTableMax>(static_cast<uint16_t>(p.balanceMax)));
        Keep(s.Set<PipelineParam::LinearTable>(params.linear));
        Keep(s.Set<PipelineParam::LinearLimit>(p.linearLimit));
        Keep(s.Set<PipelineParam::RowOffsetsWide>(params.rowOffsets));
        Keep(s.Set<PipelineParam::ColumnOffsetsWide>(params.columnOffsets));
        Keep(s.Set<PipelineParam::PrecisionScale>(p.precisionScale));
        Keep(s.Set<PipelineParam::GainBlockWidth>(p.gainBlockWidth));
        Keep(s.Set<PipelineParam::GainBlockHeight>(p.gainBlockHeight));
        Keep(s.Set<PipelineParam::GainTable>(params.gains));
        Keep(s.Set<PipelineParam::NoiseLevel>(static_cast<uint16_t>(params.noise[1].size())));
        Keep(s.Set<PipelineParam::NoiseParam1>(params.noise[0]));
        Keep(s.Set<PipelineParam::NoiseParam2>(params.noise[1]));
        Keep(s.Set<PipelineParam::NoiseParam3>(params.noise[2]));
        Keep(s.Set<PipelineParam::MosaicFlatThreshold>(p.flatThreshold));
        Keep(s.Set<PipelineParam::SharpenAmount>(p.sharpenAmount));
        Keep(s.Set<PipelineParam::SharpenPreset>(p.sharpenPreset));
        Keep(s.Set<PipelineParam::SharpenParam2>(p.coring[0]));
        Keep(s.Set<PipelineParam::SharpenParam3>(p.coring[1]));
        Keep(s.Set<PipelineParam::SharpenParam4>(p.coring[2]));
        Keep(s.Set<PipelineParam::SharpenParam5>(p.coring[3]));
        Keep(s.Set<PipelineParam::SharpenParam6>(p.coring[4]));
        Keep(s.Set<PipelineParam::ChromaSettingsBlock>(&chroma));
        Keep(s.Set<PipelineParam::DefectList>(&defects));
        Keep(s.Set<PipelineParam::ColorBlockA>(p.colourA));
        Keep(s.Set<PipelineParam::ColorBlockB>(p.colourB));
        Keep(s.Set<PipelineParam::ColorLimit>(params.toneTable));
        Keep(s.Set<PipelineParam::ColorParamA>(params.outputTable));
        Keep(s.Set<PipelineParam::OutputScale>(p.outputScale));
        Keep(s.Set<PipelineParam::DevelopOption>(p.developOption));
        EXPECT_EQ(TethrixSdk::sdk_status::kOk, setUpStatus) << "the pipeline refused a parameter of the set-up";
    }

    refmodels::V30Params params;
    TethrixSdk::MemoryFileImage image;
    std::vector<TethrixSdk::ColumnDefectEntry> entries;
    TethrixSdk::SdkColumnDefects defects;
    TethrixSdk::ChromaSettings chroma;
    std::unique_ptr<TethrixSdk::SdkPipelineV30> pipeline;
    // The pipeline's first answer to a parameter that was not success.
    TethrixSdk::SdkStatus setUpStatus = TethrixSdk::sdk_status::kOk;

private:
    void Keep(TethrixSdk::SdkStatus status) {
        if (setUpStatus == TethrixSdk::sdk_status::kOk) setUpStatus = status;
    }
};

}  // namespace v30
