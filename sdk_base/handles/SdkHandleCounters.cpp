#include "sdk_base/handles/SdkHandleCounters.h"

namespace TethrixSdk {

namespace SdkHandleCounters {

uint32_t Advance(uint32_t& counter) {
    ++counter;
    if ((counter & 0xFFFFu) == 0) {
        ++counter;
    }
    return counter;
}

uint32_t& SourceCounter() {
    static uint32_t counter = 0;
    return counter;
}

uint32_t& ImageCounter() {
    static uint32_t counter = 0;
    return counter;
}

uint32_t& TransferCounter() {
    static uint32_t counter = 0;
    return counter;
}

}  // namespace SdkHandleCounters

}  // namespace TethrixSdk
