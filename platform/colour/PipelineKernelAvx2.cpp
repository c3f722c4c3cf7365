// The compiled pipeline's kernel for processors with AVX2 (built with -mavx2, without fused
// multiply-add, so that it gives the portable kernel's bits).
#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/colour/PipelineStage.h"

namespace Platform::cms {
namespace avx2 {
namespace {

using I8 = int32_t __attribute__((vector_size(32)));
using F8 = float __attribute__((vector_size(32)));

inline F8 Gather(const float* base, I8 index) { return (F8)_mm256_i32gather_ps(base, (__m256i)index, 4); }

#include "platform/colour/PipelineKernelBody.h"

}  // namespace
}  // namespace avx2

void RunAvx2Kernel(const CompiledPipeline::Stage* stages, size_t count, float* const planes[3], size_t pixels) {
    avx2::RunStages(stages, count, planes, pixels);
}

}  // namespace Platform::cms
