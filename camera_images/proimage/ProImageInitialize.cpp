// How the camera's stored settings become the image's parameter sets: the constant attributes
// of the body with its lists and ranges, the look, the custom, automatic and at-capture sets,
// the own (current) set, and the balance mode.
#include <algorithm>
#include <optional>

#include "camera_images/proimage/ProImage.h"
#include "camera_images/proimage/ProImageShared.h"
#include "camera_images/proimage/RoundToDecimals.h"
#include "foundation/OrxErrp.h"
#include "imaging/ColorEngine.h"
#include "imaging/FixedProfileNames.h"

namespace PictavelCore {
namespace {

constexpr const char* kConstantOrigin = "ProImage::InitializeConstantAttributes";
constexpr const char* kAutoOrigin = "ProImage::InitializeAutoProcessParameters";
constexpr const char* kAtCaptureOrigin = "ProImage::InitializeAtCaptureProcessParameters";
constexpr const char* kCurrentOrigin = "ProImage::InitializeCurrentProcessParameters";
constexpr int32_t kListType = QLNX_IMAGE_INT32X3;

// The reads of one step that may not fail: each failure is 1701 with the step's origin.
class RequiredReads {
public:
    explicit RequiredReads(const char* origin) : origin_(origin) {}
    [[noreturn]] void Fail() const { ThrowOrxError(origin_, kProImageMissing, "ProImage"); }
    template <class T>
    T operator()(const std::optional<T>& value) const {
        if (!value) Fail();
        return *value;
    }
    // A value that may also be absent (400); any other refusal fails.
    std::optional<int32_t> AbsentOr(const PlugInAttributes& a, int32_t id) const {
        QLNXStatus status = QLNX_OK;
        const auto value = a.ReadInt32(id, status);
        if (!value && status != QLNX_ATTRIBUTE_NOT_SUPPORTED) Fail();
        return value;
    }

private:
    const char* origin_;
};

bool IsKnownModel(int32_t code) {
    switch (code) {
        case 16384:
        case 1888:
        case 1824:
        case 1825:
        case 1889:
        case 16385:
        case 2048:
        case 2049:
        case 2050:
            return true;
        default:
            return false;
    }
}

std::optional<FixedProfile> ToneCurveOfModel(int32_t code) {
    switch (code) {
        case 2048:
            return FixedProfile::kProZetaToneCurve;
        case 2049:
            return FixedProfile::kProThetanToneCurve;
        case 2050:
            return FixedProfile::kProThetacToneCurve;
        default:
            return std::nullopt;
    }
}

// {left, top, right - 1, bottom - 1} of a record with exclusive ends.
PTRect FromRecord(const QLNXRect& r) {
    const auto inclusive = [](int32_t exclusive) { return static_cast<int32_t>(int64_t(exclusive) - 1); };
    return PTRect(r.left, r.top, inclusive(r.right), inclusive(r.bottom));
}

std::array<float, 3> AsLevels(const std::vector<float>& values) { return {values[0], values[1], values[2]}; }

// The fourth value of a list that has one; the camera's lists may be shorter.
int32_t FourthOrZero(const std::vector<int32_t>& values) { return values.size() >= 4 ? values[3] : 0; }

ImageProcessParam::Triple WithMiddle(uint16_t value) { return {0, static_cast<int16_t>(value), 0}; }

}  // namespace

std::array<float, 3> ProImage::MatchedLevels(const std::array<float, 3>& levels,
                                             const std::array<float, 3>& references) {
    std::array<float, 3> matched{};
    for (size_t i = 0; i < levels.size(); ++i) {
        const float rounded = RoundToDecimals(levels[i], 1);
        matched[i] = rounded;
        for (float reference : references)
            if (RoundToDecimals(reference, 1) == rounded) matched[i] = reference;
    }
    return matched;
}

void ProImage::ReloadAttributes() {
    // The profile names the image keeps (the body's tone curve, the look) are those the colour
    // engine loaded; the program makes the engine before any image, an image opened first makes
    // it here, before it takes any name. A name taken earlier would be the empty one of an
    // engine not yet set up, and the image would render without that profile.
    ColorEngine::Get(0, 1);
    ClearListsAndFlags();
    InitializeConstantAttributes();
    InitializeLookParameters();
    InitializeCustomProcessParameters();
    InitializeAutoProcessParameters();
    InitializeAtCaptureProcessParameters();
    InitializeCurrentProcessParameters();
    DetermineBalanceMode(cameraBalance_, param_, true);
    if (colorImage_) {
        atCaptureParam_.colorMode = 0;
        return;
    }
    atCaptureParam_.colorMode = 2;
    param_.balanceMode = 7;
    param_.lightingChoice = 6;
    param_.lightingUsed = 6;
}

// A reading that failed halfway leaves nothing behind for the next one to add to.
void ProImage::ClearListsAndFlags() {
    for (auto* list :
         {&balanceModes_, &lightings_, &settingValues_, &percentBValues_, &percentBAltValues_, &percentCValues_})
        list->clear();
    storedBalances_ = {};
    whitePointRanges_ = {};
    ownLookProfiles_ = {};
    lightSourceAttributePresent_ = settingAttributePresent_ = false;
    settingValue0Offered_ = settingValues56Offered_ = settingValue7Offered_ = false;
    atCaptureRotationRead_ = atCaptureCropRead_ = false;
    autoRealSettingInRange_ = lightingTriplesRead_ = false;
    flags_[0] = flags_[1] = false;
}

void ProImage::InitializeConstantAttributes() {
    const PlugInAttributes a = Attributes();
    const RequiredReads required(kConstantOrigin);
    modelFamilyCode_ = required(a.ReadInt32(532));
    if (!IsKnownModel(modelFamilyCode_)) required.Fail();
    if (const auto tone = ToneCurveOfModel(modelFamilyCode_)) toneCurveProfileName_ = FixedProfileNames::Name(*tone);
    colorImage_ = required(a.ReadInt32(1951)) == 3;
    auxFlag_ = required(a.ReadInt32(1920)) != 0;
    if (colorImage_) cameraBalance_ = required(a.ReadTriple16(300));
    ReadSettingValues();
    ReadOfferedLists();
    ReadPercentageLists();
    exposureMin_ = required(a.ReadFloat(1801));
    exposureMax_ = required(a.ReadFloat(1802));
    ReadBalancePresets();
    ReadOwnSettings();
}

// 1820 tells whether the body has settings at all; 1821 lists the setting values it offers.
void ProImage::ReadSettingValues() {
    const PlugInAttributes a = Attributes();
    const RequiredReads required(kConstantOrigin);
    const auto percentA = required.AbsentOr(a, 1820);
    if (!percentA) return;
    param_.SetPercentA(*percentA);
    settingAttributePresent_ = true;
    for (int32_t value : required(a.ReadList(1821))) {
        if (value < 0 || value > 7) continue;
        settingValues_.push_back(value);
        settingValue0Offered_ |= value == 0;
        settingValues56Offered_ |= value == 5 || value == 6;
        settingValue7Offered_ |= value == 7;
    }
}

// The lightings (1846) and balance modes (320) a colour body offers; a list it reports
// without elements is refused.
void ProImage::ReadOfferedLists() {
    if (!colorImage_) return;
    const PlugInAttributes a = Attributes();
    const RequiredReads required(kConstantOrigin);
    const auto append = [&](int32_t id, int32_t highest, std::vector<int32_t>& list) {
        const auto info = a.GetInfo(id);
        if (!info) return;
        if (info->count == 0) required.Fail();
        for (int32_t value : required(a.ReadList(id)))
            if (value >= 0 && value <= highest) list.push_back(value);
    };
    append(1846, 3, lightings_);
    append(320, 6, balanceModes_);
}

void ProImage::ReadPercentageLists() {
    const PlugInAttributes a = Attributes();
    const RequiredReads required(kConstantOrigin);
    const auto append = [&](int32_t id, std::vector<int32_t>& list) {
        if (required(a.GetInfo(id)).type != kListType) required.Fail();
        const auto values = required(a.ReadList(id));
        list.insert(list.end(), values.begin(), values.end());
    };
    if (settingValue7Offered_) append(1969, percentCValues_);
    if (!settingValues56Offered_) return;
    if (a.GetInfo(1955)) append(1955, percentBValues_);
    append(1956, percentBAltValues_);
}

// A temperature-based body keeps white-point ranges and balances by temperature; the others
// keep a balance triple per preset lighting.
void ProImage::ReadBalancePresets() {
    const PlugInAttributes a = Attributes();
    const RequiredReads required(kConstantOrigin);
    if (temperatureBody_ && IsBalanceTypeAvailable(param_.balanceMode)) {
        const auto temperature = static_cast<uint16_t>(cameraTemperature_[0][1]);
        param_.whitePoint = temperature;
        for (size_t type = 0; type < whitePointRanges_.size(); ++type) {
            const Triple16 range = required(a.ReadTriple16(322 + static_cast<int32_t>(type)));
            whitePointRanges_[type] = {uint16_t(range[0]), uint16_t(range[1]), uint16_t(range[2])};
        }
        for (int32_t lighting = 0; lighting < 4; ++lighting)
            StoredBalance(lighting) = WithMiddle(whitePointRanges_[size_t(lighting)].value);
        cameraBalance_ = WithMiddle(temperature);
        return;
    }
    if (!colorImage_) return;
    constexpr int32_t kPresetIds[4] = {305, 301, 303, 302};  // lightings 0 to 3
    for (int32_t lighting = 0; lighting < 4; ++lighting)
        StoredBalance(lighting) = a.ReadTriple16(kPresetIds[lighting]).value_or(Triple16{});
    balanceModes_.push_back(6);
}

void ProImage::ReadOwnSettings() {
    const PlugInAttributes a = Attributes();
    const RequiredReads required(kConstantOrigin);
    param_.realSetting = required(a.ReadFloat(1800));
    param_.settingValue = FixSettingValue(SettingFromAttribute(a.ReadInt32(1822).value_or(0)));
    ImageProcessParam stored = param_;
    stored.percentB = a.ReadInt32(1847).value_or(0);
    param_.SetPercentB(QuantizePercentB(stored));
    param_.SetPercentA(a.ReadInt32(1820).value_or(0));
    param_.SetPercentC(a.ReadInt32(1968).value_or(0));
    // An all-zero record is no crop: the full image.
    PTRect crop = FromRecord(required(a.ReadRect(1923)));
    if (crop == PTRect(0, 0, -1, -1)) crop = imageRect_;
    fileCrop_ = crop;
    param_.crop = crop;
    const auto sharpening = required(a.ReadInt32s(1860, 3));
    const Triple32 own = ValidateSettingTriple({sharpening[0], sharpening[1], sharpening[2]},
                                               {param_.sharpenA, param_.sharpenB, param_.sharpenC});
    param_.sharpenA = own[0];
    param_.sharpenB = own[1];
    param_.sharpenC = own[2];
    for (size_t i = 0; i < sharpenTriples_.size(); ++i) {
        const auto triple = required(a.ReadInt32s(1862 + static_cast<int32_t>(i), 3));
        sharpenTriples_[i] = {triple[0], triple[1], triple[2]};
    }
}

std::string ProImage::GetCaptureLookName() {
    const auto code = Attributes().ReadInt32(1954);
    flags_[1] = code.has_value();
    return GetLookNameForCode(code.value_or(0));
}

// The camera's look, or the look profile stored with the picture (1903); a monochrome body
// without one looks through the product grayscale.
void ProImage::InitializeLookParameters() {
    ownLookName_ = GetCaptureLookName();
    param_.SetLookName(ownLookName_);
    const OrxRef<ColorSpaceDesc> stored = GetProfileFromAttribute(1903);
    if (auto* profile = dynamic_cast<ColorProfile*>(stored.Get())) {
        TakeLookProfile(OrxRef<ColorProfile>(profile));
        return;
    }
    if (colorImage_) return;
    ownLookName_ = FixedProfileNames::Name(FixedProfile::kProductGrayscale);
    param_.SetLookName(ownLookName_);
}

// A stored look that the colour engine knows renders through the engine's profile; one it does
// not know becomes the image's private look.
void ProImage::TakeLookProfile(const OrxRef<ColorProfile>& profile) {
    ownLookProfiles_[1] = profile;
    const std::string name = profile->Name();
    ownLookName_ = name;
    if (ColorEngine* engine = ColorEngine::Get(0, 1)) {
        if (const OrxRef<ColorProfile> registered = engine->GetProfile(name)) {
            param_.SetLookName(registered->Name());
            return;
        }
        if (const OrxRef<ColorProfile> found = engine->FindProfile(name)) {
            ownLookName_ = found->Name();
            param_.SetLookName(ownLookName_);
            return;
        }
    }
    ownLookProfiles_[0] = profile;
    param_.SetLookName(name);
}

void ProImage::InitializeCustomProcessParameters() {
    const PlugInAttributes a = Attributes();
    ImageProcessParam& c = customParam_;
    c = param_;
    const auto triple = Contains(balanceModes_, 4) ? a.ReadTriple16(304) : std::nullopt;
    const auto source = triple ? a.ReadInt32(1844) : std::nullopt;
    Triple16& custom = StoredBalance(kCustomTriple);
    if (!triple || !source) {
        custom = {};
        param_.customBalance = c.customBalance = {};
        c.balanceMode = c.lightingChoice = c.lightingUsed = 0;
        return;
    }
    custom = *triple;
    if (temperatureBody_ && IsBalanceTypeAvailable(4)) {
        custom = WithMiddle(whitePointRanges_[4].value);
        c.whitePoint = whitePointRanges_[4].value;
    }
    param_.customBalance = c.customBalance = custom;
    c.balanceMode = 4;
    c.lightingChoice = c.lightingUsed = LightingFromAttribute(*source);
}

void ProImage::InitializeAutoProcessParameters() {
    const PlugInAttributes a = Attributes();
    const RequiredReads required(kAutoOrigin);
    ImageProcessParam& p = autoParam_;
    p = param_;
    autoBalanceAvailable_ = required.AbsentOr(a, 1850).value_or(1);
    std::optional<int32_t> source;
    if (autoBalanceAvailable_ != 0 && colorImage_) {
        source = a.ReadInt32(1843);
        if (!source) autoBalanceAvailable_ = 0;
    }
    Triple16 triple{};
    if (autoBalanceAvailable_ != 0 && colorImage_) {
        if (temperatureBody_ && IsBalanceTypeAvailable(p.balanceMode)) {
            triple = WithMiddle(whitePointRanges_[5].value);
            p.whitePoint = whitePointRanges_[5].value;
        } else if (const auto stored = a.ReadTriple16(306)) {
            triple = *stored;
        } else {
            autoBalanceAvailable_ = 0;
        }
    }
    if (autoBalanceAvailable_ != 0) {
        const auto real = a.ReadFloat(1803);
        const bool inRange = real && exposureMin_ <= *real && *real <= exposureMax_;
        autoRealSettingInRange_ = inRange;
        if (real) p.realSetting = inRange ? *real : 0.0f;
    }
    if (autoBalanceAvailable_ != 0) {
        lightings_.push_back(5);
        StoredBalance(kAutomaticTriple) = triple;
        p.autoBalance = param_.autoBalance = triple;
        p.lightingChoice = LightingFromAttribute(source.value_or(0));
        p.lightingUsed = 5;
        p.balanceMode = 5;
    } else {
        p.lightingChoice = p.lightingUsed = 6;
        p.balanceMode = 7;
    }
    p.lastValue = autoLastValue_;
}

void ProImage::InitializeAtCaptureProcessParameters() {
    const PlugInAttributes a = Attributes();
    const RequiredReads required(kAtCaptureOrigin);
    ImageProcessParam& k = atCaptureParam_;
    k = param_;
    k.realSetting = 0.0f;
    k.SetLookName(GetCaptureLookName());
    const auto rotation = a.ReadInt32(1927);
    atCaptureRotationRead_ = rotation.has_value();
    k.rotation = static_cast<float>(rotation.value_or(0));
    const auto crop = a.ReadRect(1928);
    atCaptureCropRead_ = crop.has_value();
    k.crop = crop ? FromRecord(*crop) : PTRect();

    const auto source = required.AbsentOr(a, 1842);
    const int32_t lighting = colorImage_ ? LightingFromAttribute(source.value_or(0)) : 6;
    k.lightingChoice = k.lightingUsed = lighting;
    bool lightingFourOffered = true;
    if (colorImage_) {
        if (temperatureBody_ && IsBalanceTypeAvailable(k.balanceMode))
            k.whitePoint = static_cast<uint16_t>(required(a.ReadTriple16(329))[1]);
        const int32_t mode = required(a.ReadInt32(1840));
        if (mode >= 0 && mode <= 5)
            k.balanceMode = mode;
        else
            lightingFourOffered = false;
    } else {
        k.balanceMode = 7;
        k.whitePoint = 0;
    }

    k.settingValue = FixSettingValue(SettingFromAttribute(a.ReadInt32(1824).value_or(0)));
    k.percentC = settingValue7Offered_ ? FourthOrZero(percentCValues_) : 0;
    if (settingValues56Offered_) {
        ImageProcessParam stored = k;
        stored.percentB = FourthOrZero(percentBValues_);
        k.SetPercentB(QuantizePercentB(stored));
    } else {
        k.percentB = 0;
    }
    k.SetPercentA(required.AbsentOr(a, 1823).value_or(50));

    if (const auto value = a.ReadInt32(1811))
        value1811_ = *value;
    else if (driverKind_ == kGen3Body || driverKind_ == kGen4Body)
        required.Fail();
    else
        value1811_ = 0;

    const auto sharpening = required(a.ReadInt32s(1861, 3));
    k.sharpenA = sharpening[0];
    k.sharpenB = sharpening[1];
    k.sharpenC = sharpening[2];
    const auto levels = a.ReadFloats(1962, 3);
    captureLevels_ = levels ? AsLevels(*levels) : std::array<float, 3>{};
    k.levels = MatchedLevels(captureLevels_, k.referenceLevels);
    k.levelsOn = false;
    k.lastValue = atCaptureLastValue_;
    if (lightingFourOffered) lightings_.push_back(4);
}

void ProImage::InitializeCurrentProcessParameters() {
    const PlugInAttributes a = Attributes();
    const RequiredReads required(kCurrentOrigin);
    ImageProcessParam& p = param_;
    const auto source = required.AbsentOr(a, 1841);
    lightSourceAttributePresent_ = source && colorImage_;
    const bool keep = source.has_value();
    const int32_t lighting = !source ? 0 : colorImage_ ? LightingFromAttribute(*source) : 6;
    p.lightingChoice = p.lightingUsed = lighting;
    DetermineBalanceMode(cameraBalance_, p, keep);

    if (!(temperatureBody_ && IsBalanceTypeAvailable(p.balanceMode))) {
        Triple16 balance{1000, 1000, 1000};
        if (const auto stored = a.ReadTriple16(300))
            balance = *stored;
        else if (colorImage_)
            required.Fail();
        cameraBalance_ = balance;
        p.SetBalance(balance[0], balance[1], balance[2]);
    }
    if (colorImage_) {
        const auto triple = a.ReadTriple16(331);
        const auto range = a.ReadTriple16(332);
        lightingTriplesRead_ = triple && range;
        if (p.lightingChoice >= 0 && p.lightingChoice < ImageProcessParam::kLightingChoices)
            p.lightingBalances[size_t(p.lightingChoice)] = lightingTriplesRead_ ? *triple : Triple16{};
        lightingTripleRange_ = lightingTriplesRead_ ? *range : Triple16{};
    }
    p.rotation = static_cast<float>(required(a.ReadInt32(1922)));
    p.realSetting = required(a.ReadFloat(1800));
    flags_[0] = a.ReadInt32(1867).value_or(0) != 0;
    ReadCurrentLevels();
    if (const auto last = a.ReadInt32(1970)) p.lastValue = *last;
}

// The levels are on only while all three level attributes are there.
void ProImage::ReadCurrentLevels() {
    const PlugInAttributes a = Attributes();
    ImageProcessParam& p = param_;
    const auto on = a.ReadInt32(1960);
    if (!on) return;
    p.levelsOn = *on != 0;
    if (const auto levels = a.ReadFloats(1957, 3))
        p.levels = MatchedLevels(AsLevels(*levels), p.referenceLevels);
    else
        p.levelsOn = false;
    if (const auto references = a.ReadFloats(1962, 3))
        p.referenceLevels = AsLevels(*references);
    else
        p.levelsOn = false;
}

int32_t ProImage::ReadStoredBalanceMode() {
    const PlugInAttributes a = Attributes();
    const int32_t stored = a.ReadInt32(1857).value_or(-1);
    return stored != -1 ? stored : a.ReadInt32(1840).value_or(-1);
}

void ProImage::DetermineBalanceMode(const Triple16& t, ImageProcessParam& p, bool keep) {
    const bool byTemperature = temperatureBody_ && IsBalanceTypeAvailable(p.balanceMode);
    if (!byTemperature) p.SetBalance(0, 0, 0);
    if (!colorImage_) {
        p.balanceMode = 7;
    } else if (byTemperature) {
        int32_t mode = ReadStoredBalanceMode();
        if (mode == -1) mode = 0;
        const bool keepLighting = keep && mode == p.balanceMode;
        switch (mode) {
            case 1:
            case 2:
            case 3:
                p.balanceMode = mode;
                if (!keepLighting) p.lightingUsed = p.lightingChoice = mode;
                break;
            case 4:
            case 5:
                p.balanceMode = mode;
                p.customBalance = StoredBalance(kCustomTriple);
                break;
            case 6:
                p.balanceMode = 6;
                p.SetBalance(cameraBalance_[0], cameraBalance_[1], cameraBalance_[2]);
                break;
            default:
                p.balanceMode = 0;
                if (!keepLighting) p.lightingUsed = p.lightingChoice = 0;
                break;
        }
    } else {
        MatchCameraBalance(t, p, keep);
    }
    if (byTemperature) ClampWhitePoint(p);
}

// The camera balance names the stored triple it equals; one it equals none of is a click
// balance of its own.
void ProImage::MatchCameraBalance(const Triple16& t, ImageProcessParam& p, bool keep) {
    for (int32_t lighting = 0; lighting < 4; ++lighting) {
        if (t != StoredBalance(lighting)) continue;
        p.balanceMode = lighting;
        if (!keep) p.lightingUsed = lighting;
        return;
    }
    if (t == StoredBalance(kCustomTriple)) {
        p.balanceMode = 4;
        p.customBalance = StoredBalance(kCustomTriple);
    } else if (t == StoredBalance(kAutomaticTriple)) {
        p.balanceMode = 5;
        p.autoBalance = StoredBalance(kAutomaticTriple);
    } else {
        p.balanceMode = 6;
        p.SetBalance(cameraBalance_[0], cameraBalance_[1], cameraBalance_[2]);
    }
}

uint16_t ProImage::ClampWhitePoint(ImageProcessParam& p) {
    if (!HasWhitePoint()) return p.whitePoint;
    int32_t type = p.balanceMode;
    if (type < 4 && p.lightingUsed >= 0 && p.lightingUsed <= 3) type = p.lightingUsed;
    uint16_t low = 0, value = 0, high = 0;
    GetWhitePointRange(static_cast<int16_t>(type >= 0 && type <= 6 ? type : 0), low, value, high);
    if (p.whitePoint < low)
        p.whitePoint = low;
    else if (p.whitePoint > high)
        p.whitePoint = high;
    return p.whitePoint;
}

}  // namespace PictavelCore
