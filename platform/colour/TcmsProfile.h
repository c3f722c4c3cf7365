#pragma once
// A loaded profile: the original ICC bytes (kept for embedding) and lcms2's view of them.
#include <lcms2.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/colour/TcmsInstance.h"

namespace Platform::cms {

class TcmsProfile : public TcmsObject {
public:
    // Opens the bytes in the instance's context; Valid() tells whether lcms2 took them.
    TcmsProfile(std::shared_ptr<TcmsInstance> instance, std::vector<uint8_t> bytes);
    ~TcmsProfile() override;
    TcmsProfile(const TcmsProfile&) = delete;
    TcmsProfile& operator=(const TcmsProfile&) = delete;

    bool Valid() const { return profile_ != nullptr; }
    cmsHPROFILE Lcms() const { return profile_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    const std::shared_ptr<TcmsInstance>& Instance() const { return instance_; }

    uint32_t DeviceClass() const { return HeaderWord(12); }
    uint32_t DataSpace() const { return HeaderWord(16); }
    uint32_t ConnectionSpace() const { return HeaderWord(20); }
    uint32_t HeaderIntent() const { return HeaderWord(64); }
    uint32_t HeaderWord(uint32_t offset) const;

private:
    std::shared_ptr<TcmsInstance> instance_;  // outlives profile_
    std::vector<uint8_t> bytes_;
    cmsHPROFILE profile_ = nullptr;
};

}  // namespace Platform::cms
