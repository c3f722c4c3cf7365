#pragma once
// A V30 pipeline set up straight from the reference model's parameters, over a raster held in
// memory as the plain raw data of a file (big-endian samples shifted up by 4 bits), with the
// records the image would own (chroma settings, column defects) kept beside it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "raw_image/image/SdkImageBase.h"
#include "raw_image/pipeline/SdkColumnDefects.h"
#include "raw_image/pipeline/SdkPipelineV30.h"
#include "raw_image/stages/ChromaSettings.h"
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
        chroma.WeightScale = p.chromaWeightScale;
        chroma.ChromaTransform = p.chromaTransform;
        chroma.FilterStrength = p.chroma ? 100 : 0;
        chroma.SettingsSource = 1;

        TethrixSdk::SdkPipelineV30& s = *pipeline;
        s.Set<PipelineParam::SourceImage>(&image);
        s.Set<PipelineParam::RasterLeadBytes>(static_cast<uint32_t>(raster.lead.size()));
        s.Set<PipelineParam::RasterDataBytes>(static_cast<uint32_t>(raster.samples.size() * 2));
        s.Set<PipelineParam::RasterWidth>(raster.width);
        s.Set<PipelineParam::RasterHeight>(raster.height);
        s.Set<PipelineParam::StoredSampleBytes>(2);
        s.Set<PipelineParam::MosaicData>(p.mosaic ? 1 : 0);
        s.Set<PipelineParam::OutputType>(p.outputType);
        s.Set<PipelineParam::SubSample>(static_cast<uint16_t>(p.subSample));
        s.Set<PipelineParam::PadBytes>(static_cast<uint8_t>(p.pad));
        s.Set<PipelineParam::OutputWindow>(SdkRect16{static_cast<uint16_t>(p.windowX), static_cast<uint16_t>(p.windowY),
                                                     static_cast<uint16_t>(p.windowWidth),
                                                     static_cast<uint16_t>(p.windowHeight)});
        s.Set<PipelineParam::WhiteBalance>(
            TethrixSdk::BalanceTriple{p.whiteBalance[0], p.whiteBalance[1], p.whiteBalance[2]});
        s.Set<PipelineParam::BalanceLinear>(1);
        s.Set<PipelineParam::BalanceTableMax>(static_cast<uint16_t>(p.balanceMax));
        s.Set<PipelineParam::LinearTable>(params.linear.data());
        s.Set<PipelineParam::CompandTableLength>(static_cast<uint32_t>(params.linear.size()));
        s.Set<PipelineParam::LinearLimit>(p.linearLimit);
        s.Set<PipelineParam::OffsetEnable>(static_cast<int32_t>(params.rowOffsets.size()));
        s.Set<PipelineParam::RowOffsetsWide>(params.rowOffsets.empty() ? nullptr : params.rowOffsets.data());
        s.Set<PipelineParam::ColumnOffsetsWide>(TethrixSdk::CountedTable<int32_t>{
            params.columnOffsets.data(), static_cast<uint32_t>(params.columnOffsets.size())});
        s.Set<PipelineParam::PrecisionScale>(p.precisionScale);
        s.Set<PipelineParam::GainBlockWidth>(p.gainBlockWidth);
        s.Set<PipelineParam::GainBlockHeight>(p.gainBlockHeight);
        s.Set<PipelineParam::GainTableLength>(static_cast<uint32_t>(params.gains.size() / 4));
        s.Set<PipelineParam::GainTable>(params.gains.empty() ? nullptr : params.gains.data());
        s.Set<PipelineParam::NoiseLevel>(static_cast<uint16_t>(params.noise[1].size()));
        s.Set<PipelineParam::NoiseParam1>(params.noise[0].empty() ? nullptr : params.noise[0].data());
        s.Set<PipelineParam::NoiseParam2>(params.noise[1].empty() ? nullptr : params.noise[1].data());
        s.Set<PipelineParam::NoiseParam3>(params.noise[2].empty() ? nullptr : params.noise[2].data());
        s.Set<PipelineParam::MosaicFlatThreshold>(p.flatThreshold);
        s.Set<PipelineParam::SharpenAmount>(p.sharpenAmount);
        s.Set<PipelineParam::SharpenPreset>(p.sharpenPreset);
        s.Set<PipelineParam::SharpenParam2>(p.coring[0]);
        s.Set<PipelineParam::SharpenParam3>(p.coring[1]);
        s.Set<PipelineParam::SharpenParam4>(p.coring[2]);
        s.Set<PipelineParam::SharpenParam5>(p.coring[3]);
        s.Set<PipelineParam::SharpenParam6>(p.coring[4]);
        s.Set<PipelineParam::ChromaSettingsBlock>(&chroma);
        s.Set<PipelineParam::DefectList>(&defects);
        s.Set<PipelineParam::ColorBlockA>(p.colourA);
        s.Set<PipelineParam::ColorBlockB>(p.colourB);
        s.Set<PipelineParam::ColorLimit>(params.toneTable.data());
        s.Set<PipelineParam::SampleLevels>(static_cast<uint32_t>(params.toneTable.size()));
        s.Set<PipelineParam::ColorParamA>(params.outputTable.data());
        s.Set<PipelineParam::ColorParamB>(static_cast<uint32_t>(params.outputTable.size()));
        s.Set<PipelineParam::OutputScale>(p.outputScale);
        s.Set<PipelineParam::DevelopOption>(p.developOption);
    }

    refmodels::V30Params params;
    TethrixSdk::MemoryFileImage image;
    std::vector<TethrixSdk::ColumnDefectEntry> entries;
    TethrixSdk::SdkColumnDefects defects;
    TethrixSdk::ChromaSettings chroma;
    std::unique_ptr<TethrixSdk::SdkPipelineV30> pipeline;
};

}  // namespace v30
