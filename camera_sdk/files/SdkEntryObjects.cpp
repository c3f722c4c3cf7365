#include "camera_sdk/files/SdkEntryObjects.h"

#include <algorithm>
#include <utility>

#include "raw_image/image/SdkImage.h"
#include "sdk_base/io/SdkFile.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

// Takes the object named by `object` out of `owned`: null when it is not there.
template <typename Object>
std::unique_ptr<Object> TakeOut(std::vector<std::unique_ptr<Object>>& owned, const Object* object) {
    if (object == nullptr) return nullptr;
    const auto found = std::find_if(owned.begin(), owned.end(),
                                    [&](const std::unique_ptr<Object>& kept) { return kept.get() == object; });
    if (found == owned.end()) return nullptr;
    std::unique_ptr<Object> taken = std::move(*found);
    owned.erase(found);
    return taken;
}

void CloseRead(SdkFile& file) { sdk_status::Ignore(file.Close(), "a file kept open is only read"); }

}  // namespace

SdkEntryObjects::SdkEntryObjects() = default;

SdkEntryObjects::~SdkEntryObjects() { Clear(); }

SdkImage* SdkEntryObjects::Keep(std::unique_ptr<SdkImage> image) {
    images_.push_back(std::move(image));
    return images_.back().get();
}

SdkFile* SdkEntryObjects::Keep(std::unique_ptr<SdkFile> file) {
    files_.push_back(std::move(file));
    return files_.back().get();
}

void SdkEntryObjects::Destroy(SdkImage* image) { TakeOut(images_, image); }

void SdkEntryObjects::Close(SdkFile* file) {
    if (const std::unique_ptr<SdkFile> taken = TakeOut(files_, file)) CloseRead(*taken);
}

// In the order one entry lets go of its objects: its file, then its image.
void SdkEntryObjects::Clear() {
    for (const std::unique_ptr<SdkFile>& file : files_) CloseRead(*file);
    files_.clear();
    images_.clear();
}

}  // namespace TethrixSdk
