#include "imaging/ColorTransform.h"

#include <string>

#include "foundation/OrxErrp.h"
#include "imaging/ColorEngine.h"
#include "platform/DebugOutput.h"
#include "platform/colour/talvocms.h"

namespace PictavelCore {

ColorTransform::ColorTransform(OrxRef<ColorProfile> source, int intent, uint32_t libraryTransform,
                               int combined) noexcept
    : source_(std::move(source)), intent_(intent), handle_(libraryTransform), combined_(combined) {}

ColorTransform::~ColorTransform() {
    if (handle_ != 0 && SpXformFree(&handle_) != 0) {
        Platform::OutputDebugString("1731 ColorTransform::GetChannels: the library refused to free transform " +
                                    std::to_string(handle_));
    }
}

void ColorTransform::GetChannels(int* inputs, int* outputs) {
    int32_t in = 0, out = 0;
    if (SpXformGetChannels(handle_, &in, &out) != 0) ThrowOrxError("ColorTransform::GetChannels", 1731);
    if (inputs) *inputs = in;
    if (outputs) *outputs = out;
}

void ColorTransform::Apply(const ColorPixelLayout& source, const ColorPixelLayout& destination) {
    const OrxRef<ColorTransform> self(this);
    ColorEngine::EvaluateColors(self, source, destination);
}

}  // namespace PictavelCore
