#include <cstdio>
#include <cstdlib>

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk::sdk_status {

void CantFail(SdkStatus status, std::string_view why) {
    if (status == kOk) return;
    const std::string_view text = Text(status);
    std::fprintf(stderr, "a status that cannot fail failed: 0x%X (%.*s); %.*s\n", static_cast<unsigned>(ToCode(status)),
                 static_cast<int>(text.size()), text.data(), static_cast<int>(why.size()), why.data());
    std::abort();
}

}  // namespace TethrixSdk::sdk_status
