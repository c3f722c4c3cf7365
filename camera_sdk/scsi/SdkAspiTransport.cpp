#include "camera_sdk/scsi/SdkAspiTransport.h"

#include <cstring>
#include <memory>
#include <new>

#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/LastError.h"
#include "sdk_base/io/SdkUtilities.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace aspi = Platform::aspi;

namespace {

constexpr uint8_t kSenseBytes = 8;
constexpr uint32_t kInquiryPollMs = 10;
constexpr uint32_t kMaxBlocksPerCommand = 0xFFFF;

bool BeginsAha15(const char* identifier) {
    static const char kPrefix[] = "AHA15";
    for (int i = 0; i < 5; ++i) {
        char c = identifier[i];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != kPrefix[i]) return false;
    }
    return true;
}

// The statuses a request block can end in, before adapter and target are looked at.
SdkStatus MapRequestStatus(uint8_t status, bool* final) {
    *final = true;
    switch (status) {
        case aspi::kPending:
        case aspi::kDone:
            return sdk_status::kOk;
        case aspi::kAborted:
            return SdkStatus{aspi::kAborted};
        case aspi::kNoDevice:
            return SdkStatus{aspi::kNoDevice};
        case aspi::kInvalidBlock:
            return SdkStatus{aspi::kInvalidBlock};
        case aspi::kBufferTooBig:
            return sdk_status::kScsiBufferTooBig;
        default:
            *final = false;
            return sdk_status::kOk;
    }
}

}  // namespace

SdkAspiTransport::SdkAspiTransport() {
    library_ = Platform::LoadLibrary(aspi::kModuleName);
    if (library_ == 0) return;
    send_ = reinterpret_cast<aspi::SendCommandEntry>(Platform::GetProcAddress(library_, aspi::kSendEntry));
    supportInfo_ = reinterpret_cast<aspi::SupportInfoEntry>(Platform::GetProcAddress(library_, aspi::kSupportEntry));
    if (supportInfo_ == nullptr) return;
    const uint32_t info = supportInfo_() & 0xFFFF;
    if ((info >> 8) == aspi::kDone) SetAdapterCount(uint8_t(info));
}

SdkAspiTransport::~SdkAspiTransport() {
    send_ = nullptr;
    supportInfo_ = nullptr;
    if (library_ != 0) Platform::FreeLibrary(library_);
}

int32_t SdkAspiTransport::IsReady() const {
    return library_ != 0 && send_ != nullptr && supportInfo_ != nullptr && AdapterCount() > 0 ? 1 : 0;
}

uint32_t SdkAspiTransport::GetSupportInfo() { return supportInfo_ != nullptr ? (supportInfo_() & 0xFFFF) : 0; }

aspi::ExecuteBlock SdkAspiTransport::NewBlock(uint8_t flags, uint8_t cdbLength, uint32_t dataLength,
                                              const void* data) const {
    aspi::ExecuteBlock block;
    std::memset(&block, 0, sizeof block);
    block.command = aspi::kExecute;
    block.adapter = AdapterId();
    block.flags = flags;
    block.target = TargetId();
    block.dataLength = dataLength;
    block.data = dataLength != 0 ? const_cast<void*>(data) : nullptr;
    block.senseLength = kSenseBytes;
    block.cdbLength = cdbLength;
    return block;
}

void SdkAspiTransport::Abandon(aspi::ExecuteBlock& block) {
    aspi::AbortBlock abort;
    std::memset(&abort, 0, sizeof abort);
    abort.command = aspi::kAbort;
    abort.adapter = block.adapter;
    abort.block = &block;
    send_(&abort);
}

SdkStatus SdkAspiTransport::ExecuteSrb(aspi::ExecuteBlock& block) {
    if (send_ == nullptr) return sdk_status::kInvalid;
    std::unique_ptr<Platform::Event> event(new (std::nothrow) Platform::Event(false, false));
    if (!event) return SdkStatus{Platform::kErrorNotEnoughMemory};
    block.event = event.get();
    block.flags |= aspi::kEventNotify;
    send_(&block);
    bool waited = true;
    if (aspi::LoadStatus(block.status) == aspi::kPending) waited = event->Wait(kRequestTimeoutMs) == 0;
    if (!waited || aspi::LoadStatus(block.status) == aspi::kPending) {
        // ASPI still owns the block, its buffer and the event: take them back before they go.
        Abandon(block);
        const uint8_t status = aspi::LoadStatus(block.status);
        if (status == aspi::kPending || status == aspi::kAborted) return sdk_status::kScsiTimedOut;
    }
    if (aspi::LoadStatus(block.status) == aspi::kDone) return sdk_status::kOk;
    return MapStatus(block);
}

SdkStatus SdkAspiTransport::MapStatus(const aspi::ExecuteBlock& block) {
    bool final = false;
    const SdkStatus request = MapRequestStatus(aspi::LoadStatus(block.status), &final);
    if (final) return request;
    switch (block.adapterStatus) {
        case 0:
            break;
        case aspi::kSelectionTimeout:
        case aspi::kDataOverrunUnderrun:
        case aspi::kUnexpectedBusFree:
        case aspi::kPhaseSequenceFailure:
            return FromCode(block.adapterStatus);  // the adapter's own status
        default:
            return sdk_status::kScsiAdapterError;
    }
    if (block.targetStatus == aspi::kBusy) return sdk_status::kScsiTargetBusy;
    if (block.targetStatus != aspi::kGood && block.targetStatus != aspi::kCheckCondition)
        return sdk_status::kScsiAdapterError;
    // The upper bits of the key byte are flags (information valid, end of medium ...).
    switch (block.sense[2] & 0x0F) {
        case 0:
            return sdk_status::kOk;
        case 2:
            return sdk_status::kScsiNotReady;
        case 3:
            return sdk_status::kMediumError;
        case 4:
            return sdk_status::kScsiHardwareError;
        case 5:
            return sdk_status::kScsiIllegalRequest;
        default:
            return sdk_status::kScsiOtherSense;
    }
}

SdkStatus SdkAspiTransport::HostAdapterInquiry(uint8_t adapter) {
    if (send_ == nullptr) return sdk_status::kInvalid;
    aspi::InquiryBlock block;
    std::memset(&block, 0, sizeof block);
    block.command = aspi::kInquire;
    block.adapter = adapter;
    send_(&block);
    const uint64_t deadline = Platform::DeadlineAfter(kRequestTimeoutMs);
    while (aspi::LoadStatus(block.status) == aspi::kPending) {
        if (Platform::NowMs() >= deadline) return sdk_status::kScsiTimedOut;
        BusyWaitMs(kInquiryPollMs);
    }
    if (block.status != aspi::kDone) {
        bool final = false;
        const SdkStatus status = MapRequestStatus(block.status, &final);
        return final ? status : sdk_status::kScsiAdapterError;
    }
    SetAdapterId(adapter);
    if (BeginsAha15(block.identifier)) maxTransfer_ = kSmallAdapterMaxTransfer;
    return sdk_status::kOk;
}

SdkStatus SdkAspiTransport::TestUnitReady() {
    aspi::ExecuteBlock block = NewBlock(aspi::kDataIn, 6, 0, nullptr);
    block.cdb[0] = 0x00;
    return ExecuteSrb(block);
}

SdkStatus SdkAspiTransport::RequestSense(void* buffer, uint32_t length) {
    const uint8_t allocation = uint8_t(length);
    aspi::ExecuteBlock block = NewBlock(aspi::kDataIn, 6, allocation, buffer);
    block.cdb[0] = 0x03;
    block.cdb[4] = allocation;
    return ExecuteSrb(block);
}

SdkStatus SdkAspiTransport::Inquiry(void* buffer, uint32_t length) {
    const uint8_t allocation = uint8_t(length);
    aspi::ExecuteBlock block = NewBlock(aspi::kDataIn, 6, allocation, buffer);
    block.cdb[0] = 0x12;
    block.cdb[4] = allocation;
    return ExecuteSrb(block);
}

SdkStatus SdkAspiTransport::SendDiagnostic() {
    aspi::ExecuteBlock block = NewBlock(aspi::kDataIn, 6, 0, nullptr);
    block.cdb[0] = 0x1D;
    return ExecuteSrb(block);
}

SdkStatus SdkAspiTransport::BlockTransfer(uint8_t opcode, uint8_t flags, uint32_t first, int32_t count, int16_t size,
                                          uint8_t* buffer) {
    if (count <= 0) return sdk_status::kOk;
    if (size <= 0 || buffer == nullptr) return sdk_status::kInvalid;
    const auto blockBytes = uint32_t(size);
    uint32_t perChunk = maxTransfer_ / blockBytes;
    if (perChunk == 0) return sdk_status::kScsiBufferTooBig;
    if (perChunk > kMaxBlocksPerCommand) perChunk = kMaxBlocksPerCommand;
    auto left = uint32_t(count);
    while (left > 0) {
        const uint32_t chunk = uint64_t(left) * blockBytes > maxTransfer_ ? perChunk : left;
        aspi::ExecuteBlock block = NewBlock(flags, 10, chunk * blockBytes, buffer);
        block.cdb[0] = opcode;
        Platform::StoreBig32(&block.cdb[2], first);
        Platform::StoreBig16(&block.cdb[7], uint16_t(chunk));
        const SdkStatus status = ExecuteSrb(block);
        if (status != 0) return status;
        first += chunk;
        buffer += size_t(chunk) * blockBytes;
        left -= chunk;
    }
    return sdk_status::kOk;
}

SdkStatus SdkAspiTransport::ReadBlocks(uint32_t first, int32_t count, int16_t size, void* buffer) {
    return BlockTransfer(0x28, aspi::kDataIn, first, count, size, static_cast<uint8_t*>(buffer));
}

SdkStatus SdkAspiTransport::WriteBlocks(uint32_t first, int32_t count, int16_t size, const void* buffer) {
    return BlockTransfer(0x2A, aspi::kDataOut, first, count, size,
                         const_cast<uint8_t*>(static_cast<const uint8_t*>(buffer)));
}

SdkStatus SdkAspiTransport::VerifyBlocks(uint32_t first, int32_t count, uint32_t* failing) {
    if (count < 0 || uint32_t(count) > kMaxBlocksPerCommand) return sdk_status::kInvalid;
    aspi::ExecuteBlock block = NewBlock(aspi::kDataOut, 10, 0, nullptr);
    block.cdb[0] = 0x2F;
    Platform::StoreBig32(&block.cdb[2], first);
    Platform::StoreBig16(&block.cdb[7], uint16_t(count));
    const SdkStatus status = ExecuteSrb(block);
    if (failing == nullptr) return status;
    if (status == 0) *failing = 0;
    if (status == sdk_status::kMediumError) {
        *failing = Platform::LoadBig32(&block.sense[3]);
    }
    return status;
}

SdkStatus SdkAspiTransport::MemoryTransfer(uint8_t opcode, uint8_t flags, uint32_t address, uint32_t length,
                                           uint8_t selector, uint8_t* buffer) {
    if (length != 0 && buffer == nullptr) return sdk_status::kInvalid;
    while (length != 0) {
        const uint32_t chunk = length < maxTransfer_ ? length : maxTransfer_;
        aspi::ExecuteBlock block = NewBlock(flags, 10, chunk, buffer);
        block.cdb[0] = opcode;
        Platform::StoreBig32(&block.cdb[1], address);
        Platform::StoreBig32(&block.cdb[5], chunk);
        block.cdb[9] = selector;
        const SdkStatus status = ExecuteSrb(block);
        if (status != 0) return status;
        address += chunk;
        buffer += chunk;
        length -= chunk;
    }
    return sdk_status::kOk;
}

SdkStatus SdkAspiTransport::VendorRead(uint32_t address, uint32_t length, uint8_t selector, void* buffer) {
    return MemoryTransfer(0xED, aspi::kDataIn, address, length, selector, static_cast<uint8_t*>(buffer));
}

SdkStatus SdkAspiTransport::VendorWrite(uint32_t address, uint32_t length, uint8_t selector, const void* buffer) {
    return MemoryTransfer(0xEC, aspi::kDataOut, address, length, selector,
                          const_cast<uint8_t*>(static_cast<const uint8_t*>(buffer)));
}

SdkStatus SdkAspiTransport::VendorCommand(uint8_t subType, uint32_t length, void* buffer, uint32_t first,
                                          uint32_t second) {
    const bool toCamera = subType == 5 || subType == 12 || subType == 16;
    if (length != 0 && buffer == nullptr) return sdk_status::kInvalid;
    aspi::ExecuteBlock block = NewBlock(toCamera ? aspi::kDataOut : aspi::kDataIn, 10, length, buffer);
    block.cdb[0] = 0xEE;
    block.cdb[1] = subType;
    Platform::StoreBig24(&block.cdb[4], first);
    Platform::StoreBig24(&block.cdb[7], second);
    const SdkStatus status = ExecuteSrb(block);
    return status == sdk_status::kScsiNotReady ? sdk_status::kVendorNotReady : status;
}

SdkStatus SdkAspiTransport::VendorTaggedRead(const uint8_t* selector, uint8_t length, void* buffer) {
    if (selector == nullptr || (length != 0 && buffer == nullptr)) return sdk_status::kInvalid;
    aspi::ExecuteBlock block = NewBlock(aspi::kDataIn, 10, length, buffer);
    block.cdb[0] = 0xEF;
    std::memcpy(&block.cdb[1], selector, 4);
    block.cdb[8] = length;
    return ExecuteSrb(block);
}

}  // namespace TethrixSdk
