#pragma once
// A minimal SBP-2 host for the simulator's own tests: five exposed buffers, one ORB at a
// time, statuses taken from the FIFO without a thread (the simulator pumps inline).
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Fw1394.h"
#include "sim/fire/SimFireBus.h"

struct HostStatus {
    std::array<uint32_t, 8> q{};
    uint32_t Resp() const { return (q[0] >> 28) & 3; }
    uint32_t Sbp() const { return (q[0] >> 16) & 0xFF; }
    bool Unsolicited() const { return (q[0] & 0x80000000u) != 0; }
};

class BareSbp2Host {
public:
    static constexpr uint16_t kRangeId = 0x0042;
    static constexpr uint32_t kFifo = 0, kLoginResponse = 32, kManagementStatus = 64, kOrb = 96, kData = 128;
    static constexpr uint32_t kDataSize = 0xFFFC;

    BareSbp2Host(simfire::SimFireBus& bus, uint32_t camera, uint16_t rangeId = kRangeId);
    ~BareSbp2Host();

    uint32_t OpenError() const { return openError_; }
    uint64_t ManagementAgent() const { return agent_; }
    uint16_t LoginId() const { return loginId_; }
    uint64_t CommandAgent() const { return commandAgent_; }

    // Sends the LOGIN ORB; the status, when one came.
    std::optional<HostStatus> Login();
    std::optional<HostStatus> Reconnect();
    std::optional<HostStatus> Logout();
    // Hands a command ORB to the camera. `out` is sent to the camera (and sets the
    // direction); otherwise `size` bytes come from it. Returns the write's result.
    uint32_t SendCommand(const uint8_t descriptor[12], const std::vector<uint8_t>& out, uint32_t size, bool fromCamera);
    // Takes the next status from the FIFO, if one came.
    std::optional<HostStatus> TakeStatus();
    std::optional<HostStatus> TakeManagementStatus();
    // A command and its status; the data read comes back in `in`.
    std::optional<HostStatus> Command(const uint8_t descriptor[12], const std::vector<uint8_t>& out, uint32_t size,
                                      bool fromCamera, std::vector<uint8_t>* in = nullptr);
    uint32_t WriteRegister(uint32_t offset, uint32_t value);
    const uint8_t* Data() const { return data_.data(); }
    Platform::fw1394::Request& FifoRequest() { return fifoRequest_; }
    Platform::fw1394::Handle Handle() const { return handle_; }

private:
    uint32_t Expose(uint32_t low, uint8_t* buffer, uint32_t length, uint32_t mode1, uint32_t mode2);
    void PostFifoRead();
    void PostManagementRead();
    void PutOrb(const std::array<uint32_t, 8>& orb);
    uint32_t WriteBlock(uint64_t address, const std::vector<uint32_t>& quadlets);
    std::optional<HostStatus> Management(uint32_t q4, bool toManagementBuffer);

    uint16_t rangeId_;
    Platform::fw1394::Handle handle_ = 0;
    uint32_t openError_ = 0;
    uint64_t agent_ = 0;
    uint64_t commandAgent_ = 0;
    uint16_t loginId_ = 0;
    std::array<uint8_t, 32> fifo_{}, response_{}, management_{}, orb_{};
    std::vector<uint8_t> data_;
    Platform::fw1394::Request fifoRequest_, managementRequest_;
    bool fifoPosted_ = false, managementPosted_ = false;
};

// Descriptor helpers.
std::array<uint8_t, 12> Descriptor(uint8_t opcode, uint16_t id, uint32_t offset, uint32_t length);
std::array<uint8_t, 12> InquiryDescriptor(uint8_t length);
uint32_t Be32(const uint8_t* p);
