#include "platform/colour/CompiledPipeline.h"

#include <lcms2_plugin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/colour/PipelineStage.h"
#include "platform/colour/StandIns.h"

namespace Platform::cms {
namespace {

// lcms2 hands a pipeline optimisation plug-in the chain's linked stages after removing only
// what changes no value, which is what its unoptimised evaluation runs. The plug-in of this
// context keeps a copy and takes the pipeline as it is (so that lcms2 builds no tables of its
// own); the transform built to get them is thrown away. Captures take turns under a lock
// rather than keeping the copy in thread-local storage, which this library (loaded as a
// module) must not have: the leak checker of the sanitizer builds crashes at exit on a
// module's dynamic thread-local blocks.
std::mutex g_captureLock;
cmsPipeline* g_captured = nullptr;

cmsBool KeepLinkedStages(cmsPipeline** lut, cmsUInt32Number, cmsUInt32Number*, cmsUInt32Number*, cmsUInt32Number*) {
    if (!g_captured) g_captured = cmsPipelineDup(*lut);
    return TRUE;
}

cmsContext CaptureContext() {
    static cmsPluginOptimization plugin = {{cmsPluginMagicNumber, 2000, cmsPluginOptimizationSig, nullptr},
                                           KeepLinkedStages};
    static const cmsContext context = cmsCreateContext(&plugin, nullptr);
    return context;
}

// The stages of the chain, or null. Built from 8-bit formats: lcms2 skips optimisation (and
// the plug-in) for 16-bit linear input.
cmsPipeline* LinkedStages(const std::vector<cmsHPROFILE>& chain, const std::vector<cmsUInt32Number>& intents) {
    cmsContext context = CaptureContext();
    if (!context) return nullptr;
    // Three 8-bit channels of any space each way: the formats only pick the formatters.
    const cmsUInt32Number anyThree8 = CHANNELS_SH(3) | BYTES_SH(1);
    std::vector<cmsBool> bpc(chain.size(), FALSE);
    std::vector<cmsFloat64Number> adaptation(chain.size(), 1.0);
    std::lock_guard<std::mutex> lock(g_captureLock);
    g_captured = nullptr;
    cmsHTRANSFORM xf = cmsCreateExtendedTransform(context, static_cast<cmsUInt32Number>(chain.size()),
                                                  const_cast<cmsHPROFILE*>(chain.data()), bpc.data(),
                                                  const_cast<cmsUInt32Number*>(intents.data()), adaptation.data(),
                                                  nullptr, 0, anyThree8, anyThree8, cmsFLAGS_NOCACHE);
    if (xf) cmsDeleteTransform(xf);
    cmsPipeline* stages = g_captured;
    g_captured = nullptr;
    return stages;
}

// lcms2 evaluates a curve without a formula through its 16-bit table from the quantised value.
bool RunsAsTable(const cmsToneCurve* curve) {
    if (cmsGetToneCurveParametricType(curve) != 0) return false;
    for (float x : {-0.3f, 0.37f / 65535.0f, 100.61f / 65535.0f, 0.2071f, 0.5f, 0.81234f, 1.0f, 1.7f}) {
        const double d = double(x) * 65535.0 + 0.5;
        const auto q = static_cast<cmsUInt16Number>(d <= 0.0 ? 0.0 : d >= 65535.0 ? 65535.0 : std::floor(d));
        const auto table = static_cast<cmsFloat32Number>(cmsEvalToneCurve16(curve, q) / 65535.0);
        if (cmsEvalToneCurveFloat(curve, x) != table) return false;
    }
    return true;
}

// A curve past the first stage takes values in which the kernel's single precision and lcms2's
// 16-bit roundings differ by up to about 1e-4; a curve steeper than this (a pure gamma's inverse
// near black) would carry that past half an 8-bit code.
constexpr double kSteepestInnerCurve = 16.0;

double SteepestStep(const std::vector<float>& values, const std::vector<double>& at) {
    double steepest = 0.0;
    for (size_t i = 1; i < values.size(); ++i) {
        steepest = std::max(steepest, std::abs(double(values[i]) - double(values[i - 1])) / (at[i] - at[i - 1]));
    }
    return steepest;
}

bool IsParametricIdentity(const cmsToneCurve* curve) {
    for (float x : {-2.0f, -0.5f, 0.0f, 1e-6f, 0.03f, 0.3f, 0.7f, 1.0f, 1.5f, 3.0f}) {
        if (cmsEvalToneCurveFloat(curve, x) != x) return false;
    }
    return true;
}

// The check's inputs: a lattice dense near black, each channel's low ramp, and fixed random
// pixels.
std::vector<uint16_t> CheckSamples() {
    std::vector<uint16_t> samples;
    constexpr int kSide = 17;
    for (int r = 0; r < kSide; ++r)
        for (int g = 0; g < kSide; ++g)
            for (int b = 0; b < kSide; ++b)
                for (int v : {r, g, b})
                    samples.push_back(uint16_t(std::lround(65535.0 * v * v / ((kSide - 1.0) * (kSide - 1.0)))));
    for (int v = 0; v < 4096; v += 37) {
        for (uint16_t s : {uint16_t(v), uint16_t(0), uint16_t(0), uint16_t(0), uint16_t(v), uint16_t(0), uint16_t(0),
                           uint16_t(0), uint16_t(v), uint16_t(v), uint16_t(v), uint16_t(v)})
            samples.push_back(s);
    }
    uint32_t state = 0x2545F491u;
    for (int i = 0; i < 3 * 8192; ++i) {
        state = state * 1664525u + 1013904223u;
        const uint32_t v = state >> 16;
        samples.push_back(uint16_t(i % 2 ? v : v * v >> 16));
    }
    return samples;
}

}  // namespace

bool CompiledPipelinesEnabled() { return stand_ins::compiledPipelines.load(std::memory_order_relaxed); }
bool VectorUnitAllowed() { return stand_ins::vectorUnitAllowed.load(std::memory_order_relaxed); }

const float* CubeRootTable() {
    static const std::vector<float> table = [] {
        std::vector<float> roots(kCubeRootEntries + 1);
        for (uint32_t i = 0; i < kCubeRootEntries; ++i) {
            const uint32_t bits = kCubeRootLowBits + (i << kSmoothShift);
            float x;
            std::memcpy(&x, &bits, sizeof x);
            roots[i] = float(std::cbrt(double(x)));
        }
        roots[kCubeRootEntries] = roots[kCubeRootEntries - 1];
        return roots;
    }();
    return table.data();
}

CompiledPipeline::~CompiledPipeline() {
    if (pipeline_) cmsPipelineFree(pipeline_);
}

std::unique_ptr<CompiledPipeline> CompiledPipeline::Build(const std::vector<cmsHPROFILE>& chain,
                                                          const std::vector<cmsUInt32Number>& intents,
                                                          cmsHTRANSFORM reference16) {
    if (!reference16) return nullptr;
    std::unique_ptr<CompiledPipeline> compiled(new CompiledPipeline());
    compiled->pipeline_ = LinkedStages(chain, intents);
    if (!compiled->pipeline_ || !compiled->Compile(compiled->pipeline_)) return nullptr;
    compiled->avx2_ = __builtin_cpu_supports("avx2");
    compiled->measuredDeviation_ = compiled->Deviation(reference16);
    if (compiled->measuredDeviation_ > kLargestDeviation) return nullptr;
    return compiled;
}

bool CompiledPipeline::Compile(cmsPipeline* pipeline) {
    if (cmsPipelineInputChannels(pipeline) != 3 || cmsPipelineOutputChannels(pipeline) != 3) return false;
    for (cmsStage* mpe = cmsPipelineGetPtrToFirstStage(pipeline); mpe; mpe = cmsStageNext(mpe)) {
        const bool firstStage = mpe == cmsPipelineGetPtrToFirstStage(pipeline);
        if (cmsStageInputChannels(mpe) != 3 || cmsStageOutputChannels(mpe) != 3) return false;
        Stage stage;
        switch (cmsStageType(mpe)) {
            case cmsSigCurveSetElemType: {
                const auto* data = static_cast<const _cmsStageToneCurvesData*>(cmsStageData(mpe));
                if (!data || data->nCurves != 3) return false;
                stage.kind = StageKind::kCurves;
                for (int k = 0; k < 3; ++k) {
                    const cmsToneCurve* curve = data->TheCurves[k];
                    const cmsInt32Number entries = cmsGetToneCurveEstimatedTableEntries(curve);
                    const cmsUInt16Number* values = cmsGetToneCurveEstimatedTable(curve);
                    if (RunsAsTable(curve)) {
                        // No formula: lcms2 runs its 16-bit table.
                        if (entries < 2 || !values) return false;
                        if (entries == 2 && values[0] == 0 && values[1] == 0xFFFF) {
                            stage.curve[k] = CurveKind::kQuantise;
                            continue;
                        }
                        std::vector<float> table(static_cast<size_t>(entries));
                        std::vector<double> at(static_cast<size_t>(entries));
                        for (cmsInt32Number i = 0; i < entries; ++i) {
                            table[size_t(i)] = float(values[i]) / 65535.0f;
                            at[size_t(i)] = double(i) / double(entries - 1);
                        }
                        if (!firstStage && SteepestStep(table, at) > kSteepestInnerCurve) return false;
                        table.push_back(table.back());
                        tables_.push_back(std::move(table));
                        stage.curve[k] = CurveKind::kTabulated;
                        stage.table[k] = tables_.back().data();
                        stage.entriesScale[k] = float(entries - 1) / 65535.0f;
                        stage.lastCell[k] = entries - 2;
                    } else if (IsParametricIdentity(curve)) {
                        stage.curve[k] = CurveKind::kPass;
                    } else {
                        std::vector<float> table(kSmoothEntries);
                        std::vector<double> at(kSmoothEntries);
                        for (uint32_t i = 0; i < kSmoothEntries; ++i) {
                            const uint32_t bits = kSmoothLowBits + (i << kSmoothShift);
                            float x;
                            std::memcpy(&x, &bits, sizeof x);
                            table[i] = cmsEvalToneCurveFloat(curve, x);
                            at[i] = x;
                            if (!std::isfinite(table[i])) return false;
                        }
                        if (!firstStage && SteepestStep(table, at) > kSteepestInnerCurve) return false;
                        table.push_back(table.back());
                        tables_.push_back(std::move(table));
                        stage.curve[k] = CurveKind::kSmooth;
                        stage.table[k] = tables_.back().data();
                        stage.formula[k] = curve;
                    }
                }
                break;
            }
            case cmsSigLabV2toV4:
            case cmsSigLabV4toV2:
            case cmsSigMatrixElemType: {
                const auto* data = static_cast<const _cmsStageMatrixData*>(cmsStageData(mpe));
                if (!data) return false;
                stage.kind = StageKind::kMatrix;
                for (int i = 0; i < 9; ++i) stage.matrix[i] = float(data->Double[i]);
                for (int i = 0; i < 3; ++i) stage.offset[i] = data->Offset ? float(data->Offset[i]) : 0.0f;
                break;
            }
            case cmsSigCLutElemType: {
                const auto* data = static_cast<const _cmsStageCLutData*>(cmsStageData(mpe));
                if (!data || data->HasFloatValues || !data->Tab.T || !data->Params) return false;
                const cmsInterpParams* p = data->Params;
                if (p->nInputs != 3 || p->nOutputs != 3) return false;
                stage.kind = StageKind::kTable3D;
                for (int k = 0; k < 3; ++k) {
                    if (p->Domain[k] < 1) return false;
                    stage.domain[k] = int32_t(p->Domain[k]);
                    stage.stride[k] = int32_t(p->opta[2 - k]);
                }
                std::vector<float> nodes(data->nEntries);
                for (cmsUInt32Number i = 0; i < data->nEntries; ++i) nodes[i] = float(data->Tab.T[i]) / 65535.0f;
                if (stage.domain[0] == 1 && stage.domain[1] == 1 && stage.domain[2] == 1) {
                    stage.kind = StageKind::kUnitTable3D;
                    for (int corner = 0; corner < 8; ++corner) {
                        const int32_t at = (corner & 1) * stage.stride[0] + ((corner >> 1) & 1) * stage.stride[1] +
                                           ((corner >> 2) & 1) * stage.stride[2];
                        for (int k = 0; k < 3; ++k) stage.corners[corner][k] = nodes[size_t(at + k)];
                    }
                    break;
                }
                tables_.push_back(std::move(nodes));
                stage.nodes = tables_.back().data();
                break;
            }
            case cmsSigXYZ2LabElemType:
                stage.kind = StageKind::kXyzToLab;
                stage.table[0] = CubeRootTable();
                break;
            case cmsSigLab2XYZElemType:
                stage.kind = StageKind::kLabToXyz;
                break;
            default:
                return false;
        }
        stages_.push_back(stage);
    }
    return true;
}

void CompiledPipeline::Evaluate(float* const planes[3], size_t count, bool allowVectorUnit) const {
    if (avx2_ && allowVectorUnit && VectorUnitAllowed()) {
        RunAvx2Kernel(stages_.data(), stages_.size(), planes, count);
    } else {
        RunPortableKernel(stages_.data(), stages_.size(), planes, count);
    }
}

int CompiledPipeline::Deviation(cmsHTRANSFORM reference16) const {
    const std::vector<uint16_t> in = CheckSamples();
    const size_t pixels = in.size() / 3;
    std::vector<uint16_t> want(in.size());
    cmsDoTransform(reference16, in.data(), want.data(), cmsUInt32Number(pixels));
    const size_t padded = (pixels + 7) / 8 * 8;
    std::vector<float> plane[3];
    for (auto& p : plane) p.assign(padded, 0.0f);
    for (size_t i = 0; i < pixels; ++i)
        for (int k = 0; k < 3; ++k) plane[k][i] = float(in[3 * i + size_t(k)]) / 65535.0f;
    float* const planes[3] = {plane[0].data(), plane[1].data(), plane[2].data()};
    Evaluate(planes, padded);
    int largest = 0;
    for (size_t i = 0; i < pixels; ++i)
        for (int k = 0; k < 3; ++k)
            largest = std::max(largest, std::abs(int(QuantiseTo16(plane[k][i])) - int(want[3 * i + size_t(k)])));
    return largest;
}

}  // namespace Platform::cms
