// Profile bytes from anywhere: the checks, the header readers, lcms2's view, tags, transforms
// in both directions and a few pixels through them; then the colour engine's profile object
// made from the same bytes, with its name, version, class and space.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/OrxErrp.h"
#include "imaging/ColorEngine.h"
#include "imaging/ColorProfile.h"
#include "imaging/ColorTransform.h"
#include "platform/colour/Tcms.h"

namespace {

constexpr uint32_t kTags[] = {0x64657363 /* desc */, 0x54303131 /* T011 */, 0x54303331 /* T031 */,
                              0x63707274 /* cprt */, 0x77747074 /* wtpt */};

void ReadTags(Platform::cms::Handle profile) {
    for (uint32_t signature : kTags) {
        uint16_t present = 0;
        Platform::cms::TagExists(profile, signature, &present);
        SpTagRecord tag;
        if (Platform::cms::GetTag(profile, signature, &tag) == 0) {
            if (tag.value.text && tag.type != 0x75693332 && tag.type != 0x75693136 && tag.type != 0x75693038) {
                volatile size_t n = std::strlen(tag.value.text);
                (void)n;
            }
            Platform::cms::FreeTag(&tag);
        }
    }
}

void Evaluate(Platform::cms::Handle transform) {
    int32_t inputs = 0, outputs = 0;
    if (Platform::cms::GetTransformChannels(transform, &inputs, &outputs) != 0 || inputs > 10 || outputs > 10) return;
    uint16_t in[4 * 10], out[4 * 10];
    for (size_t i = 0; i < 40; ++i) in[i] = uint16_t(i * 1663);
    for (int32_t type : {kColorSample8, kColorSample16, kColorSample12In16}) {
        const int32_t bytes = type == kColorSample8 ? 1 : 2;
        ColorPixelLayout src{type, 4, 1, bytes * inputs, bytes * inputs * 4, inputs, {}};
        ColorPixelLayout dst{type, 4, 1, bytes * outputs, bytes * outputs * 4, outputs, {}};
        for (int32_t k = 0; k < inputs; ++k) src.channel[k] = reinterpret_cast<uint8_t*>(in) + k * bytes;
        for (int32_t k = 0; k < outputs; ++k) dst.channel[k] = reinterpret_cast<uint8_t*>(out) + k * bytes;
        Platform::cms::Evaluate(transform, &src, &dst, nullptr, nullptr);
    }
}

// The engine's view of the bytes; the engine is set up once (without profile folders here,
// its library instance is all a profile from memory needs).
void ThroughColorProfile(const uint8_t* data, size_t size) {
    static PictavelCore::ColorEngine* engine = PictavelCore::ColorEngine::Get(0, 1);
    if (!engine || size > UINT32_MAX) return;
    try {
        OrxRef<PictavelCore::ColorProfile> profile(new PictavelCore::ColorProfile(data, uint32_t(size)));
        volatile size_t length = profile->Name().size() + profile->GetName().size();
        volatile int facts = profile->Version() ^ profile->GetDeviceClass() ^ profile->GetDeviceColorSpace();
        (void)length;
        (void)facts;
        for (int direction = 1; direction <= 2; ++direction) {
            if (OrxRef<PictavelCore::ColorTransform> transform = profile->GetTransform(direction)) {
                int inputs = 0, outputs = 0;
                transform->GetChannels(&inputs, &outputs);
            }
        }
    } catch (const OrxErrp&) {
        // Refused bytes and unreadable tags are reported, never crash.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Platform::cms::Handle instance = [] {
        Platform::cms::Handle h = 0;
        Platform::cms::Initialize(&h, nullptr, nullptr);
        return h;
    }();
    ThroughColorProfile(data, size);
    Platform::cms::DecodedTag decoded;
    Platform::cms::DecodeRawTag(data, size, &decoded);
    SpHeaderBlock block;
    Platform::cms::ReadHeaderBlock(data, size, &block);
    uint32_t length = 0;
    if (Platform::cms::CheckProfileBytes(data, size, &length) != 0) return 0;
    Platform::cms::Handle profile = 0;
    if (Platform::cms::LoadProfileFromBuffer(instance, data, uint32_t(size), &profile) != 0) return 0;
    SpHeaderRecord header;
    Platform::cms::GetProfileHeader(profile, &header);
    ReadTags(profile);
    Platform::cms::Handle steps[2] = {};
    for (int32_t direction = 1; direction <= 2; ++direction) {
        if (Platform::cms::GetTransform(profile, int32_t(size % 5), direction, &steps[direction - 1]) == 0) {
            Evaluate(steps[direction - 1]);
        }
    }
    if (steps[0] && steps[1]) {
        Platform::cms::Handle combined = 0;
        int32_t failIndex = 0;
        if (Platform::cms::CombineTransforms(2, steps, &combined, &failIndex, nullptr, nullptr) == 0) {
            Evaluate(combined);
            Platform::cms::FreeTransform(&combined);
        }
    }
    for (Platform::cms::Handle& step : steps) {
        if (step) Platform::cms::FreeTransform(&step);
    }
    Platform::cms::FreeProfile(&profile);
    return 0;
}
