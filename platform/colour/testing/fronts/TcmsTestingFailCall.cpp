// The entry of the test build of libTalvoCMSC.so that scripts failures of its calls through
// Platform::cms::testing: a source of that variant only, so the shipped module has none of it.
#include <cstdint>
#include <cstring>

#include "platform/colour/testing/TcmsTesting.h"

namespace {

struct NamedCall {
    const char* name;
    Platform::cms::testing::Call call;
};

constexpr NamedCall kCalls[] = {
    {"SpInitialize", Platform::cms::testing::Call::kInitialize},
    {"SpTerminate", Platform::cms::testing::Call::kTerminate},
    {"SpProfileLoadHeader", Platform::cms::testing::Call::kLoadHeaderBlock},
    {"SpProfileLoadProfile", Platform::cms::testing::Call::kLoadProfile},
    {"SpProfileFree", Platform::cms::testing::Call::kFreeProfile},
    {"SpXformGet", Platform::cms::testing::Call::kGetTransform},
    {"SpCombineXforms", Platform::cms::testing::Call::kCombineTransforms},
    {"SpXformGetChannels", Platform::cms::testing::Call::kGetTransformChannels},
    {"SpEvaluate", Platform::cms::testing::Call::kEvaluate},
    {"SpXformFree", Platform::cms::testing::Call::kFreeTransform},
    {"SpGetErrorText", Platform::cms::testing::Call::kGetErrorText},
};

}  // namespace

// A null name clears every scripted failure.
extern "C" __attribute__((visibility("default"))) void TcmsTestingFailCall(const char* function, int32_t n,
                                                                           int32_t status, int32_t failIndex) {
    if (!function) {
        Platform::cms::testing::ClearFailures();
        return;
    }
    for (const NamedCall& entry : kCalls) {
        if (std::strcmp(entry.name, function) == 0) Platform::cms::testing::FailCall(entry.call, n, status, failIndex);
    }
}
