// Checks of the status tables at compile time: each value has one name, the SDK's codes are
// 16-bit, the IEEE-1394 layer's codes lie above them, and the codes the C interface publishes
// are those of the tables.
#include <cstddef>

#include <tethrix_sdk.h>
#include "sdk_base/status/FireStatus.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kSdkStatusValues[] = {
#define SDK_STATUS(name, value, meaning) value,
#include "sdk_base/status/SdkStatus.def"
#undef SDK_STATUS
};

constexpr uint32_t kFireStatusValues[] = {
#define FIRE_STATUS(name, value, meaning) value,
#include "sdk_base/status/FireStatus.def"
#undef FIRE_STATUS
};

template <typename T, size_t N>
constexpr bool AllDistinct(const T (&values)[N]) {
    for (size_t i = 0; i < N; ++i) {
        for (size_t j = i + 1; j < N; ++j) {
            if (values[i] == values[j]) return false;
        }
    }
    return true;
}

constexpr bool AllSixteenBit() {
    for (const int32_t value : kSdkStatusValues) {
        if (value < 0 || value > 0xFFFF) return false;
    }
    return true;
}

constexpr bool AllAboveSixteenBit() {
    for (const uint32_t value : kFireStatusValues) {
        if (value <= 0xFFFF || value > uint32_t{INT32_MAX}) return false;
    }
    return true;
}

static_assert(AllDistinct(kSdkStatusValues), "two names for one value in SdkStatus.def");
static_assert(AllDistinct(kFireStatusValues), "two names for one value in FireStatus.def");
static_assert(AllSixteenBit(), "a code of SdkStatus.def outside 16 bits");
static_assert(AllAboveSixteenBit(), "a code of FireStatus.def within 16 bits or beyond int32_t");

// The codes of the C interface.
static_assert(DC_STATUS_OK == sdk_status::kOk);
static_assert(DC_STATUS_NULL_IMAGE_DESCRIPTOR == sdk_status::kNullImageDescriptor);
static_assert(DC_STATUS_NULL_OUTPUT == sdk_status::kNullOutput);
static_assert(DC_STATUS_NULL_OPEN_DESCRIPTOR == sdk_status::kNullOpenDescriptor);
static_assert(DC_STATUS_NO_MEMORY == sdk_status::kNoMemory);
static_assert(DC_STATUS_INVALID == sdk_status::kInvalid);
static_assert(DC_STATUS_BAD_CAMERA_KIND == sdk_status::kBadCameraKind);
static_assert(DC_STATUS_SOURCE_NOT_OPEN == sdk_status::kSourceNotOpen);
static_assert(DC_STATUS_BAD_CAMERA_KIND_NEXT == sdk_status::kBadCameraKindNext);
static_assert(DC_STATUS_IMAGE_NOT_OPEN == sdk_status::kImageNotOpen);
static_assert(DC_STATUS_BAD_OUTPUT_TYPE == sdk_status::kBadOutputType);
static_assert(DC_STATUS_SDK_ALREADY_OPEN == sdk_status::kSdkAlreadyOpen);
static_assert(DC_STATUS_SDK_NOT_OPEN == sdk_status::kSdkNotOpen);
static_assert(DC_STATUS_NO_HANDLE == sdk_status::kNoHandle);
static_assert(DC_STATUS_BAD_FLAGS == sdk_status::kBadFlags);
static_assert(DC_STATUS_WRONG_DESCRIPTOR == sdk_status::kWrongDescriptor);
static_assert(DC_STATUS_STOPPED_BY_CLIENT == sdk_status::kStoppedByClient);
static_assert(DC_STATUS_NO_IMAGE_SELECTED == sdk_status::kNoImageSelected);
static_assert(DC_STATUS_AMBIGUOUS_IMAGE == sdk_status::kAmbiguousImage);
static_assert(DC_STATUS_BAD_ROTATION == sdk_status::kBadRotation);
static_assert(DC_STATUS_NO_WHITE_BALANCE == sdk_status::kNoWhiteBalance);
static_assert(DC_STATUS_BAD_IMAGE_PATH == sdk_status::kBadImagePath);
static_assert(DC_STATUS_NOT_SUPPORTED == sdk_status::kNotSupported);
static_assert(DC_STATUS_NO_FIRE_MANAGER == sdk_status::kNoFireManager);
static_assert(DC_STATUS_NO_MORE == sdk_status::kNoMore);
static_assert(DC_STATUS_FOLDERS_OPEN == sdk_status::kFoldersOpen);
static_assert(DC_STATUS_CAMERA_NOT_REGISTERED == sdk_status::kCameraNotRegistered);
static_assert(DC_STATUS_NO_IMAGE_HANDLE == sdk_status::kNoImageHandle);
static_assert(DC_STATUS_END_OF_LIST == sdk_status::kEndOfList);
static_assert(DC_STATUS_DELETE_UNPROVEN == sdk_status::kDeleteUnproven);
static_assert(DC_STATUS_COLOR_NOT_OPEN == sdk_status::kColorNotOpen);
static_assert(DC_STATUS_COLOR_ALREADY_OPEN == sdk_status::kColorAlreadyOpen);
static_assert(DC_STATUS_COLOR_INIT_FAILED == sdk_status::kColorInitFailed);
static_assert(DC_STATUS_COLOR_BAD_MODE == sdk_status::kColorModeZero);
static_assert(DC_STATUS_COLOR_WRONG_CONTEXT == sdk_status::kColorWrongContext);
static_assert(DC_STATUS_COLOR_BAD_SLOT == sdk_status::kColorBadSlot);
static_assert(DC_STATUS_COLOR_NO_ERROR_TEXT == sdk_status::kColorNoErrorText);
static_assert(DC_STATUS_IMAGE_IS_OPEN == sdk_status::kImageIsOpen);
static_assert(DC_STATUS_OPENED_WITH_DEFAULTS == sdk_status::kOpenedWithDefaults);
static_assert(DC_STATUS_OPENED_WITH_PROFILE == sdk_status::kOpenedWithProfile);
static_assert(DC_STATUS_IPTC_TOO_LONG == sdk_status::kIptcTooLong);
static_assert(DC_STATUS_CARD_WARNING == sdk_status::kCardUnmountable);
static_assert(DC_STATUS_FIRE_SETUP_LIBRARY_MISSING == fire_status::kSetupLibraryMissing);
static_assert(DC_STATUS_FIRE_OS_NOT_SUPPORTED == fire_status::kOsNotSupported);
static_assert(DC_STATUS_FIRE_SETUP_REFUSED == fire_status::kSetupRefused);

}  // namespace

}  // namespace TethrixSdk
