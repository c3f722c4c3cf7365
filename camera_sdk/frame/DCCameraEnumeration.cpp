// Camera enumeration: DCFindFirstCamera and DCFindNextCamera. Enumeration registers no
// handle; each call works with a probe source that lives only inside the call.

#include <memory>

#include <tethrix_sdk.h>
#include "camera_sdk/fire/SdkFireManager.h"
#include "camera_sdk/frame/SdkExportGuard.h"
#include "camera_sdk/frame/SdkFrame.h"
#include "camera_sdk/frame/SdkSourceFactory.h"
#include "sdk_base/source/SdkSource.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

std::unique_ptr<SdkSource> CreateScsiProbe() {
    const auto create = SdkSourceFactory::Current().scsiCamera;
    return create != nullptr ? create(nullptr) : nullptr;
}

std::unique_ptr<SdkSource> CreateFireProbe() {
    const auto create = SdkSourceFactory::Current().fireCamera;
    SdkFireManager* manager = SdkFrame::FireManager();
    return create != nullptr && manager != nullptr ? create(*manager, nullptr) : nullptr;
}

SdkStatus FindFirstScsiCamera(SdkSourceDescriptor* camera) {
    const std::unique_ptr<SdkSource> probe = CreateScsiProbe();
    if (!probe) {
        return sdk_status::kBadCameraKind;
    }
    if (!probe->IsOpen()) {
        return sdk_status::kSourceNotOpen;
    }
    camera->location.scsi.adapter = 0;
    camera->location.scsi.target = 0;
    return probe->FindCamera(camera);
}

SdkStatus FindFirstFireCamera(SdkSourceDescriptor* camera) {
    if (SdkFrame::EnsureFireManager() != 0) {
        return sdk_status::kNoFireManager;
    }
    SdkFrame::FireManager()->LookForCameraEvents();
    camera->location.fire.index = 1;
    const std::unique_ptr<SdkSource> probe = CreateFireProbe();
    if (!probe) {
        return sdk_status::kBadCameraKind;
    }
    if (!probe->IsOpen()) {
        return sdk_status::kSourceNotOpen;
    }
    return probe->FindCamera(camera);
}

SdkStatus FindNextScsiCamera(SdkSourceDescriptor* camera) {
    const std::unique_ptr<SdkSource> probe = CreateScsiProbe();
    if (!probe) {
        return sdk_status::kBadCameraKind;
    }
    // Targets 0 to 6 on each host adapter.
    ++camera->location.scsi.target;
    if (camera->location.scsi.target >= 7) {
        camera->location.scsi.target = 0;
        ++camera->location.scsi.adapter;
    }
    return probe->FindCamera(camera);
}

SdkStatus FindNextFireCamera(SdkSourceDescriptor* camera) {
    const SdkStatus status = SdkRequireFireManager();
    if (status != 0) {
        return status;
    }
    SdkFrame::FireManager()->LookForCameraEvents();
    const std::unique_ptr<SdkSource> probe = CreateFireProbe();
    if (!probe) {
        return sdk_status::kBadCameraKind;
    }
    ++camera->location.fire.index;
    return probe->FindCamera(camera);
}

}  // namespace

int32_t DCFindFirstCamera(SdkSourceDescriptor* camera) {
    return SdkGuarded([&]() -> SdkStatus {
        if (camera == nullptr) {
            return sdk_status::kInvalid;
        }
        camera->handle = 0;
        if (camera->type != DC_DESCRIPTOR_CAMERA) {
            return sdk_status::kWrongDescriptor;
        }
        switch (camera->kind) {
            case DC_CAMERA_KIND_SCSI:
                return FindFirstScsiCamera(camera);
            case DC_CAMERA_KIND_FIRE:
                return FindFirstFireCamera(camera);
            default:
                return sdk_status::kBadCameraKind;
        }
    });
}

int32_t DCFindNextCamera(SdkSourceDescriptor* camera) {
    return SdkGuarded([&]() -> SdkStatus {
        if (camera == nullptr) {
            return sdk_status::kInvalid;
        }
        camera->handle = 0;
        switch (camera->kind) {
            case DC_CAMERA_KIND_SCSI:
                return FindNextScsiCamera(camera);
            case DC_CAMERA_KIND_FIRE:
                return FindNextFireCamera(camera);
            default:
                return sdk_status::kBadCameraKindNext;
        }
    });
}
