#pragma once
// The stages lcms2 links for a chain, run eight pixels at a time in single precision: the
// curves, matrices, colour tables and Lab/XYZ conversions of its own unoptimised evaluation,
// without its per-pixel calls. Every value stays within a small fraction of an 8-bit code of
// lcms2's evaluation, which a check against lcms2 itself confirms when the pipeline is built;
// a chain with a stage it does not know, or one that strays, is not compiled. The layer runs it
// for 8-bit results only: 16-bit results come from lcms2 itself.
#include <lcms2.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Platform::cms {

class CompiledPipeline {
public:
    // One stage as the kernel runs it; the tables it points into belong to the pipeline.
    struct Stage;

    ~CompiledPipeline();
    CompiledPipeline(const CompiledPipeline&) = delete;
    CompiledPipeline& operator=(const CompiledPipeline&) = delete;

    // The chain as cmsCreateExtendedTransform takes it (three channels in and out), and lcms2's
    // exact transform of it between plain interleaved 16-bit samples, the check's reference.
    // Null when the pipeline cannot be compiled or strays from the reference by more than
    // kLargestDeviation.
    static std::unique_ptr<CompiledPipeline> Build(const std::vector<cmsHPROFILE>& chain,
                                                   const std::vector<cmsUInt32Number>& intents,
                                                   cmsHTRANSFORM reference16);

    // Runs `count` pixels (a multiple of 8) held as three planes of values from 0 to 1 (the
    // 16-bit code / 65535), in place. The AVX2 kernel, where the processor has it, gives the
    // same bits as the portable one; `allowVectorUnit` false (or the testing switch) forces the
    // portable one.
    void Evaluate(float* const planes[3], size_t count, bool allowVectorUnit = true) const;

    // The largest difference, in 16-bit steps, from lcms2's exact evaluation that the check
    // accepts: half an 8-bit code (257 steps), so that 8-bit results stay within one code. Where
    // lcms2 quantises a value to 16 bits before a steep curve (an inverse gamma near black), a
    // float that lands one step away moves the result by up to about a hundred steps.
    static constexpr int kLargestDeviation = 128;
    // What the check measured.
    int MeasuredDeviation() const { return measuredDeviation_; }
    bool VectorUnitAvailable() const { return avx2_; }

private:
    CompiledPipeline() = default;
    bool Compile(cmsPipeline* pipeline);
    int Deviation(cmsHTRANSFORM reference16) const;

    cmsPipeline* pipeline_ = nullptr;  // the captured stages: the curves the kernel falls back on
    std::vector<Stage> stages_;
    std::vector<std::vector<float>> tables_;
    int measuredDeviation_ = 0;
    bool avx2_ = false;
};

// The switches of platform/colour/StandIns.h.
bool CompiledPipelinesEnabled();
bool VectorUnitAllowed();

// 16-bit code of a value from 0 to 1, as lcms2 quantises (half up, saturated).
inline uint16_t QuantiseTo16(float v) {
    const float d = v * 65535.0f + 0.5f;
    if (!(d > 0.0f)) return 0;
    if (d >= 65535.0f) return 0xFFFF;
    return static_cast<uint16_t>(d);
}

// lcms2's narrowing of a 16-bit code to 8 bits.
inline uint8_t NarrowTo8(uint16_t v) { return static_cast<uint8_t>((uint32_t(v) * 65281u + 8388608u) >> 24); }

}  // namespace Platform::cms
