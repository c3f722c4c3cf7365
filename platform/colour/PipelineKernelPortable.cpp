// The compiled pipeline's kernel for any x86-64 processor.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/colour/PipelineStage.h"

namespace Platform::cms {
namespace portable {
namespace {

using I8 = int32_t __attribute__((vector_size(32)));
using F8 = float __attribute__((vector_size(32)));

inline F8 Gather(const float* base, I8 index) {
    F8 out;
    for (int lane = 0; lane < 8; ++lane) out[lane] = base[index[lane]];
    return out;
}

#include "platform/colour/PipelineKernelBody.h"

}  // namespace
}  // namespace portable

void RunPortableKernel(const CompiledPipeline::Stage* stages, size_t count, float* const planes[3], size_t pixels) {
    portable::RunStages(stages, count, planes, pixels);
}

}  // namespace Platform::cms
