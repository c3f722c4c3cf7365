#pragma once
// A stage of a compiled pipeline as the kernels read it: plain numbers and pointers into the
// pipeline's own tables.
#include <lcms2.h>

#include <cstdint>

#include "platform/colour/CompiledPipeline.h"

namespace Platform::cms {

enum class StageKind : int32_t { kCurves, kMatrix, kTable3D, kUnitTable3D, kXyzToLab, kLabToXyz };

enum class CurveKind : int32_t {
    kPass,       // the identity
    kQuantise,   // an identity table: the value saturated to 0..1 on the 16-bit grid
    kTabulated,  // lcms2's 16-bit table, interpolated from the 16-bit code
    kSmooth,     // a formula: a table spaced by the float's exponent, lcms2 itself outside it
};

struct CompiledPipeline::Stage {
    StageKind kind = StageKind::kCurves;
    // kCurves
    CurveKind curve[3] = {CurveKind::kPass, CurveKind::kPass, CurveKind::kPass};
    const float* table[3] = {nullptr, nullptr, nullptr};
    float entriesScale[3] = {0, 0, 0};  // (entries - 1) / 65535
    int32_t lastCell[3] = {0, 0, 0};    // entries - 2
    const cmsToneCurve* formula[3] = {nullptr, nullptr, nullptr};
    // kMatrix: out[i] = sum m[3i + j] in[j] + offset[i]
    float matrix[9] = {};
    float offset[3] = {};
    // kTable3D: lcms2's grid of 16-bit values as floats in its own order. kUnitTable3D, a grid
    // of two points a side: its corners, by the bits of the step taken (1 first, 2 second,
    // 4 third input), each corner's three values.
    const float* nodes = nullptr;
    float corners[8][3] = {};
    // kXyzToLab: the cube roots (table[0], as for a smooth curve over [2^-7, 4))
    int32_t domain[3] = {0, 0, 0};
    int32_t stride[3] = {0, 0, 0};  // in floats, for the first, second and third input
};

// The smooth curves' tables cover [2^-24, 2^8): 128 entries per octave.
constexpr uint32_t kSmoothLowBits = 0x33800000u;   // 2^-24
constexpr uint32_t kSmoothHighBits = 0x43800000u;  // 2^8
constexpr int kSmoothShift = 16;
constexpr uint32_t kSmoothEntries = ((kSmoothHighBits - kSmoothLowBits) >> kSmoothShift) + 1;

// The cube root table of the XYZ to Lab stage covers [2^-7, 4), spaced like a smooth curve's.
constexpr uint32_t kCubeRootLowBits = 0x3c000000u;   // 2^-7
constexpr uint32_t kCubeRootHighBits = 0x40800000u;  // 4
constexpr uint32_t kCubeRootEntries = ((kCubeRootHighBits - kCubeRootLowBits) >> kSmoothShift) + 1;
// Shared by every pipeline, padded by one entry; built once.
const float* CubeRootTable();

// lcms2's encodings around its Lab and XYZ stages.
constexpr float kMaxEncodableXyz = 1.0f + 32767.0f / 32768.0f;
constexpr float kD50[3] = {0.9642f, 1.0f, 0.8249f};

// The kernels, one per instruction set (PipelineKernel*.cpp).
void RunPortableKernel(const CompiledPipeline::Stage* stages, size_t count, float* const planes[3], size_t pixels);
void RunAvx2Kernel(const CompiledPipeline::Stage* stages, size_t count, float* const planes[3], size_t pixels);

}  // namespace Platform::cms
