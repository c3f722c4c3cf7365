#pragma once
// The "TLX1" command block that a camera command travels in on the host side, and
// the 12-byte descriptor of it that reaches the camera inside the command ORB.
#include <array>
#include <cstddef>
#include <cstdint>

namespace TethrixSdk {

constexpr uint32_t kTlxSignature = 0x544C5831;  // "TLX1"
constexpr uint32_t kTlxVersion = 3;
constexpr uint32_t kInquiryCommand = 2;
constexpr uint8_t kInquiryOpcode = 0x12;
constexpr uint32_t kInquiryLength = 48;

enum TlxOpcode : uint8_t {
    kOpOpen = 0xE0,
    kOpClose = 0xE1,
    kOpRead = 0xE2,
    kOpWrite = 0xE3,
    kOpGet = 0xE4,
    kOpSet = 0xE5,
    kOpExecute = 0xE6,
    kOpExecuteAsync = 0xE7,
};

enum TlxDirection : uint32_t {
    kFromCamera = 0,
    kToCamera = 1,
};

using TlxDescriptor = std::array<uint8_t, 12>;

struct TlxCommandBlock {
    uint32_t signature = kTlxSignature;
    uint32_t version = kTlxVersion;
    uint32_t command = 0;
    uint32_t direction = kFromCamera;
    uint32_t reserved16 = 0;
    uint32_t length = 0;
    uint32_t offset = 0;
    TlxDescriptor descriptor{};
    uint32_t timeoutMs = 0;
    uint8_t reserved44[8]{};
    uint8_t status[24]{};
    uint32_t reserved76 = 0;
    uint8_t* data = nullptr;

    // Bytes 7-9 of the descriptor: the length the camera is asked to move.
    uint32_t DescriptorLength() const;
    void SetDescriptorLength(uint32_t length);
    void SetDescriptorOffset(uint32_t offset);
};

static_assert(sizeof(TlxCommandBlock) == 88);
static_assert(offsetof(TlxCommandBlock, descriptor) == 28);
static_assert(offsetof(TlxCommandBlock, timeoutMs) == 40);
static_assert(offsetof(TlxCommandBlock, status) == 52);
static_assert(offsetof(TlxCommandBlock, data) == 80);

// The descriptor of a camera command: offset and length keep their low 24 bits.
TlxDescriptor MakeTlxDescriptor(uint8_t opcode, uint16_t id, uint32_t offset, uint32_t length);
TlxDescriptor MakeInquiryDescriptor();

TlxDirection DirectionOf(uint8_t opcode);
uint32_t TimeoutOf(uint8_t opcode);

// A block for one camera command; `data` may be null when `length` is 0.
TlxCommandBlock MakeTlxCommand(uint8_t opcode, uint16_t id, uint8_t* data, uint32_t length, uint32_t offset);
TlxCommandBlock MakeInquiryCommand(uint8_t* buffer48);

}  // namespace TethrixSdk
