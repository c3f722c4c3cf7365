// The profiles a render of the image passes through: the light source of the body and
// lighting, the look, the working spaces, the body's tone curve and the output, and the colour
// transform the renderer asks for, kept while the parameters that shape it stay the same.
#include <optional>

#include "camera_images/proimage/ProImage.h"
#include "camera_images/proimage/ProImageShared.h"
#include "foundation/OrxErrp.h"
#include "imaging/ColorEngine.h"
#include "imaging/FixedProfileNames.h"
#include "imaging/IccSignature.h"

namespace PictavelCore {
namespace {

constexpr int32_t kNoProfile = 1401;

// Device classes as the colour layer reports them.
constexpr int32_t kInputClass = int32_t(IccSignature("scnr"));
constexpr int32_t kLinkClass = int32_t(IccSignature("link"));

// Device to connection space, and back.
constexpr int kIntoPcs = 1;
constexpr int kOutOfPcs = 2;

// The daylight source of each body; tungsten, fluorescent and flash follow it in that order.
std::optional<FixedProfile> DaylightSourceOfModel(int32_t code) {
    switch (code) {
        case 1824:
        case 1825:
            return FixedProfile::kD1xDaylightSource;
        case 1888:
        case 1889:
            return FixedProfile::kD2CDaylightSource;
        case 2048:
            return FixedProfile::kProZetaDaylight;
        case 2049:
            return FixedProfile::kProThetanDaylight;
        case 2050:
            return FixedProfile::kProThetacDaylight;
        case 16384:
            return FixedProfile::kOBDaylightSource;
        case 16385:
            return FixedProfile::kOB645DaylightSource;
        default:
            return std::nullopt;
    }
}

// The monochrome TLXD2 renders every lighting through the colour TLXD2's daylight source.

const std::string& Name(FixedProfile profile) { return FixedProfileNames::Name(profile); }

// Only the members that choose the chain's profiles.
bool SameChain(const ImageProcessParam& a, const ImageProcessParam& b) {
    return a.lightingUsed == b.lightingUsed && a.lightingChoice == b.lightingChoice && a.colorMode == b.colorMode &&
           a.lookName == b.lookName && a.outputProfileChoice == b.outputProfileChoice &&
           a.outputProfileName == b.outputProfileName;
}

}  // namespace

std::string ProImage::GetLightingProfileID(int32_t lighting) {
    const auto daylight = DaylightSourceOfModel(modelFamilyCode_);
    if (!daylight) ThrowOrxError("ProImage::GetLightingProfileID", kNoProfile, "ProImage");
    if (modelFamilyCode_ == kModelMonochromeTLXD2) return Name(*daylight);
    if (lighting < 0 || lighting > 3) ThrowOrxError("ProImage::GetLightingProfileID", kNoProfile, "ProImage");
    return Name(static_cast<FixedProfile>(static_cast<int>(*daylight) + lighting));
}

std::string ProImage::GetLookProfileID(const std::string& look) {
    if (look.empty()) ThrowOrxError("ProImage::GetLookProfileID", kNoProfile, "ProImage");
    return look;
}

std::string ProImage::GetOutputProfileID(int32_t output) {
    if (output != 0) ThrowOrxError("ProImage::GetOutputProfileID", kNoProfile, "ProImage");
    return Name(FixedProfile::kSrgb);
}

std::vector<ProfileChainEntry> ProImage::BuildRenderChain(const ImageProcessParam& p, int32_t purpose) {
    const std::string lightingId = GetLightingProfileID(p.lightingChoice);
    const std::string lookId = GetLookProfileID(p.lookName);
    const std::string outName =
        p.outputProfileChoice == 1 ? FixedProfileNames::MonitorProfileName() : p.outputProfileName;
    const std::string& wideGamut = Name(FixedProfile::kProPhotoRgb);
    std::vector<ProfileChainEntry> chain;
    if (purpose == 1 || purpose == 2) {
        if (fileValue_ != 1) {
            chain.push_back({lightingId, kIntoPcs, {}});
            chain.push_back({Name(FixedProfile::kErimmPcs3), kOutOfPcs, {}});
        }
        int32_t lookClass = kInputClass;
        if (const OrxRef<ColorProfile>& own = ownLookProfiles_[0]; own && ownLookName_ == lookId) {
            chain.push_back({lookId, kIntoPcs, own});
            lookClass = own->GetDeviceClass();
        } else {
            chain.push_back({lookId, kIntoPcs, {}});
            ColorEngine* engine = ColorEngine::Get(0, 1);
            if (const OrxRef<ColorProfile> registered = engine ? engine->GetProfile(lookId) : OrxRef<ColorProfile>())
                lookClass = registered->GetDeviceClass();
        }
        // A device link ends in the wide-gamut RGB, which must come back into the connection
        // space before anything else follows, whatever the output is.
        if (lookClass == kLinkClass || (lookClass != kInputClass && outName != wideGamut))
            chain.push_back({wideGamut, kIntoPcs, {}});
    }
    if (purpose == 2) {
        chain.push_back({Name(FixedProfile::kLab8), kOutOfPcs, {}});
        return chain;
    }
    if (purpose == 3) chain.push_back({Name(FixedProfile::kLab8), kIntoPcs, {}});
    if (purpose == 1 || purpose == 3) {
        if (!toneCurveProfileName_.empty()) chain.push_back({toneCurveProfileName_, kIntoPcs, {}});
        if (p.colorMode != 3) chain.push_back({outName, kOutOfPcs, {}});
    }
    return chain;
}

OrxRef<ColorTransform> ProImage::GetRenderTransform(const ImageProcessParam& p, int32_t tag, int32_t purpose) {
    if (p.colorMode == 1) {
        cachedTransform_.Release();
        return OrxRef<ColorTransform>();
    }
    if (cachedTransform_ && SameChain(p, cachedParam_) && tag == cachedTag_ && purpose == cachedPurpose_)
        return cachedTransform_;
    const std::vector<ProfileChainEntry> chain = BuildRenderChain(p, purpose);
    ColorEngine* engine = ColorEngine::Get(0, 1);
    if (!engine) ThrowOrxError("ProImage::GetRenderTransform", kProImageNoMemory, "ProImage");
    OrxRef<ColorTransform> transform = engine->GetTransform(chain, tag);
    cachedTransform_ = transform;
    cachedParam_ = p;
    cachedTag_ = tag;
    cachedPurpose_ = purpose;
    return transform;
}

}  // namespace PictavelCore
