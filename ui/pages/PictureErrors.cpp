#include "ui/pages/PictureErrors.h"

#include "camera_core/CoreErrorCodes.h"
#include "ui/resources/SharedStringIds.h"
#include "ui/resources/StringTable.h"
#include "ui/resources/TextFormat.h"

namespace TethrixUi {

namespace PictureErrors {

namespace {

constexpr int kPictureInterrupted = 60120;
constexpr int kInterrupted = 60124;
constexpr int kPictureNotRead = 60119;
constexpr int kNotRead = 60125;
constexpr int kNumbersUsedUpText = 60118;
constexpr int kMemoryFullText = 60040;
constexpr int kCardMissing = 60036;
constexpr int kFileNotFoundText = 60034;
constexpr int kFileInUseText = 60035;
constexpr int kCaptureErrorText = 60080;
constexpr int kPictureWaitsForDestination = 60131;
constexpr int kDestinationDiskFull = 60132;
constexpr int kPictureDeleteUnproven = 60135;
constexpr int kDeleteUnproven = 60136;

// The SDK's statuses of a copy: the camera left the bus during the transfer, or was gone
// already; the camera refused to give the picture.
constexpr int32_t kSdkDeviceNotConnected = 1167;
constexpr int32_t kSdkCameraGone = 0x5E0F;
constexpr int32_t kSdkCameraRefused = 0x220000;
// The file layer's: a file or folder not found, a file another program holds.
constexpr int32_t kFileMissing = 1000;
constexpr int32_t kFileHeld = 1804;

// The text with the picture's name, else the one without.
std::string Named(int withName, int withoutName, const std::string& picture) {
    if (picture.empty()) return LoadUIString(withoutName);
    return FormatText(LoadUIString(withName).c_str(), picture.c_str());
}

}  // namespace

Cause CauseOf(int32_t code) {
    switch (code) {
        case TethrixCore::kErrCameraGone:
        case kSdkDeviceNotConnected:
        case kSdkCameraGone:
            return Cause::kCameraGone;
        case TethrixCore::kErrReadFailed:
        case TethrixCore::kErrPlugInCallFailed:
        case TethrixCore::kErrNoImage:
        case TethrixCore::kErrNoProperty:
        case TethrixCore::kErrNoCardList:
        case kSdkCameraRefused:
            return Cause::kReadFailed;
        case TethrixCore::kErrDriveFull:
            return Cause::kDriveFull;
        case TethrixCore::kErrNoDestination:
            return Cause::kNoDestination;
        case TethrixCore::kErrNumbersUsedUp:
            return Cause::kNumbersUsedUp;
        case TethrixCore::kErrDeleteFailed:
            return Cause::kDeleteFailed;
        case TethrixCore::kErrDeleteUnproven:
            return Cause::kDeleteUnproven;
        case TethrixCore::kErrMemoryFull:
            return Cause::kMemoryFull;
        case TethrixCore::kErrNoCard:
            return Cause::kNoCard;
        case kFileMissing:
            return Cause::kFileNotFound;
        case kFileHeld:
            return Cause::kFileInUse;
        default:
            return Cause::kOther;
    }
}

std::string Text(int32_t code, const std::string& picture, const std::string& destination) {
    switch (CauseOf(code)) {
        case Cause::kCameraGone:
            return Named(kPictureInterrupted, kInterrupted, picture);
        case Cause::kReadFailed:
            return Named(kPictureNotRead, kNotRead, picture);
        case Cause::kDriveFull:
            return Named(kDestinationDiskFull, kDriveFullText, destination);
        case Cause::kNoDestination:
            return Named(kPictureWaitsForDestination, kNoDestinationYet, picture);
        case Cause::kNumbersUsedUp:
            return LoadUIString(kNumbersUsedUpText);
        case Cause::kDeleteFailed:
            return LoadUIString(kCannotDeleteImage);
        case Cause::kDeleteUnproven:
            return Named(kPictureDeleteUnproven, kDeleteUnproven, picture);
        case Cause::kMemoryFull:
            return LoadUIString(kMemoryFullText);
        case Cause::kNoCard:
            return LoadUIString(kCardMissing);
        case Cause::kFileNotFound:
            return LoadUIString(kFileNotFoundText);
        case Cause::kFileInUse:
            return LoadUIString(kFileInUseText);
        case Cause::kOther:
            break;
    }
    return LoadUIString(kCaptureErrorText) + FormatText("%d\n", code);
}

}  // namespace PictureErrors

}  // namespace TethrixUi
