#include "camera_sdk/fire/CindraCamera.h"

#include <cstring>
#include <functional>
#include <string_view>

#include "camera_sdk/fire/CindraRetryPolicy.h"
#include "camera_sdk/fire/Sbp2Initiator.h"
#include "camera_sdk/fire/TlxCommandBlock.h"
#include "platform/Clock.h"
#include "platform/Fw1394.h"
#include "platform/LastError.h"
#include "sdk_base/status/FireStatus.h"

using namespace TethrixSdk;

namespace {

constexpr uint64_t kDescriptorSpan = 0x1000000;
constexpr uint32_t kMaxLogins = 2;

class MutexHold {
public:
    explicit MutexHold(Platform::NamedMutex& mutex) : mutex_(mutex) {}
    ~MutexHold() {
        if (held_) mutex_.Unlock();
    }
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;
    uint32_t Acquire(uint32_t ms) {
        const uint32_t rc = mutex_.Lock(ms);
        held_ = rc == 0;
        return rc;
    }

private:
    Platform::NamedMutex& mutex_;
    bool held_ = false;
};

bool NamesResourceFork(const uint8_t* data, uint32_t length) {
    if (data == nullptr) return false;
    return std::string_view(reinterpret_cast<const char*>(data), length).find("resource.frk") != std::string_view::npos;
}

}  // namespace

CindraCamera::CindraCamera(uint32_t driverId) : driverId_(driverId) {}

CindraCamera::~CindraCamera() {
    if (IsOpen()) Remove();
    DropConnection();
}

void CindraCamera::DropConnection() {
    if (connection_) connection_->Shutdown();
    // Closing the handle completes the connection's pending driver requests first.
    if (deviceHandle_ != 0) Platform::fw1394::Close(deviceHandle_);
    deviceHandle_ = 0;
    connection_.reset();
}

uint32_t CindraCamera::Create(uint32_t deviceHandle) {
    if (IsOpen()) return 0;
    deviceHandle_ = deviceHandle;
    connection_ = std::make_unique<Sbp2Initiator>();
    uint32_t rc = connection_->Initialize(deviceHandle);
    if (rc == 0) rc = LogIn();
    if (rc == 0) {
        mutex_ = std::make_unique<Platform::NamedMutex>(kMutexName);
        rc = mutex_->Error();
    }
    if (rc != 0) {
        mutex_.reset();
        DropConnection();
        return rc;
    }
    open_ = 1;
    return 0;
}

uint32_t CindraCamera::LogIn() {
    uint32_t rc = connection_->Login();
    for (uint32_t attempt = 1; rc != 0 && attempt < kMaxLogins; ++attempt) {
        connection_->Logout();
        rc = connection_->Login();
    }
    return rc;
}

uint32_t CindraCamera::Remove() {
    if (!IsOpen()) return fire_status::kNotOpen;
    connection_->Logout();
    DropConnection();
    mutex_.reset();
    open_ = 0;
    return 0;
}

uint32_t CindraCamera::Inquiry(uint8_t* buffer48) {
    if (!IsOpen()) return fire_status::kNotOpen;
    TlxCommandBlock block = MakeInquiryCommand(buffer48);
    return connection_->ExecuteCommand(block);
}

uint32_t CindraCamera::Open(const char* name, uint16_t id) {
    if (name == nullptr) return Platform::fw1394::kInvalidParameter;
    const uint32_t length = uint32_t(std::strlen(name)) + 1;
    return Transact(kOpOpen, reinterpret_cast<uint8_t*>(const_cast<char*>(name)), length, id, 0);
}

uint32_t CindraCamera::Read(uint8_t* buffer, uint32_t length, uint16_t id, uint32_t offset) {
    return Transact(kOpRead, buffer, length, id, offset);
}

uint32_t CindraCamera::Write(uint8_t* buffer, uint32_t length, uint16_t id, uint32_t offset) {
    return Transact(kOpWrite, buffer, length, id, offset);
}

uint32_t CindraCamera::Close(uint16_t id) { return Transact(kOpClose, nullptr, 0, id, 0); }

uint32_t CindraCamera::Get(uint8_t* buffer, uint32_t length, uint16_t id) {
    return Transact(kOpGet, buffer, length, id, 0);
}

uint32_t CindraCamera::Set(uint8_t* buffer, uint32_t length, uint16_t id) {
    return Transact(kOpSet, buffer, length, id, 0);
}

uint32_t CindraCamera::Execute(uint8_t* buffer, uint32_t length, uint16_t id) {
    return Transact(kOpExecute, buffer, length, id, 0);
}

uint32_t CindraCamera::ExecuteAsync(uint8_t* buffer, uint32_t length, uint16_t id) {
    return Transact(kOpExecuteAsync, buffer, length, id, 0);
}

uint32_t CindraCamera::GetStatus(uint8_t* buffer, uint32_t length) {
    if (!IsOpen()) return fire_status::kNotOpen;
    return connection_->GetUnsolicitedStatus(buffer, length);
}

uint32_t CindraCamera::Transact(uint8_t opcode, uint8_t* data, uint32_t length, uint16_t id, uint32_t offset) {
    return WithCommand(opcode, data, length, id, offset,
                       [this](TlxCommandBlock& block) { return SendWithRetries(block); });
}

uint32_t CindraCamera::WithCommand(uint8_t opcode, uint8_t* data, uint32_t length, uint16_t id, uint32_t offset,
                                   const std::function<uint32_t(TlxCommandBlock&)>& send) {
    if (!IsOpen()) return fire_status::kNotOpen;
    MutexHold hold(*mutex_);
    const uint32_t waited = hold.Acquire(kMutexTimeoutMs);
    if (waited != 0) return waited;
    if (IsRemoved()) return kMarkedRemoved;
    // The descriptor carries 24-bit offsets and lengths; wider ones would address other bytes.
    if (uint64_t(offset) + length > kDescriptorSpan) return Platform::kErrorFileTooLarge;
    TlxCommandBlock block = MakeTlxCommand(opcode, id, data, length, offset);
    return send(block);
}

uint32_t CindraCamera::SendWithRetries(TlxCommandBlock& block) { return RetryAfter(Send(block), block); }

uint32_t CindraCamera::RetryAfter(uint32_t result, TlxCommandBlock& block) {
    CindraRetryPolicy policy;
    for (std::optional<uint32_t> pause = policy.After(result); pause; pause = policy.After(result)) {
        Platform::SleepMs(*pause);
        result = Send(block);
    }
    return result;
}

uint32_t CindraCamera::QueueRead(uint8_t* buffer, uint32_t length, uint16_t id, uint32_t offset, uint64_t* ticket) {
    *ticket = 0;
    if (length > kReadChunk) return Platform::fw1394::kInvalidParameter;
    return WithCommand(kOpRead, buffer, length, id, offset,
                       [&](TlxCommandBlock& block) { return connection_->QueueRead(block, ticket); });
}

uint32_t CindraCamera::WaitQueuedRead(uint64_t ticket) {
    if (!IsOpen()) return fire_status::kNotOpen;
    return connection_->WaitQueuedRead(ticket);
}

void CindraCamera::DropQueuedReads(std::span<const uint64_t> tickets) {
    if (IsOpen()) connection_->DropQueuedReads(tickets);
}

uint32_t CindraCamera::ReadAgainAfter(uint32_t failure, uint8_t* buffer, uint32_t length, uint16_t id,
                                      uint32_t offset) {
    return WithCommand(kOpRead, buffer, length, id, offset, [&](TlxCommandBlock& block) {
        // A camera that no longer knows the login is sent the read once more after a new one,
        // as every command is.
        if (failure == fire_status::kLoginIdUnknown) failure = Send(block);
        return RetryAfter(failure, block);
    });
}

uint32_t CindraCamera::Send(TlxCommandBlock& block) {
    uint32_t rc;
    if (block.direction == kFromCamera && block.length > kReadChunk) {
        rc = SendChunked(block);
    } else {
        TlxCommandBlock copy = block;
        rc = connection_->ExecuteCommand(copy);
        std::memcpy(block.status, copy.status, sizeof block.status);
    }
    if (rc == fire_status::kObjectNotFound && block.command == kOpExecute &&
        NamesResourceFork(block.data, block.length))
        return 0;
    return rc;
}

uint32_t CindraCamera::SendChunked(TlxCommandBlock& block) {
    uint32_t remaining = block.length;
    uint32_t offset = block.offset;
    uint8_t* data = block.data;
    while (remaining > 0) {
        const uint32_t chunk = remaining > kReadChunk ? kReadChunk : remaining;
        TlxCommandBlock part = block;
        part.data = data;
        part.length = chunk;
        part.offset = offset;
        part.SetDescriptorOffset(offset);
        part.SetDescriptorLength(chunk);
        const uint32_t rc = connection_->ExecuteCommand(part);
        std::memcpy(block.status, part.status, sizeof block.status);
        if (rc != 0) return rc;
        remaining -= chunk;
        offset += chunk;
        data += chunk;
    }
    return 0;
}
