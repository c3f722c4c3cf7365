#pragma once
// The profile files the program knows by file name, and the names their profiles carry once
// the colour engine has loaded them. Readers keep references to the names: they see what
// set-up fills even when they were made before it. Only the colour engine writes them.
#include <array>
#include <string>

namespace PictavelCore {

enum class FixedProfile : int {
    kD2CDaylightSource,
    kD2CTungstenSource,
    kD2CFluorescentSource,
    kD2CFlashSource,
    kD1xDaylightSource,
    kD1xTungstenSource,
    kD1xFluorescentSource,
    kD1xFlashSource,
    kOBDaylightSource,
    kOBTungstenSource,
    kOBFluorescentSource,
    kOBFlashSource,
    kOB645DaylightSource,
    kOB645TungstenSource,
    kOB645FluorescentSource,
    kOB645FlashSource,
    kProZetaDaylight,
    kProZetaTungsten,
    kProZetaFluorescent,
    kProZetaFlash,
    kProZetaToneCurve,
    kProThetanDaylight,
    kProThetanTungsten,
    kProThetanFluorescent,
    kProThetanFlash,
    kProThetanToneCurve,
    kProThetacDaylight,
    kProThetacTungsten,
    kProThetacFluorescent,
    kProThetacFlash,
    kProThetacToneCurve,
    kErimmPcs3,
    kLab8,
    kProductLook,
    kPortraitLook,
    kProductLookReduced,
    kPortraitLookReduced,
    kWeddingLook,
    kEventLook,
    kProductGrayscale,
    kPortraitGrayscale,
    kSrgb,
    kTlxRgb,
    kProPhotoRgb,
};

class FixedProfileNames {
public:
    static constexpr int kCount = 44;

    // The files in load order.
    static const char* FileName(FixedProfile profile);
    static const char* FileName(int index);
    // The registered name of the file's profile; empty until set-up has loaded it.
    static const std::string& Name(FixedProfile profile);
    static const std::string& Name(int index);
    // The screen's profile name, else the sRGB profile's; empty until set-up got that far.
    static const std::string& MonitorProfileName();
    // The name that stands for no profile: new parameters and images start with it.
    static const std::string& EmptyProfileName();

private:
    friend class ColorEngine;
    static void Clear();
    static void SetName(int index, const std::string& name);
    static void SetMonitorProfileName(const std::string& name);
};

}  // namespace PictavelCore
