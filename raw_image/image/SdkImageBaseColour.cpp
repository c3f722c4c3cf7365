// The colour space of the image's output: from the output type, or, under colour management,
// from the profile of the mode's output slot.
#include <cstring>

#include "platform/ByteOrder.h"
#include "raw_image/common/OutputType.h"
#include "raw_image/image/SdkImageBase.h"
#include "sdk_base/colour/SdkColorManager.h"

namespace TethrixSdk {

namespace {

constexpr uint32_t kBcfa = 0x42434641;
constexpr uint32_t kGray = 0x47524159;
constexpr uint32_t kSrgb = 0x73524742;
constexpr uint32_t kCrgb = 0x63524742;

uint32_t SpaceOfType(int32_t type, bool colour)
{
    if (type == output_type::kMosaic) return colour ? kBcfa : kGray;
    if (output_type::IsGray(type) || output_type::IsCameraGray(type)) return kGray;
    if (output_type::IsRgb(type)) return kSrgb;
    if (output_type::IsCameraRgb(type)) return kCrgb;
    return 0;
}

// The code's bytes from the most significant down: "sRGB" reads s, R, G, B.
void PutCode(char* tag, uint32_t code) { Platform::StoreBig32(reinterpret_cast<uint8_t*>(tag), code); }

// Output slot of colour modes 2, 3 and 4.
int32_t OutputSlotOfMode(int32_t mode) { return mode == 2 ? 4 : mode == 3 ? 5 : 3; }

}  // namespace

SdkStatus SdkImageBase::UpdateColorSpace(int32_t type, char* tag, int32_t* channels)
{
    const int32_t mode = colour_.front.mode;
    uint32_t code = 0;
    if (mode == 0 || mode == 1) {
        code = SpaceOfType(type, info_.colorFlag != 0);
    } else if (mode >= 2 && mode <= 4) {
        SdkColorManager* manager = SdkColorManager::Peek();
        if (manager == nullptr) {
            code = SpaceOfType(type, info_.colorFlag != 0);
        } else {
            SdkProfileRecord record{};
            if (const SdkStatus status =
                    manager->GetProfileInfo(colour_.front, OutputSlotOfMode(mode), nullptr, &record, nullptr))
                return status;
            code = record.spaceB;
            colour_.channels = static_cast<int32_t>(record.outputChannels);
            if (channels != nullptr) *channels = colour_.channels;
        }
    } else {
        if (tag != nullptr) std::memset(tag, 0, 4);
        return sdk_status::kOk;
    }
    PutCode(info_.colorSpace, code);
    colour_.targetSpace = code;
    if (tag != nullptr) PutCode(tag, code);
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
