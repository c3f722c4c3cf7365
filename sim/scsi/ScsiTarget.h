#pragma once
// One device on a simulated SCSI adapter: answers a command block with a target status,
// sense data and data in.
#include <cstdint>
#include <vector>

#include "platform/ByteOrder.h"

namespace simscsi {

constexpr uint8_t kSenseNoSense = 0;
constexpr uint8_t kSenseNotReady = 2;
constexpr uint8_t kSenseMediumError = 3;
constexpr uint8_t kSenseHardwareError = 4;
constexpr uint8_t kSenseIllegalRequest = 5;

struct ScsiReply {
    uint8_t targetStatus = 0;  // 0 good, 2 check condition, 8 busy
    uint8_t sense[18] = {};
    std::vector<uint8_t> data;

    // Check condition with fixed-format sense: `senseByte2` whole (flag bits included) and
    // the information field when `information` is given.
    static ScsiReply Check(uint8_t senseByte2, int64_t information = -1);
};

struct ScsiCommand {
    const uint8_t* cdb = nullptr;
    uint8_t cdbLength = 0;
    uint32_t dataLength = 0;
    const std::vector<uint8_t>* dataOut = nullptr;

    uint8_t Opcode() const { return cdb[0]; }
    uint32_t Be32(int at) const { return Platform::LoadBig32(cdb + at); }
    uint32_t Be24(int at) const { return Platform::LoadBig24(cdb + at); }
    uint32_t Be16(int at) const { return Platform::LoadBig16(cdb + at); }
};

class ScsiTarget {
public:
    virtual ~ScsiTarget() = default;
    virtual ScsiReply Execute(const ScsiCommand& command) = 0;
    // Takes a picture as the body's own trigger would; a device that is no camera does nothing.
    virtual void TakePicture() {}
};

// INQUIRY data: vendor at 8, product at 16, revision at 32, blank-padded.
std::vector<uint8_t> InquiryData(const char* vendor, const char* product, const char* revision, uint32_t length);

}  // namespace simscsi
