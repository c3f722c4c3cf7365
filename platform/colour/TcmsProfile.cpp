#include "platform/colour/TcmsProfile.h"

namespace tcms {

uint32_t ReadBigEndian32(const uint8_t* bytes) {
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

TcmsProfile::TcmsProfile(std::shared_ptr<TcmsInstance> instance, std::vector<uint8_t> bytes)
    : instance_(std::move(instance)), bytes_(std::move(bytes)) {
    profile_ = cmsOpenProfileFromMemTHR(instance_->Context(), bytes_.data(),
                                        static_cast<cmsUInt32Number>(bytes_.size()));
}

TcmsProfile::~TcmsProfile() {
    if (profile_) cmsCloseProfile(profile_);
}

uint32_t TcmsProfile::HeaderWord(uint32_t offset) const {
    if (uint64_t(offset) + 4 > bytes_.size()) return 0;
    return ReadBigEndian32(bytes_.data() + offset);
}

}  // namespace tcms
