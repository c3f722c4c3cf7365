#include "platform/colour/TcmsProfile.h"

#include "platform/ByteOrder.h"

namespace Platform::cms {

TcmsProfile::TcmsProfile(std::shared_ptr<TcmsInstance> instance, std::vector<uint8_t> bytes)
    : instance_(std::move(instance)), bytes_(std::move(bytes)) {
    profile_ =
        cmsOpenProfileFromMemTHR(instance_->Context(), bytes_.data(), static_cast<cmsUInt32Number>(bytes_.size()));
}

TcmsProfile::~TcmsProfile() {
    if (profile_) cmsCloseProfile(profile_);
}

uint32_t TcmsProfile::HeaderWord(uint32_t offset) const {
    if (uint64_t(offset) + 4 > bytes_.size()) return 0;
    return Platform::LoadBig32(bytes_.data() + offset);
}

}  // namespace Platform::cms
