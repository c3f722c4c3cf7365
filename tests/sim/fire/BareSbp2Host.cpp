#include "BareSbp2Host.h"

#include <cstring>

using namespace Platform::fw1394;

uint32_t Be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

namespace {

void PutBe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

HostStatus Decode(const uint8_t* block) {
    HostStatus s;
    for (size_t i = 0; i < 8; ++i) s.q[i] = Be32(block + 4 * i);
    return s;
}

}  // namespace

std::array<uint8_t, 12> Descriptor(uint8_t opcode, uint16_t id, uint32_t offset, uint32_t length) {
    return {opcode,
            0,
            uint8_t(id >> 8),
            uint8_t(id),
            uint8_t(offset >> 16),
            uint8_t(offset >> 8),
            uint8_t(offset),
            uint8_t(length >> 16),
            uint8_t(length >> 8),
            uint8_t(length),
            0,
            0};
}

std::array<uint8_t, 12> InquiryDescriptor(uint8_t length) { return {0x12, 0, 0, 0, length, 0, 0, 0, 0, 0, 0, 0}; }

BareSbp2Host::BareSbp2Host(simfire::SimFireBus& bus, uint32_t camera, uint16_t rangeId)
    : rangeId_(rangeId), data_(kDataSize, 0) {
    openError_ = Open(bus.DevicePath(camera), &handle_);
    if (openError_) return;
    uint8_t rom[108];
    Request read;
    if (Read(handle_, 0xFFFFF0000400ull, rom, sizeof rom, read) == 0) {
        uint32_t unit = 0;
        for (uint32_t i = 0; i < 27; ++i)
            if (rom[4 * i] == 0xD1) {
                unit = Be32(rom + 4 * i) & 0xFFFFFF;
                break;
            }
        for (uint32_t i = unit; i < 27; ++i)
            if (rom[4 * i] == 0x54) {
                agent_ = 0xFFFFF0000000ull + 4ull * (Be32(rom + 4 * i) & 0xFFFFFF);
                break;
            }
    }
    Expose(kFifo, fifo_.data(), 32, 2, 2);
    Expose(kLoginResponse, response_.data(), 12, 3, 0);
    Expose(kManagementStatus, management_.data(), 32, 2, 2);
    Expose(kOrb, orb_.data(), 32, 3, 0);
    Expose(kData, data_.data(), kDataSize, 3, 0);
    PostFifoRead();
}

BareSbp2Host::~BareSbp2Host() {
    if (handle_) Close(handle_);
}

uint32_t BareSbp2Host::Expose(uint32_t low, uint8_t* buffer, uint32_t length, uint32_t mode1, uint32_t mode2) {
    RangeRecord r;
    r.length = length;
    r.addressHigh = rangeId_;
    r.addressLow = low;
    r.mode1 = mode1;
    r.mode2 = mode2;
    r.buffer = buffer;
    return Control(handle_, kIoctlExpose, &r, nullptr);
}

void BareSbp2Host::PostFifoRead() {
    RangeRecord r;
    r.length = 32;
    r.addressHigh = rangeId_;
    r.addressLow = kFifo;
    r.buffer = fifo_.data();
    const uint32_t rc = Control(handle_, kIoctlWaitWrite, &r, &fifoRequest_);
    fifoPosted_ = rc == 0 || rc == kPending;
}

void BareSbp2Host::PostManagementRead() {
    RangeRecord r;
    r.length = 32;
    r.addressHigh = rangeId_;
    r.addressLow = kManagementStatus;
    r.buffer = management_.data();
    const uint32_t rc = Control(handle_, kIoctlWaitWrite, &r, &managementRequest_);
    managementPosted_ = rc == 0 || rc == kPending;
}

std::optional<HostStatus> BareSbp2Host::TakeStatus() {
    if (!fifoPosted_ || fifoRequest_.IsPending()) return std::nullopt;
    if (GetResult(handle_, fifoRequest_, false, nullptr) != 0) return std::nullopt;
    HostStatus s = Decode(fifo_.data());
    PostFifoRead();
    return s;
}

std::optional<HostStatus> BareSbp2Host::TakeManagementStatus() {
    if (!managementPosted_ || managementRequest_.IsPending()) return std::nullopt;
    managementPosted_ = false;
    if (GetResult(handle_, managementRequest_, false, nullptr) != 0) return std::nullopt;
    return Decode(management_.data());
}

void BareSbp2Host::PutOrb(const std::array<uint32_t, 8>& orb) {
    for (size_t i = 0; i < 8; ++i) PutBe32(orb_.data() + 4 * i, orb[i]);
}

uint32_t BareSbp2Host::WriteBlock(uint64_t address, const std::vector<uint32_t>& quadlets) {
    std::vector<uint8_t> bytes(quadlets.size() * 4);
    for (size_t i = 0; i < quadlets.size(); ++i) PutBe32(&bytes[4 * i], quadlets[i]);
    Request w;
    return Write(handle_, address, bytes.data(), uint32_t(bytes.size()), w);
}

std::optional<HostStatus> BareSbp2Host::Management(uint32_t q4, bool toManagementBuffer) {
    const uint32_t status = toManagementBuffer ? kManagementStatus : kFifo;
    const bool login = ((q4 >> 16) & 0xF) == 0;
    PutOrb({0, 0, login ? rangeId_ : 0u, login ? kLoginResponse : 0u, q4, login ? 12u : 0u, rangeId_, status});
    if (toManagementBuffer) PostManagementRead();
    if (WriteBlock(agent_, {rangeId_, kOrb}) != 0) return std::nullopt;
    std::optional<HostStatus> s = toManagementBuffer ? TakeManagementStatus() : TakeStatus();
    if (login && s && s->Resp() == 0 && s->Sbp() == 0) {
        loginId_ = uint16_t(Be32(response_.data()) & 0xFFFF);
        commandAgent_ = (uint64_t(Be32(response_.data() + 4) & 0xFFFF) << 32) | Be32(response_.data() + 8);
    }
    return s;
}

std::optional<HostStatus> BareSbp2Host::Login() { return Management(0x90300000u, false); }
std::optional<HostStatus> BareSbp2Host::Reconnect() { return Management(0x80030000u | loginId_, true); }
std::optional<HostStatus> BareSbp2Host::Logout() { return Management(0x80070000u | loginId_, false); }

uint32_t BareSbp2Host::SendCommand(const uint8_t d[12], const std::vector<uint8_t>& out, uint32_t size,
                                   bool fromCamera) {
    if (!out.empty()) std::memcpy(data_.data(), out.data(), out.size());
    const uint32_t q4 = 0x80000000u | (fromCamera ? 0x08000000u : 0) | 0x02000000u | 0x00800000u | (size & 0xFFFF);
    PutOrb({0x80000000u, 0, rangeId_, kData, q4, Be32(d), Be32(d + 4), Be32(d + 8)});
    return WriteBlock(commandAgent_ + 8, {rangeId_, kOrb});
}

std::optional<HostStatus> BareSbp2Host::Command(const uint8_t d[12], const std::vector<uint8_t>& out, uint32_t size,
                                                bool fromCamera, std::vector<uint8_t>* in) {
    if (SendCommand(d, out, size, fromCamera) != 0) return std::nullopt;
    std::optional<HostStatus> s = TakeStatus();
    if (in) in->assign(data_.begin(), data_.begin() + size);
    return s;
}

uint32_t BareSbp2Host::WriteRegister(uint32_t offset, uint32_t value) {
    return WriteBlock(commandAgent_ + offset, {value});
}
