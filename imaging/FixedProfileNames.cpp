#include "imaging/FixedProfileNames.h"

namespace PictavelCore {
namespace {

constexpr std::array<const char*, FixedProfileNames::kCount> kFiles = {
    "TLXD2CDaylightSource.icm",
    "TLXD2CTungstenSource.icm",
    "TLXD2CFluorescentSource.icm",
    "TLXD2CFlashSource.icm",
    "TLXD1xDaylightSource.icm",
    "TLXD1xTungstenSource.icm",
    "TLXD1xFluorescentSource.icm",
    "TLXD1xFlashSource.icm",
    "TLXOBDaylightSource.icm",
    "TLXOBTungstenSource.icm",
    "TLXOBFluorescentSource.icm",
    "TLXOBFlashSource.icm",
    "TLXOB645DaylightSource.icm",
    "TLXOB645TungstenSource.icm",
    "TLXOB645FluorescentSource.icm",
    "TLXOB645FlashSource.icm",
    "TLXProZetaDaylight.icm",
    "TLXProZetaTungsten.icm",
    "TLXProZetaFluorescent.icm",
    "TLXProZetaFlash.icm",
    "TLXProZetaToneCurve.icm",
    "TLXProThetanDaylight.icm",
    "TLXProThetanTungsten.icm",
    "TLXProThetanFluorescent.icm",
    "TLXProThetanFlash.icm",
    "TLXProThetanToneCurve.icm",
    "TLXProThetacDaylight.icm",
    "TLXProThetacTungsten.icm",
    "TLXProThetacFluorescent.icm",
    "TLXProThetacFlash.icm",
    "TLXProThetacToneCurve.icm",
    "ERIMM_PCS3.icm",
    "lab8_mft2.icm",
    "TLXProductLook.icm",
    "TLXPortraitLook.icm",
    "TLXProductLookRed.icm",
    "TLXPortraitLookRed.icm",
    "TLXWeddingLook.icm",
    "TLXEventLook.icm",
    "TLXProductGrayscale.icm",
    "TLXPortraitGrayscale.icm",
    "TALVO_sRGB.icm",
    "TLXRGB.icm",
    "ProPhotoRGB.icm",
};
static_assert(int(FixedProfile::kProPhotoRgb) == FixedProfileNames::kCount - 1, "one file per entry");

// Static for the life of the process, so references kept by readers never dangle.
struct Names {
    std::array<std::string, FixedProfileNames::kCount> files;
    std::string monitor;
    const std::string empty;
};

Names& TheNames() {
    static Names names;
    return names;
}

const std::string& OutOfRange() {
    static const std::string none;
    return none;
}

bool InRange(int index) { return index >= 0 && index < FixedProfileNames::kCount; }

}  // namespace

const char* FixedProfileNames::FileName(FixedProfile profile) { return FileName(int(profile)); }

const char* FixedProfileNames::FileName(int index) { return InRange(index) ? kFiles[size_t(index)] : ""; }

const std::string& FixedProfileNames::Name(FixedProfile profile) { return Name(int(profile)); }

const std::string& FixedProfileNames::Name(int index) {
    return InRange(index) ? TheNames().files[size_t(index)] : OutOfRange();
}

const std::string& FixedProfileNames::MonitorProfileName() { return TheNames().monitor; }

const std::string& FixedProfileNames::EmptyProfileName() { return TheNames().empty; }

void FixedProfileNames::Clear() {
    for (std::string& name : TheNames().files) name.clear();
    TheNames().monitor.clear();
}

void FixedProfileNames::SetName(int index, const std::string& name) {
    if (InRange(index)) TheNames().files[size_t(index)] = name;
}

void FixedProfileNames::SetMonitorProfileName(const std::string& name) { TheNames().monitor = name; }

}  // namespace PictavelCore
