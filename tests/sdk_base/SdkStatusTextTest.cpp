// The text of a status: the meaning its row of the status table gives, and one text for a code
// the table does not list (another numbering's code, a gap in a group, a negative code).
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include <tethrix_sdk.h>
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

struct StatusTextCase {
    int32_t code;
    std::string_view text;
};

TEST(SdkStatusText, GivesTheMeaningOfEachListedCode) {
    const StatusTextCase cases[] = {
        {DC_STATUS_OK, "success"},
        {DC_STATUS_SDK_ALREADY_OPEN, "the SDK is open already"},
        {DC_STATUS_CARD_WARNING, "the card cannot be mounted (a success with warning of DCOpenSource)"},
        {0x4103, "null image descriptor"},
        {0x7302, "a medium error"},
        {0x4113, "an output type the image cannot render"},
        {0x4101, "an unknown status"},
        {0x1F0000, "an unknown status"},
        {DC_STATUS_FIRE_SETUP_REFUSED, "an unknown status"},
        {-1, "an unknown status"},
    };
    for (const StatusTextCase& c : cases) {
        EXPECT_EQ(sdk_status::Text(FromCode(c.code)), c.text) << std::hex << c.code;
    }
}

TEST(SdkStatusText, CodesCrossTheCInterfaceUnchanged) {
    const int32_t codes[] = {0, 0x4114, 0x7302, 0x1F0000, DC_STATUS_FIRE_SETUP_REFUSED, -1};
    for (const int32_t code : codes) {
        EXPECT_EQ(ToCode(FromCode(code)), code);
    }
    EXPECT_EQ(FromCode(0x4114), sdk_status::kSdkAlreadyOpen);
}

}  // namespace
