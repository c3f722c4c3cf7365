#include "camera_images/export/ExportWriting.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/BlockOMemory.h"
#include "foundation/OrxErrp.h"
#include "foundation/PixelArray.h"
#include "imaging/ColorEngine.h"
#include "imaging/ColorProfile.h"
#include "imaging/ColorTransform.h"
#include "imaging/FixedProfileNames.h"
#include "imaging/IccSignature.h"
#include "imaging/Image.h"
#include "imaging/ImageProcessParam.h"
#include "imaging/ImageRendering.h"
#include "platform/ByteOrder.h"

namespace PictavelCore {

namespace {

constexpr int kGraySpace = int(IccSignature("GRAY"));
constexpr int kRgbSpace = int(IccSignature("RGB "));
constexpr int kPerceptual = 2;  // the rendering intent the format is taken for

OrxRef<ColorProfile> OutputProfile(const std::string& name) {
    if (name.empty()) return OrxRef<ColorProfile>();
    ColorEngine* engine = ColorEngine::Get(0, 1);
    return engine ? engine->GetProfile(name) : OrxRef<ColorProfile>();
}

}  // namespace

void ExportWriting::RefuseWhatCannotBeWritten(ImageRendering& rendering, const char* origin) {
    const ImageProcessParam& param = rendering.GetProcessParamRef();
    OrxRef<Image>& image = rendering.GetImage();
    const std::vector<int32_t> modes = image ? image->GetColorModes() : std::vector<int32_t>();
    if (param.colorMode == 0 && image && std::find(modes.begin(), modes.end(), 0) == modes.end())
        ThrowOrxErrorWithText(origin, kCannotRender,
                              "the picture is monochrome and has no colour mode 0 (colour through the output "
                              "profile): export it in colour mode 1 (linear) or 2 (gray); nothing was written");
    if (param.colorMode != 0 && param.colorMode != 2) return;
    OrxRef<ColorProfile> profile = OutputProfile(param.outputProfileName);
    if (!profile) return;
    const std::string notOutput = ColorEngine::NotAnOutputProfile(param.outputProfileName, profile->GetDeviceClass());
    if (!notOutput.empty()) ThrowOrxErrorWithText(origin, kNotAnOutputProfile, notOutput + "; nothing was written");
    const int space = profile->GetDeviceColorSpace();
    const std::string named = "the output profile \"" + param.outputProfileName + "\"";
    if (space != kGraySpace && space != kRgbSpace)
        ThrowOrxErrorWithText(origin, kUnsupportedProfile,
                              named +
                                  " is neither a gray nor an RGB profile, so no file can say what its pixels "
                                  "are; nothing was written");
    if (param.colorMode == 0 && space == kGraySpace)
        ThrowOrxErrorWithText(origin, kCannotRender,
                              named +
                                  " is a gray profile, which colour mode 0 (colour) cannot render into: export "
                                  "in colour mode 2 (gray) with it; nothing was written");
}

bool ExportWriting::IsGrayProfile(const std::string& name) {
    OrxRef<ColorProfile> profile = OutputProfile(name);
    return profile && profile->GetDeviceColorSpace() == kGraySpace;
}

void ExportWriting::TakeOutputProfileFormat(const ImageProcessParam& param, PixelArray& output) {
    OrxRef<ColorProfile> profile = OutputProfile(param.outputProfileName);
    if (!profile) return;
    OrxRef<ColorTransform> transform = profile->GetTransform(kPerceptual);
    if (transform) {
        int inputs = 0, outputs = 0;
        transform->GetChannels(&inputs, &outputs);
        if (outputs == 1 || outputs == 3) output.SetSamplesPerPixel(outputs);
    }
    const int space = profile->GetDeviceColorSpace();
    if (space == kGraySpace) output.SetPixelType(PixelArray::kGray);
    if (space == kRgbSpace) output.SetPixelType(PixelArray::kRGB);
}

std::vector<uint8_t> ExportWriting::ProfileBytes(const std::string& name) {
    OrxRef<ColorProfile> profile = OutputProfile(name);
    if (!profile) return {};
    std::vector<uint8_t> bytes(profile->Size());
    if (!bytes.empty()) profile->CopyToBuffer(uint32_t(bytes.size()), bytes.data());
    return bytes;
}

std::vector<uint8_t> ExportWriting::ProfileDescribingPixels(ImageRendering& rendering, bool embed) {
    const ImageProcessParam& param = rendering.GetProcessParamRef();
    if (!embed || param.outputProfileName.empty() || param.outputProfileName == FixedProfileNames::EmptyProfileName())
        return {};
    const bool colour = param.colorMode == 0 && rendering.GetOutputChannels() == 3;
    const bool gray = param.colorMode == 2 && IsGrayProfile(param.outputProfileName);
    if (!colour && !gray) return {};
    return ProfileBytes(param.outputProfileName);
}

void ExportWriting::SwapSamplesToBigEndian(uint8_t* row, uint64_t bytes) {
    for (uint64_t i = 0; i + 1 < bytes; i += 2) Platform::StoreBig16(row + i, Platform::LoadNative16(row + i));
}

void ExportWriting::GrowBlock(BlockOMemory& block, uint64_t size) {
    if (block.GetData() && block.GetSize() >= size) return;
    if (size > std::numeric_limits<uint32_t>::max()) ThrowOrxError("ExportWriting::GrowBlock", 1502);
    block.Free();
    block.Create(uint32_t(size));
}

}  // namespace PictavelCore
