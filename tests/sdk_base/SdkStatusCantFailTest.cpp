// A status that cannot fail where it is made: a success goes on, a failure ends the process with
// its code, its text and the reason given, in every build.
#include <gtest/gtest.h>

#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

TEST(SdkStatusCantFail, ASuccessGoesOn) {
    sdk_status::CantFail(sdk_status::kOk, "nothing can fail here");
    sdk_status::CantFail(SdkStatus{0}, "nothing can fail here");
}

TEST(SdkStatusCantFailDeathTest, AFailureEndsTheProcessWithItsTextAndTheReason) {
    EXPECT_DEATH(sdk_status::CantFail(sdk_status::kNoImageList, "a list that exists is sorted"),
                 "a status that cannot fail failed: 0x5F03 \\(no image list, or no memory\\); "
                 "a list that exists is sorted");
    EXPECT_DEATH(sdk_status::CantFail(SdkStatus{0x1F0000}, "a source's own code"),
                 "0x1F0000 \\(an unknown status\\); a source's own code");
}

}  // namespace
