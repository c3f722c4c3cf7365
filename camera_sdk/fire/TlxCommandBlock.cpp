#include "camera_sdk/fire/TlxCommandBlock.h"

#include "platform/ByteOrder.h"

namespace TethrixSdk {

uint32_t TlxCommandBlock::DescriptorLength() const { return Platform::LoadBig24(&descriptor[7]); }

void TlxCommandBlock::SetDescriptorLength(uint32_t newLength) { Platform::StoreBig24(&descriptor[7], newLength); }

void TlxCommandBlock::SetDescriptorOffset(uint32_t newOffset) { Platform::StoreBig24(&descriptor[4], newOffset); }

TlxDescriptor MakeTlxDescriptor(uint8_t opcode, uint16_t id, uint32_t offset, uint32_t length) {
    TlxDescriptor d{};
    d[0] = opcode;
    Platform::StoreBig16(&d[2], id);
    Platform::StoreBig24(&d[4], offset);
    Platform::StoreBig24(&d[7], length);
    return d;
}

TlxDescriptor MakeInquiryDescriptor() {
    TlxDescriptor d{};
    d[0] = kInquiryOpcode;
    d[4] = uint8_t(kInquiryLength);
    return d;
}

TlxDirection DirectionOf(uint8_t opcode) {
    switch (opcode) {
        case kOpRead:
        case kOpGet:
        case kInquiryOpcode:
            return kFromCamera;
        default:
            return kToCamera;
    }
}

uint32_t TimeoutOf(uint8_t opcode) {
    switch (opcode) {
        case kOpRead:
            return 20000;
        case kOpWrite:
            return 30000;
        case kOpSet:
            return 45000;
        case kOpExecute:
        case kOpExecuteAsync:
            return 60000;
        default:
            return 10000;
    }
}

TlxCommandBlock MakeTlxCommand(uint8_t opcode, uint16_t id, uint8_t* data, uint32_t length, uint32_t offset) {
    TlxCommandBlock block;
    block.command = opcode;
    block.direction = DirectionOf(opcode);
    block.data = data;
    block.length = length;
    block.offset = offset;
    block.descriptor = MakeTlxDescriptor(opcode, id, offset, length);
    block.timeoutMs = TimeoutOf(opcode);
    return block;
}

TlxCommandBlock MakeInquiryCommand(uint8_t* buffer48) {
    TlxCommandBlock block;
    block.command = kInquiryCommand;
    block.direction = kFromCamera;
    block.data = buffer48;
    block.length = kInquiryLength;
    block.descriptor = MakeInquiryDescriptor();
    block.timeoutMs = TimeoutOf(kInquiryOpcode);
    return block;
}

}  // namespace TethrixSdk
