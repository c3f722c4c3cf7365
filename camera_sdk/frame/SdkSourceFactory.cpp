#include "camera_sdk/frame/SdkSourceFactory.h"

#include <cstring>

#include "camera_sdk/files/SdkFileSource.h"
#include "camera_sdk/files/SdkImageFileSource.h"
#include "camera_sdk/fire/SdkCameraFolderSource.h"
#include "camera_sdk/fire/SdkFireCamera.h"
#include "camera_sdk/scsi/SdkScsiCamera.h"

namespace TethrixSdk {

namespace {

std::unique_ptr<SdkSource> CreateFileSource(const SdkSourceDescriptor& descriptor) {
    const char* path = descriptor.location.path;
    return std::make_unique<SdkFileSource>(std::string(path, strnlen(path, sizeof descriptor.location.path)),
                                           descriptor);
}

std::unique_ptr<SdkSource> CreateImageFileSource() { return std::make_unique<SdkImageFileSource>(); }

SdkStatus OpenImageFile(SdkSource& source, SdkSourceDescriptor* own, const char* path, SdkImageDescriptor* image) {
    // Only the creator above makes the sources that reach here.
    return static_cast<SdkImageFileSource&>(source).OpenFile(own, path, image);
}

SdkSourceFactory::Creators& InstalledCreators() {
    static SdkSourceFactory::Creators creators = SdkSourceFactory::BuiltIn();
    return creators;
}

}  // namespace

namespace SdkSourceFactory {

Creators BuiltIn() {
    // The source classes add themselves here as they arrive.
    Creators creators;
    creators.fileSource = CreateFileSource;
    creators.scsiCamera = SdkScsiCamera::Create;
    creators.imageFileSource = CreateImageFileSource;
    creators.openImageFile = OpenImageFile;
    creators.fireCamera = SdkFireCamera::Create;
    creators.cameraFolder = SdkCameraFolderSource::Create;
    creators.bindFolderToCamera = SdkCameraFolderSource::Bind;
    return creators;
}

const Creators& Current() { return InstalledCreators(); }

Creators Replace(const Creators& creators) {
    const Creators previous = InstalledCreators();
    InstalledCreators() = creators;
    return previous;
}

}  // namespace SdkSourceFactory

}  // namespace TethrixSdk
