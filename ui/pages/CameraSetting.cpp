#include "ui/pages/CameraSetting.h"

#include "foundation/EndedError.h"
#include "foundation/OrxErrp.h"
#include "ui/mfc/MessageBoxes.h"
#include "ui/resources/StringTable.h"
#include "ui/resources/TextFormat.h"

namespace TethrixUi {

namespace {

constexpr int kSettingAttempts = 2;
constexpr int kSaveModeNotAccepted = 60121;
constexpr int kNotBackToCard = 60122;
constexpr int kSetUpFailed = 60123;
constexpr int kSaveModeNotKnown = 60127;
constexpr int kCameraKeepsPictures = 60128;
constexpr int kCameraSavesToCard = 60129;
// The names of the Save Images modes, in the order of the modes.
constexpr int kFirstSaveModeName = 50008;
constexpr int32_t kSaveModeCount = 3;

std::string SaveModeName(int32_t mode) {
    return mode >= 0 && mode < kSaveModeCount ? LoadUIString(kFirstSaveModeName + mode) : std::string();
}

}  // namespace

int32_t ApplyCameraSetting(const char* where, const std::function<void()>& apply) {
    int32_t refused = 0;
    for (int attempt = 1; attempt <= kSettingAttempts; ++attempt) {
        const char* const why =
            attempt < kSettingAttempts ? "the camera is asked once more" : "refused twice: the caller tells";
        try {
            apply();
            return 0;
        } catch (const OrxErrp& error) {
            refused = error && error->GetCode() != 0 ? error->GetCode() : -1;
            PictavelCore::LogEndedError(where, why);
        } catch (...) {
            refused = -1;
            PictavelCore::LogEndedError(where, why);
        }
    }
    return refused;
}

std::string SaveModeRefusedText(const std::string& camera, int32_t wanted, int32_t kept, bool known) {
    return FormatText(LoadUIString(known ? kSaveModeNotAccepted : kSaveModeNotKnown).c_str(), camera.c_str(),
                      SaveModeName(wanted).c_str(), SaveModeName(kept).c_str());
}

void TellSaveModeRefused(const std::string& camera, int32_t wanted, int32_t kept) {
    AfxMessageBox(SaveModeRefusedText(camera, wanted, kept));
}

std::string SaveModeTakenUpText(const std::string& camera, int32_t shown) {
    // The card is mode 0; every other mode saves to the computer.
    return FormatText(LoadUIString(shown == 0 ? kCameraSavesToCard : kCameraKeepsPictures).c_str(), camera.c_str(),
                      SaveModeName(shown).c_str());
}

void TellNotBackToCard(const std::string& camera) {
    AfxMessageBox(FormatText(LoadUIString(kNotBackToCard).c_str(), camera.c_str()));
}

void TellSetUpFailed(const std::string& camera) {
    AfxMessageBox(FormatText(LoadUIString(kSetUpFailed).c_str(), camera.c_str()));
}

}  // namespace TethrixUi
