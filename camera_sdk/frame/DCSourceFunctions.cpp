// The exported source functions that call one source operation.

#include <tethrix_sdk.h>
#include "camera_sdk/frame/SdkCallPatterns.h"
#include "camera_sdk/frame/SdkExportGuard.h"
#include "camera_sdk/frame/SdkFrame.h"
#include "camera_sdk/frame/SdkPathArgument.h"
#include "sdk_base/source/SdkSource.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

enum class ManagerCheck { None, Required };

// Runs the source-call pattern, then the operation on the source found.
template <typename Operation>
int32_t CallSource(SdkSourceDescriptor* descriptor, SdkOpenCheck openCheck, ManagerCheck managerCheck,
                   Operation&& operation) {
    return SdkGuarded([&]() -> SdkStatus {
        if (managerCheck == ManagerCheck::Required) {
            const SdkStatus status = SdkRequireFireManager();
            if (status != 0) {
                return status;
            }
        }
        const SdkSourceLookup found = SdkFindSource(descriptor, openCheck);
        if (found.status != 0) {
            return found.status;
        }
        return operation(*found.source);
    });
}

// The body that the three old directory functions share: they only report whether the
// source is open.
int32_t ReportSourceOpen(SdkSourceDescriptor* descriptor) {
    return CallSource(descriptor, SdkOpenCheck::None, ManagerCheck::None,
                      [](SdkSource& source) { return source.IsOpen() ? sdk_status::kOk : sdk_status::kSourceNotOpen; });
}

}  // namespace

int32_t DCFormatCameraDisk(SdkSourceDescriptor* source) {
    return CallSource(source, SdkOpenCheck::None, ManagerCheck::None,
                      [](SdkSource& s) { return s.FormatDisk(nullptr); });
}

int32_t DCFormatCameraDiskWithProgressCB(SdkSourceDescriptor* source, const DCProgressRecord* progress) {
    return CallSource(source, SdkOpenCheck::None, ManagerCheck::None,
                      [&](SdkSource& s) { return s.FormatDisk(progress); });
}

int32_t DCRecoverCameraDisk(SdkSourceDescriptor* source) {
    return CallSource(source, SdkOpenCheck::None, ManagerCheck::None, [](SdkSource& s) { return s.RecoverDisk(); });
}

int32_t DCCaptureImage(SdkSourceDescriptor* source) {
    return CallSource(source, SdkOpenCheck::None, ManagerCheck::None, [](SdkSource& s) { return s.CaptureImage(); });
}

int32_t DCDeleteImage(SdkSourceDescriptor* source, int32_t number, const char* name) {
    return CallSource(source, SdkOpenCheck::None, ManagerCheck::None,
                      [&](SdkSource& s) { return s.DeleteImage(number, name); });
}

int32_t DCCopyImageToFolder(SdkSourceDescriptor* source, int32_t number, const char* destination, const char* name,
                            int32_t withSound) {
    return CallSource(source, SdkOpenCheck::None, ManagerCheck::None, [&](SdkSource& s) {
        return s.CopyImageToFolder(number, destination, name, withSound == 1, nullptr);
    });
}

int32_t DCCopyImageToFolderWithProgressCB(SdkSourceDescriptor* source, int32_t number, const char* destination,
                                          const char* name, int32_t withSound, const DCProgressRecord* progress) {
    return CallSource(source, SdkOpenCheck::None, ManagerCheck::None, [&](SdkSource& s) {
        return s.CopyImageToFolder(number, destination, name, withSound == 1, progress);
    });
}

// The three old directory functions are one function under three names.
int32_t DCGetDirEntries(SdkSourceDescriptor* source, void*) { return ReportSourceOpen(source); }
int32_t DCGetWorkingDir(SdkSourceDescriptor* source, void* unused) __attribute__((alias("DCGetDirEntries")));
int32_t DCSetWorkingDir(SdkSourceDescriptor* source, void* unused) __attribute__((alias("DCGetDirEntries")));

int32_t DCLoadFirmware(SdkSourceDescriptor* source, const char* path, const DCProgressRecord* progress) {
    return CallSource(source, SdkOpenCheck::Required, ManagerCheck::None, [&](SdkSource& s) {
        const SdkPathArgument local(path);
        return local.IsValid() ? s.LoadFirmware(source, local.Get(), progress) : sdk_status::kInvalid;
    });
}

int32_t DCLoadImageFile(SdkSourceDescriptor* source, const char* path, const DCProgressRecord* progress) {
    return CallSource(source, SdkOpenCheck::Required, ManagerCheck::None, [&](SdkSource& s) {
        const SdkPathArgument local(path);
        return local.IsValid() ? s.LoadImageFile(source, local.Get(), progress) : sdk_status::kInvalid;
    });
}

int32_t DCGetPropertyList(SdkSourceDescriptor* camera, uint32_t* byteCount, void** firstRecord) {
    return CallSource(camera, SdkOpenCheck::Required, ManagerCheck::Required,
                      [&](SdkSource& s) { return s.GetPropertyList(byteCount, firstRecord); });
}

int32_t DCGetProperty(SdkSourceDescriptor* camera, int32_t id, uint32_t size, void* value) {
    return CallSource(camera, SdkOpenCheck::Required, ManagerCheck::Required,
                      [&](SdkSource& s) { return s.GetProperty(id, size, value); });
}

int32_t DCSetProperty(SdkSourceDescriptor* camera, int32_t id, uint32_t size, const void* value) {
    return CallSource(camera, SdkOpenCheck::Required, ManagerCheck::Required,
                      [&](SdkSource& s) { return s.SetProperty(id, size, value); });
}

int32_t DCFindFirstProperty(SdkSourceDescriptor* camera, SdkPropertyRecord* record) {
    return CallSource(camera, SdkOpenCheck::Required, ManagerCheck::Required,
                      [&](SdkSource& s) { return s.FindFirstProperty(record); });
}

int32_t DCFindNextProperty(SdkSourceDescriptor* camera, SdkPropertyRecord* record) {
    return CallSource(camera, SdkOpenCheck::Required, ManagerCheck::Required,
                      [&](SdkSource& s) { return s.FindNextProperty(record); });
}

int32_t DCGetPropertyStructByName(SdkSourceDescriptor* camera, SdkPropertyRecord* record) {
    return CallSource(camera, SdkOpenCheck::Required, ManagerCheck::Required,
                      [&](SdkSource& s) { return s.GetPropertyStructByName(record); });
}

int32_t DCGetFolderList(SdkSourceDescriptor* camera, const char* path, uint32_t* byteCount, void** list) {
    return CallSource(camera, SdkOpenCheck::Required, ManagerCheck::None,
                      [&](SdkSource& s) { return s.GetFolderList(path, byteCount, list); });
}

int32_t DCFindFirstFolder(SdkSourceDescriptor* camera, const char* path, SdkFolderRecord* record) {
    return CallSource(camera, SdkOpenCheck::Required, ManagerCheck::Required,
                      [&](SdkSource& s) { return s.FindFirstFolder(path, record); });
}

int32_t DCFindNextFolder(SdkSourceDescriptor* camera, SdkFolderRecord* record) {
    return CallSource(camera, SdkOpenCheck::Required, ManagerCheck::Required,
                      [&](SdkSource& s) { return s.FindNextFolder(record); });
}

int32_t DCModifyFolder(SdkSourceDescriptor* camera, const char* path, const char* newName, int32_t mode, int32_t value1,
                       int32_t value2, int32_t value3) {
    return CallSource(camera, SdkOpenCheck::Required, ManagerCheck::Required,
                      [&](SdkSource& s) { return s.ModifyFolder(path, newName, mode, value1, value2, value3); });
}

int32_t DCBackUpFileToFolder(SdkSourceDescriptor* camera, int32_t mode, const char* path) {
    return CallSource(camera, SdkOpenCheck::None, ManagerCheck::None, [&](SdkSource& s) {
        const SdkPathArgument local(path);
        return local.IsValid() ? s.BackUpFileToFolder(camera, mode, local.Get()) : sdk_status::kInvalid;
    });
}

int32_t DCGetStatus(SdkSourceDescriptor* camera, SdkCameraStatus* status) {
    return CallSource(camera, SdkOpenCheck::None, ManagerCheck::None,
                      [&](SdkSource& s) { return status != nullptr ? s.GetStatus(status) : sdk_status::kNullOutput; });
}

int32_t DCGetConfig(SdkSourceDescriptor* camera, SdkScsiConfig* config) {
    return CallSource(camera, SdkOpenCheck::None, ManagerCheck::None,
                      [&](SdkSource& s) { return config != nullptr ? s.GetConfig(config) : sdk_status::kNullOutput; });
}

int32_t DCSetConfig(SdkSourceDescriptor* camera, const SdkScsiConfig* config) {
    return CallSource(camera, SdkOpenCheck::None, ManagerCheck::None,
                      [&](SdkSource& s) { return config != nullptr ? s.SetConfig(config) : sdk_status::kNullOutput; });
}

int32_t DCResetCamera(SdkSourceDescriptor* camera) {
    return CallSource(camera, SdkOpenCheck::None, ManagerCheck::None, [](SdkSource& s) { return s.ResetCamera(); });
}

int32_t DCTestCamera(SdkSourceDescriptor* camera) {
    return CallSource(camera, SdkOpenCheck::None, ManagerCheck::None, [](SdkSource& s) { return s.TestCamera(0); });
}
