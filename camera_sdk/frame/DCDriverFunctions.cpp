// Opening and closing the SDK, its memory counter, and polling a source.

#include <cstring>

#include <tethrix_sdk.h>
#include "camera_sdk/frame/SdkCallPatterns.h"
#include "camera_sdk/frame/SdkExportGuard.h"
#include "camera_sdk/frame/SdkFrame.h"
#include "sdk_base/source/SdkSource.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

int32_t DCOpenDriver(const SdkVersionRecord*, uint32_t flags) {
    return SdkGuarded([&] { return SdkFrame::Open(flags); });
}

int32_t DCCloseDriver(void) {
    return SdkGuarded([&] { return SdkFrame::Close(); });
}

int32_t DCGetMemoryUsage(int32_t* bytes) {
    if (bytes == nullptr) {
        return ToCode(sdk_status::kNullOutput);
    }
    *bytes = SdkFrame::MemoryCounter();
    return 0;
}

int32_t DCPollImages(SdkSourceDescriptor* source, SdkPollRecord* record) {
    return SdkGuarded([&] {
        if (source == nullptr) {
            return sdk_status::kInvalid;
        }
        if (source->handle == 0) {
            return sdk_status::kNoHandle;
        }
        if (record == nullptr) {
            return sdk_status::kNullOutput;
        }
        const SdkSourceLookup found = SdkFindSource(source, SdkOpenCheck::Required);
        if (found.status != 0) {
            return found.status;
        }
        const int32_t before = found.source->MemorySize();
        std::memset(record, 0, sizeof *record);
        const SdkStatus status = found.source->PollImages(record);
        SdkFrame::AddMemory(int64_t{found.source->MemorySize()} - before);
        return status;
    });
}
