#include "raw_image/pipeline/SdkPipelineV23.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "raw_image/common/OutputType.h"
#include "raw_image/pipeline/ToneSettings.h"
#include "raw_image/pipeline/V23ImageRender.h"
#include "raw_image/stages/SdkColorMatrix.h"
#include "raw_image/stages/SdkLut.h"
#include "raw_image/stages/StageAlloc.h"
#include "raw_image/stages/ToneAnchorCurves.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kToneTop = 3612;  // the last value of the tone scale
constexpr int32_t kWorkEntries = 12288;
constexpr int32_t kContrastAt = 4096;
constexpr int32_t kComposedAt = 8192;
constexpr int32_t kToneSpread = 300;
constexpr int32_t kToneStrength = 1;
constexpr uint16_t kPickReference = 2568;  // the reference grey of files without tone settings

// The opponent matrix (a luminance and two colour differences) and its inverse, over 4096.
constexpr int32_t kOpponent[9] = {1365, 1365, 1365, -1024, 2048, -1024, -2048, 0, 2048};
constexpr int32_t kInverseOpponent[9] = {4096, -2730, -4096, 4096, 5461, 0, 4096, -2730, 4096};

// A matrix of nine numerators over 4096 with the given clip range.
SdkColorMatrix FixedMatrix(const int32_t* numerators, int32_t maximum, int32_t minimum, SdkStatus& status)
{
    int32_t pairs[18];
    for (int i = 0; i < 9; ++i) {
        pairs[2 * i] = numerators[i];
        pairs[2 * i + 1] = 4096;
    }
    return SdkColorMatrix(status, pairs, 3, 3, maximum, minimum);
}

// A rational matrix of the parameters, clipped to 0..4095.
SdkColorMatrix LoadedMatrix(const RationalMatrix& matrix, SdkStatus& status)
{
    RationalMatrix pairs = matrix;
    return SdkColorMatrix(status, pairs.data(), 3, 3, 4095, 0);
}

void MapThree(TableView<uint16_t> table, const double* in, double* out)
{
    for (int k = 0; k < 3; ++k) out[k] = EvaluateTableAt(table, in[k]);
}

}  // namespace

SdkPipelineV23::SdkPipelineV23() = default;

SdkPipelineV23::~SdkPipelineV23() = default;

SdkStatus SdkPipelineV23::CreateStages() { return sdk_status::kOk; }

TableView<uint16_t> SdkPipelineV23::ColourTable(const std::unique_ptr<uint16_t[]>& tables, int32_t colour)
{
    if (!tables || colour < 0 || colour > 2) return {};
    return {tables.get() + static_cast<ptrdiff_t>(colour) * kTableEntries, kTableEntries};
}

SdkStatus SdkPipelineV23::ParameterChanged(PipelineParam) { return sdk_status::kOk; }

SdkStatus SdkPipelineV23::GetOutputFormat(int32_t type, int32_t& bytesPerSample, int32_t& channels)
{
    OutputFormat format;
    const SdkStatus status = FindOutputFormat(type, 2, OutputTypeRange::UpTo14, format);
    bytesPerSample = format.bytesPerSample;
    channels = format.channels;
    return status;
}

ToneSettings* SdkPipelineV23::Tone() const { return Params().ToneSettingsBlock; }

int32_t SdkPipelineV23::BalanceMode() const { return Params().BalanceSettings.preset; }

SdkPipelineV23::Variant SdkPipelineV23::VariantOf() const
{
    return Params().ModelCode == kVariantBModel ? Variant::B : Variant::A;
}

SdkStatus SdkPipelineV23::ChooseDevelopModesB(int32_t type, int32_t, int32_t, int32_t, int32_t noiseLevel,
                                              DevelopModesB& modes)
{
    modes = DevelopModesB{};
    const int32_t noise = noiseLevel != 0 ? 1 : 2;
    if (type == output_type::kMosaic) {
        modes = {2, 1, 1, 2, 2, 2, 1, 2, 2, 1, 2};
        return sdk_status::kOk;
    }
    if (output_type::IsRgb(type)) {
        modes = {0, 0, 1, 0, noise, 3, 1, 2, 1, 2, 1};
        return sdk_status::kOk;
    }
    if (output_type::IsCameraRgb(type)) {
        modes = {0, 0, 1, 0, noise, 2, 1, 0, 1, 2, 1};
        return sdk_status::kOk;
    }
    return sdk_status::kBadOutputType;
}

SdkStatus SdkPipelineV23::RenderImage(SdkImageBuffer* buffer, const SdkRenderProgress* progress)
{
    return VariantOf() == Variant::B ? RenderDevelopB(buffer, progress) : RenderDevelopA(buffer, progress);
}

SdkStatus SdkPipelineV23::RenderDevelopA(SdkImageBuffer* buffer, const SdkRenderProgress* progress)
{
    return RenderDevelop(buffer, progress, Variant::A);
}

SdkStatus SdkPipelineV23::RenderDevelopB(SdkImageBuffer* buffer, const SdkRenderProgress* progress)
{
    return RenderDevelop(buffer, progress, Variant::B);
}

SdkStatus SdkPipelineV23::RenderDevelop(SdkImageBuffer* buffer, const SdkRenderProgress* progress, Variant variant)
{
    if (buffer == nullptr) return sdk_status::kInvalid;
    V23ImageRender render(*this, variant);
    SdkStatus status = render.Begin(*buffer);
    if (status == 0) status = RunStrips(render, *buffer, progress);
    return status;
}

// ---- tables ---------------------------------------------------------------------------------------

SdkStatus SdkPipelineV23::BuildOutputRamp(int32_t mode)
{
    if (mode != 0) return sdk_status::kOk;
    const auto length = static_cast<uint32_t>(std::max<size_t>(Params().MosaicToneTable2.size(), 1));
    if (!ramp_ || rampLength_ != length) {
        if (length > kLargestBuffer / 2) return sdk_status::kProcessingNoMemory;
        ramp_ = StageAllocZeroed<uint16_t>(length);
        if (!ramp_) {
            rampLength_ = 0;
            return sdk_status::kProcessingNoMemory;
        }
        rampLength_ = length;
        SdkLut builder;
        return builder.BuildRamp(std::span<uint16_t>(ramp_.get(), length), 0xFFFF, 1.0f);
    }
    return sdk_status::kOk;
}

SdkStatus SdkPipelineV23::BuildBalanceTables(int32_t, const BalanceTriple& neutral, int32_t,
                                             std::unique_ptr<uint16_t[]>& tables, TableView<uint16_t> source,
                                             int32_t& dirty)
{
    if (dirty == 0 && tables) return sdk_status::kOk;
    const auto fail = [&](SdkStatus status) {
        dirty = 1;
        tables.reset();
        return status;
    };
    if (!tables) {
        tables = StageAllocZeroed<uint16_t>(3 * static_cast<size_t>(kTableEntries));
        if (!tables) return fail(sdk_status::kProcessingNoMemory);
    }
    double gains[3] = {};
    if (const SdkStatus status = ComputeNeutralGains(neutral[0], neutral[1], neutral[2], gains)) return fail(status);
    for (int32_t k = 0; k < 3; ++k) {
        uint16_t* table = tables.get() + static_cast<ptrdiff_t>(k) * kTableEntries;
        if (!source.empty()) {
            // A source shorter than the tables repeats its last entry.
            for (int32_t i = 0; i < kTableEntries; ++i) table[i] = source.Clamped(i);
            if (const SdkStatus status = ScaleSamples(table, kTableEntries, gains[k], kBalanceMaximum))
                return fail(status);
        } else {
            SdkLut builder;
            if (const SdkStatus status = builder.BuildRamp(std::span<uint16_t>(table, kTableEntries), kBalanceMaximum,
                                                           static_cast<float>(gains[k])))
                return fail(status);
        }
    }
    dirty = 0;
    ++balanceBuilds_;
    return sdk_status::kOk;
}

SdkStatus SdkPipelineV23::ComposeToneCurve(TableView<uint16_t> outputTable, int32_t balanceMode)
{
    if (outputTable.empty()) return sdk_status::kInvalid;
    ToneSettings* tone = Tone();
    const PipelineParams& p = Params();
    if (tone == nullptr || p.ToneEncodeTable.empty() || p.ToneDecodeTable.empty()) return sdk_status::kInvalid;
    const int32_t reference = balanceMode == kToneReferenceMode ? tone->referenceOverride : tone->referenceLevel;
    const int32_t wasDirty = tone->curveDirty;
    tone->curveDirty = 0;
    if (!curve_) {
        curve_ = StageAllocZeroed<uint16_t>(kTableEntries);
        if (!curve_) {
            tone->curveDirty = 1;
            return sdk_status::kProcessingNoMemory;
        }
    } else if (wasDirty == 0) {
        return sdk_status::kOk;
    }
    std::vector<int32_t> work;
    try {
        work.assign(kWorkEntries, kToneTop);
    } catch (const std::bad_alloc&) {
        tone->curveDirty = 1;
        return sdk_status::kProcessingNoMemory;
    }
    int32_t* mainCurve = work.data();
    int32_t* contrast = work.data() + kContrastAt;
    int32_t* composed = work.data() + kComposedAt;
    SdkStatus status = BuildToneCurve(tone->blackPoint, reference, tone->whitePoint, tone->referenceLevel, kToneSpread,
                                      kToneStrength, kToneScale, mainCurve);
    if (status == 0)
        status = BuildContrastCurve(tone->referenceLevel, kToneSpread, kToneStrength, kToneScale, contrast);
    if (status != 0) {
        tone->curveDirty = 1;
        return status;
    }
    for (int32_t j = 0; j < kTableEntries; ++j) {
        const int32_t main = std::clamp(mainCurve[std::min(j, kToneTop)], 0, kToneTop);
        composed[j] = std::min(contrast[main], 4095);
    }
    // Every lookup stays inside its own table.
    for (int32_t k = 0; k < kTableEntries; ++k) {
        const uint32_t encoded = std::min<uint32_t>(p.ToneEncodeTable.Clamped(k), 4095);
        contrast[k] = p.ToneDecodeTable.Clamped(composed[encoded]);
    }
    for (int32_t k = 0; k < kTableEntries; ++k)
        curve_[static_cast<size_t>(k)] = std::min<uint16_t>(outputTable.Clamped(std::min(contrast[k], 4095)), 4095);
    ++curveBuilds_;
    return sdk_status::kOk;
}

// ---- balance computations -------------------------------------------------------------------------

SdkStatus SdkPipelineV23::ComputeNeutralGains(uint16_t r, uint16_t g, uint16_t b, double* gains)
{
    const ToneSettings* tone = Tone();
    const PipelineParams& p = Params();
    if (gains == nullptr || tone == nullptr || p.ToneEncodeTable.empty() || p.ToneDecodeTable.empty())
        return sdk_status::kInvalid;
    SdkStatus status = sdk_status::kOk;
    const SdkColorMatrix opponent = FixedMatrix(kOpponent, 32767, -32768, status);
    const SdkColorMatrix inverse = FixedMatrix(kInverseOpponent, 32767, -32768, status);
    if (status != 0) return status;
    const double triple[3] = {static_cast<double>(r), static_cast<double>(g), static_cast<double>(b)};
    double v[3], w[3], u[3], t[3];
    MapThree(p.ToneEncodeTable, triple, v);
    if ((status = opponent.Apply(v, w, 3, 3)) != 0) return status;
    w[0] = 0.0;
    if ((status = inverse.Apply(w, u, 3, 3)) != 0) return status;
    for (double& value : u) value += tone->referenceLevel;
    MapThree(p.ToneDecodeTable, u, t);
    const double reference = p.ToneDecodeTable.Clamped(tone->referenceLevel);
    for (int k = 0; k < 3; ++k) {
        if (reference > 0.0 && t[k] > 0.0)
            gains[k] = reference / t[k];
        else
            status = sdk_status::kCurveFault;
    }
    if (p.ModelCode == kMaxGainModel && BalanceMode() != kToneReferenceMode) {
        // Gains over the neutral values themselves: a zero value has none.
        if (r == 0 || g == 0 || b == 0) return sdk_status::kCurveFault;
        double m = static_cast<double>(r) >= static_cast<double>(g) ? r : g;
        if (static_cast<double>(b) > m) m = b;
        gains[0] = m / r;
        gains[1] = m / g;
        gains[2] = m / b;
    }
    return status;
}

SdkStatus SdkPipelineV23::ComputeToneNeutral(double* out)
{
    const ToneSettings* tone = Tone();
    const PipelineParams& p = Params();
    if (out == nullptr || tone == nullptr || p.ToneDecodeTable.empty()) return sdk_status::kInvalid;
    SdkStatus status = sdk_status::kOk;
    const SdkColorMatrix inverse = FixedMatrix(kInverseOpponent, 4095, 0, status);
    if (status != 0) return status;
    const double v[3] = {static_cast<double>(tone->referenceLevel), -static_cast<double>(tone->chromaOffset1),
                         -static_cast<double>(tone->chromaOffset2)};
    double w[3], t[3];
    if ((status = inverse.Apply(v, w, 3, 3)) != 0) return status;
    MapThree(p.ToneDecodeTable, w, t);
    const SdkColorMatrix balance = LoadedMatrix(p.BalanceMatrixB, status);
    if (status != 0) return status;
    return balance.Apply(t, out, 3, 3);
}

SdkStatus SdkPipelineV23::NeutralFromPick(uint16_t r, uint16_t g, uint16_t b, uint16_t* neutral)
{
    const ToneSettings* tone = Tone();
    const PipelineParams& p = Params();
    if (neutral == nullptr || p.ToneDecodeTable.empty()) return sdk_status::kInvalid;
    const double reference = tone != nullptr ? tone->referenceLevel : kPickReference;
    const double d[3] = {reference - r, reference - g, reference - b};
    double t[3], w[3] = {};
    MapThree(p.ToneDecodeTable, d, t);
    SdkStatus status = sdk_status::kOk;
    const SdkColorMatrix balance = LoadedMatrix(p.BalanceMatrixB, status);
    if (status == 0) status = balance.Apply(t, w, 3, 3);
    for (int k = 0; k < 3; ++k) neutral[k] = static_cast<uint16_t>(static_cast<int32_t>(std::trunc(w[k])));
    return status;
}

SdkStatus SdkPipelineV23::ConvertBalanceRatios(const double* ratios, const RationalMatrix& block, double* out)
{
    const PipelineParams& p = Params();
    if (ratios == nullptr || out == nullptr || p.ToneDecodeTable.empty() || p.ToneEncodeTable.empty())
        return sdk_status::kInvalid;
    double t[3], w[3];
    MapThree(p.ToneDecodeTable, ratios, t);
    SdkStatus status = sdk_status::kOk;
    const SdkColorMatrix matrix = LoadedMatrix(block, status);
    if (status == 0) status = matrix.Apply(t, w, 3, 3);
    if (status != 0) return status;
    MapThree(p.ToneEncodeTable, w, out);
    return sdk_status::kOk;
}

SdkStatus SdkPipelineV23::ComputePresetBalance(int32_t index, const uint32_t sets[6][6], double* out)
{
    const PipelineParams& p = Params();
    const ToneSettings* tone = Tone();
    if (sets == nullptr || out == nullptr || index < 0 || index > 5 || p.ToneDecodeTable.empty())
        return sdk_status::kInvalid;
    const uint32_t* base = sets[0];
    const uint32_t* preset = sets[index];
    for (int k = 0; k < 3; ++k) {
        if (base[2 * k + 1] == 0 || preset[2 * k + 1] == 0) return sdk_status::kZeroDenominator;
    }
    double b[3], q[3];
    for (int k = 0; k < 3; ++k) {
        b[k] = static_cast<double>(base[2 * k]) / base[2 * k + 1];
        q[k] = static_cast<double>(preset[2 * k]) / preset[2 * k + 1];
    }
    if (p.ModelCode == kVariantBModel) {
        double o1[3], o2[3], x[3];
        if (const SdkStatus status = ConvertBalanceRatios(q, p.ColorBlockA, o1)) return status;
        if (const SdkStatus status = ConvertBalanceRatios(b, p.BalanceMatrixA, o2)) return status;
        const double reference = tone != nullptr ? tone->referenceLevel : 0.0;
        for (int k = 0; k < 3; ++k) x[k] = o1[k] - o2[k] + reference;
        MapThree(p.ToneDecodeTable, x, out);
        return sdk_status::kOk;
    }
    const double m = std::min({b[0], b[1], b[2]});
    const double x[3] = {q[0] - (b[0] - m), q[1] - (b[1] - m), q[2] - (b[2] - m)};
    double t[3];
    MapThree(p.ToneDecodeTable, x, t);
    SdkStatus status = sdk_status::kOk;
    const SdkColorMatrix matrix = LoadedMatrix(p.BalanceMatrixA, status);
    if (status != 0) return status;
    return matrix.Apply(t, out, 3, 3);
}

}  // namespace TethrixSdk
