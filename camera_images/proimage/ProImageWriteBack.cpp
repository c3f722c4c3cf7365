// Writing metadata and processing settings back through the plug-in, the attributes of a
// render, and ICC profiles in attributes.
#include <string>
#include <vector>

#include "camera_images/proimage/ProImage.h"
#include "camera_images/proimage/RoundToDecimals.h"
#include "foundation/OrxErrp.h"
#include "imaging/ColorEngine.h"
#include "imaging/FixedProfileNames.h"

namespace PictavelCore {
namespace {

constexpr const char* kWriteAllOrigin = "ProImage::WriteAllMetaDataToFile";
constexpr const char* kWriteParamsOrigin = "ProImage::WriteProcessParamsToFile";
constexpr const char* kLinearOrigin = "ProImage::SetParmsInImageForLinearRendering";
constexpr int32_t kReadOnly = 1715;
constexpr int32_t kWriteFailed = 1716;
constexpr int32_t kProfileMissing = 1712;
constexpr int32_t kRenderRefused = 1401;
constexpr int32_t kLookProfileId = 1903;

std::array<float, 3> RoundedLevels(const ImageProcessParam::Levels& levels) {
    return {RoundToDecimals(levels[0], 1), RoundToDecimals(levels[1], 1), RoundToDecimals(levels[2], 1)};
}

Image::Triple16 TemperatureTriple(const ImageProcessParam& p) {
    return {static_cast<int16_t>(p.balanceMode), static_cast<int16_t>(p.GetWhitePoint()),
            static_cast<int16_t>(p.lightingChoice)};
}

// {top, left, bottom, right} with exclusive ends, from an inclusive rectangle. No crop (the
// empty rectangle) is the all-zero record, which the file reads as the full image; it would
// otherwise become a crop of one pixel.
QLNXRect CropRecord(const PTRect& crop) {
    if (crop.IsEmpty()) return QLNXRect{0, 0, 0, 0};
    return QLNXRect{crop.top, crop.left, crop.bottom + 1, crop.right + 1};
}

// Writes for one operation: every refusal is that operation's error (400 too, unless allowed).
class Writer {
public:
    Writer(const PlugInAttributes& attributes, const char* origin, int32_t code)
        : attributes_(attributes), origin_(origin), code_(code) {}
    QLNXStatus Write(int32_t id, int32_t type, int32_t count, const void* value,
                     bool unsupportedAccepted = false) const {
        const QLNXStatus status = attributes_.Write(id, type, count, value);
        if (status != QLNX_OK && !(unsupportedAccepted && status == QLNX_ATTRIBUTE_NOT_SUPPORTED))
            ThrowOrxError(origin_, code_, "ProImage");
        return status;
    }
    void Int(int32_t id, int32_t type, int32_t value) const { Write(id, type, 1, &value); }
    // Written for the plug-in's sake; its answer changes nothing.
    void Unchecked(int32_t id, int32_t type, int32_t count, const void* value) const {
        attributes_.Write(id, type, count, value);
    }

private:
    const PlugInAttributes& attributes_;
    const char* origin_;
    int32_t code_;
};

}  // namespace

void ProImage::WriteAllMetaDataToFile() {
    if (IsOpen() && !openedForWriting_) Close();
    writeAccessWanted_ = true;
    if (const int32_t code = EnsureOpen()) ThrowOrxError(kWriteAllOrigin, code, "ProImage");
    if (IsReadOnly()) ThrowOrxError(kWriteAllOrigin, kReadOnly, "ProImage");
    const PlugInAttributes a = Attributes();
    const Writer writer(a, kWriteAllOrigin, kWriteFailed);
    writer.Int(1921, QLNX_IMAGE_FLAG, markFlag_ ? 1 : 0);
    if (iptcChanged_) {
        const uint8_t* block = nullptr;
        uint16_t length = 0;
        if (iptcRecord_.GetBlock(block, length))
            writer.Write(1900, QLNX_IMAGE_BYTES, length, block);
        else
            writer.Write(1900, QLNX_IMAGE_BYTES, 0, nullptr);
    }
    WriteCommentIfChanged();
    WriteProcessParamsToFile();
    if (!plugin_->QLNXSavePersistentAttributes || plugin_->QLNXSavePersistentAttributes(imageRef_) != QLNX_OK)
        ThrowOrxError(kWriteAllOrigin, kWriteFailed, "ProImage");
    // Only a committed edit is done with: after a failed commit the next write-back sends it again.
    iptcChanged_ = false;
    Close();
    if (modified_) {
        modified_ = false;
        NotifyImageChange(kMetaDataWritten);
    }
}

void ProImage::WriteCommentIfChanged() {
    const PlugInAttributes a = Attributes();
    const auto info = a.GetInfo(1905);
    const auto stored = info ? a.ReadText(1905) : std::nullopt;
    if (!stored) {
        if (!comment_.empty()) ThrowOrxError(kWriteAllOrigin, kWriteFailed, "ProImage");
        return;
    }
    if (*stored == comment_) return;
    const int32_t count = comment_.empty() ? 0 : static_cast<int32_t>(comment_.size() + 1);
    Writer(a, kWriteAllOrigin, kWriteFailed).Write(1905, QLNX_IMAGE_BYTES, count, comment_.c_str());
}

void ProImage::WriteProcessParamsToFile() {
    if (IsReadOnly()) ThrowOrxError(kWriteParamsOrigin, kReadOnly, "ProImage");
    const PlugInAttributes a = Attributes();
    const Writer writer(a, kWriteParamsOrigin, kWriteFailed);
    const ImageProcessParam& p = param_;
    if (settingAttributePresent_) {
        writer.Int(1820, QLNX_IMAGE_INT32, p.percentA);
        if (settingValues56Offered_) writer.Int(1847, QLNX_IMAGE_INT32, QuantizePercentB(p));
        if (settingValue7Offered_) writer.Int(1968, QLNX_IMAGE_INT32, p.percentC);
        writer.Int(1822, QLNX_IMAGE_INT32, SettingToAttribute(p.settingValue));
    }
    const float realSetting = p.GetFloatSetting();
    writer.Write(1800, QLNX_IMAGE_FLOAT, 1, &realSetting);
    param_.realSetting = realSetting;
    const bool balanceTypeAvailable = IsBalanceTypeAvailable(p.balanceMode);
    bool temperatureWritten = false;
    if (temperatureBody_ && balanceTypeAvailable) {
        const Triple16 temperature = TemperatureTriple(p);
        temperatureWritten = writer.Write(321, QLNX_IMAGE_INT16X3, 3, temperature.data(), true) == QLNX_OK;
        uint16_t low = 0, value = 0, high = 0;
        GetWhitePointRange(6, low, value, high);
        if (value != 0) {
            const Triple16 range{static_cast<int16_t>(low), static_cast<int16_t>(value), static_cast<int16_t>(high)};
            writer.Write(328, QLNX_IMAGE_INT16X3, 3, range.data());
        }
    }
    writer.Int(1922, QLNX_IMAGE_ROTATION, static_cast<int32_t>(p.rotation));
    if (!temperatureWritten) {
        const Triple16 balance = GetBalanceTriple(p);
        if (a.Write(300, QLNX_IMAGE_INT16X3, 3, balance.data()) != QLNX_OK && IsColor())
            ThrowOrxError(kWriteParamsOrigin, kWriteFailed, "ProImage");
    }
    if (hasLastValue_) writer.Int(1970, QLNX_IMAGE_INT32, param_.lastValue);
    if (lightSourceAttributePresent_) writer.Int(1841, QLNX_IMAGE_INT32, LightingFromAttribute(p.lightingChoice));
    if (IsColor()) {
        const ImageProcessParam::Triple lighting = p.LightingTripleAt(p.lightingChoice);
        writer.Write(331, QLNX_IMAGE_LIGHTING, 3, lighting.data());
    }
    if (levelsOffered_) {
        writer.Int(1960, QLNX_IMAGE_FLAG, p.levelsOn ? 1 : 0);
        if (p.levelsOn) {
            const auto levels = RoundedLevels(p.levels);
            writer.Write(1957, QLNX_IMAGE_FLOATX3, 3, levels.data());
        }
    }
    fileCrop_ = p.GetCropRect();
    const QLNXRect crop = CropRecord(fileCrop_);
    writer.Write(1923, QLNX_IMAGE_RECT, 1, &crop);
    const int32_t balanceMode = p.balanceMode >= 0 && p.balanceMode <= 6 ? p.balanceMode : -1;
    writer.Unchecked(1857, QLNX_IMAGE_INT32, 1, &balanceMode);
    WriteLookProfile();
    const int32_t sharpening[3] = {p.sharpenA, p.sharpenB, p.sharpenC};
    writer.Unchecked(1860, QLNX_IMAGE_INT32X3, 3, sharpening);
}

// The look of the own parameters: the image's own look profile when the engine knows it under
// the look's name, else the engine's profile of that name. Parameters without a look (the empty
// look name is a valid choice) store no profile; they must not fail the write-back.
void ProImage::WriteLookProfile() {
    if (param_.lookName.empty()) return;
    const std::string id = GetLookProfileID(param_.lookName);
    ColorEngine* engine = ColorEngine::Get(0, 1);
    if (!engine) return;
    OrxRef<ColorProfile> profile;
    if (const OrxRef<ColorProfile>& own = ownLookProfiles_[1]; own) {
        const OrxRef<ColorProfile> found = engine->FindProfile(own->Name());
        if (found && found->Name() == id) profile = own;
    }
    if (!profile) profile = engine->GetProfile(id);
    if (profile) StoreProfileInAttribute(profile, kLookProfileId);
}

void ProImage::StoreProfileInAttribute(const OrxRef<ColorProfile>& profile, int32_t id) {
    const uint32_t size = profile->Size();
    std::vector<uint8_t> bytes(size);
    profile->CopyToBuffer(size, bytes.data());
    if (Attributes().Write(id, QLNX_IMAGE_BYTES, static_cast<int32_t>(size), bytes.data()) != QLNX_OK)
        ThrowOrxError("ProImage::StoreProfileInAttribute", kWriteFailed, "ProImage");
}

OrxRef<ColorSpaceDesc> ProImage::GetProfileFromAttribute(int32_t id) {
    const PlugInAttributes a = Attributes();
    const auto info = a.GetInfo(id);
    if (!info || info->count <= 0) return OrxRef<ColorSpaceDesc>();
    const auto bytes = a.ReadBytes(id, info->count);
    if (!bytes || bytes->size() != static_cast<size_t>(info->count))
        ThrowOrxError("ProImage::GetProfileFromAttribute", kProfileMissing, "ProImage");
    OrxRef<ColorProfile> profile(new ColorProfile(bytes->data(), static_cast<uint32_t>(bytes->size())));
    if (IsColor()) return OrxRef<ColorSpaceDesc>(profile.Get());
    const std::string name = profile->Name();
    const std::string& product = FixedProfileNames::Name(FixedProfile::kProductGrayscale);
    const std::string& portrait = FixedProfileNames::Name(FixedProfile::kPortraitGrayscale);
    if (name == product || name == portrait) return OrxRef<ColorSpaceDesc>(profile.Get());
    ColorEngine* engine = ColorEngine::Get(0, 1);
    if (!engine) return OrxRef<ColorSpaceDesc>();
    const bool isPortrait = !name.empty() && name.find("ortrait") != std::string::npos;
    return OrxRef<ColorSpaceDesc>(engine->GetProfile(isPortrait ? portrait : product).Get());
}

int32_t ProImage::SetParmsInImageForLinearRendering(const ImageProcessParam& p) {
    const PlugInAttributes a = Attributes();
    const Writer writer(a, kLinearOrigin, kRenderRefused);
    const int32_t fullRange = p.colorMode != 1 ? 1 : 0;
    const int32_t zero = 0;
    writer.Unchecked(1950, QLNX_IMAGE_FLAG, 1, &fullRange);
    writer.Unchecked(1868, QLNX_IMAGE_FLAG, 1, &zero);
    writer.Unchecked(1953, QLNX_IMAGE_INT32, 1, &zero);
    if (settingAttributePresent_) {
        const bool set = p.settingValue != 0;
        writer.Int(1822, QLNX_IMAGE_INT32, SettingToAttribute(p.settingValue));
        writer.Int(1820, QLNX_IMAGE_INT32, set ? p.percentA : 0);
        if (settingValues56Offered_) writer.Int(1847, QLNX_IMAGE_INT32, set ? QuantizePercentB(p) : 0);
        if (settingValue7Offered_) writer.Int(1968, QLNX_IMAGE_INT32, set ? p.percentC : 0);
    }
    const bool temperature = temperatureBody_ && IsBalanceTypeAvailable(p.balanceMode);
    if (IsColor() && !temperature) {
        const Triple16 balance = GetBalanceTriple(p);
        writer.Write(300, QLNX_IMAGE_INT16X3, 3, balance.data());
    }
    if (IsColor()) {
        const ImageProcessParam::Triple lighting = p.LightingTripleAt(p.lightingChoice);
        writer.Write(331, QLNX_IMAGE_LIGHTING, 3, lighting.data());
    }
    if (levelsOffered_) {
        const auto levels = RoundedLevels(p.levels);
        writer.Write(1957, QLNX_IMAGE_FLOATX3, 3, levels.data());
        writer.Int(1960, QLNX_IMAGE_FLAG, p.levelsOn ? 1 : 0);
    }
    writer.Write(1800, QLNX_IMAGE_FLOAT, 1, &p.realSetting);
    if (temperature) {
        const Triple16 triple = TemperatureTriple(p);
        writer.Write(321, QLNX_IMAGE_INT16X3, 3, triple.data(), true);
    }
    if (lightSourceAttributePresent_) writer.Int(1841, QLNX_IMAGE_INT32, LightingFromAttribute(p.lightingChoice));
    if (hasLastValue_) writer.Int(1970, QLNX_IMAGE_INT32, param_.lastValue);
    return 0;
}

}  // namespace PictavelCore
