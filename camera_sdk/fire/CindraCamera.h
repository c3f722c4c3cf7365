#pragma once
// One IEEE-1394 camera of the manager's list: its SBP-2 connection, the "TLX1" command
// blocks, time-outs, chunked reads and the retries of transient failures. Commands of
// every camera (and the manager's device handling) are serialised by "CindraMutex".
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "platform/NamedMutex.h"

namespace TethrixSdk {
class Sbp2Initiator;
struct TlxCommandBlock;
}  // namespace TethrixSdk

class CindraCamera {
public:
    static constexpr uint32_t kReadChunk = 0xFE00;
    static constexpr uint32_t kMutexTimeoutMs = 5000;
    // The answer of every command while the manager has marked the camera removed.
    static constexpr uint32_t kMarkedRemoved = 0x14;
    // The process-shared mutex every user of the IEEE-1394 cameras holds around a command.
    static constexpr const char* kMutexName = "CindraMutex";

    explicit CindraCamera(uint32_t driverId);
    virtual ~CindraCamera();
    CindraCamera(const CindraCamera&) = delete;
    CindraCamera& operator=(const CindraCamera&) = delete;

    // Takes the device handle (the camera closes it from now on, also when this fails),
    // starts the connection and logs in.
    uint32_t Create(uint32_t deviceHandle);
    uint32_t Remove();

    uint32_t Inquiry(uint8_t* buffer48);
    uint32_t Open(const char* name, uint16_t id);
    uint32_t Read(uint8_t* buffer, uint32_t length, uint16_t id, uint32_t offset);
    uint32_t Write(uint8_t* buffer, uint32_t length, uint16_t id, uint32_t offset);
    uint32_t Close(uint16_t id);
    uint32_t Get(uint8_t* buffer, uint32_t length, uint16_t id);
    uint32_t Set(uint8_t* buffer, uint32_t length, uint16_t id);
    uint32_t Execute(uint8_t* buffer, uint32_t length, uint16_t id);
    uint32_t ExecuteAsync(uint8_t* buffer, uint32_t length, uint16_t id);
    // Reads of at most kReadChunk bytes queued behind each other, so that the camera goes from one
    // to the next while this computer works (Sbp2Initiator::QueueRead): `buffer` holds `length`
    // rounded up to whole quadlets and is not touched until the read is waited for. A failed
    // queued read is sent once more by ReadAgainAfter, as Read sends a read after that failure.
    uint32_t QueueRead(uint8_t* buffer, uint32_t length, uint16_t id, uint32_t offset, uint64_t* ticket);
    uint32_t WaitQueuedRead(uint64_t ticket);
    // Forgets these queued reads of the caller's (see Sbp2Initiator::DropQueuedReads).
    void DropQueuedReads(std::span<const uint64_t> tickets);
    uint32_t ReadAgainAfter(uint32_t failure, uint8_t* buffer, uint32_t length, uint16_t id, uint32_t offset);
    // The next unsolicited status: 0x1010000 when none, 0x1190000 when not open.
    uint32_t GetStatus(uint8_t* buffer, uint32_t length);

    CindraCamera* GetNext() const { return next_; }
    void SetNext(CindraCamera* next) { next_ = next; }
    uint32_t GetDriverId() const { return driverId_; }
    uint32_t GetDeviceHandle() const { return deviceHandle_; }
    bool IsOpen() const { return open_ != 0; }
    bool IsRemoved() const { return removed_ != 0; }
    void SetRemoved(bool removed) { removed_ = removed ? 1 : 0; }
    TethrixSdk::Sbp2Initiator* Connection() const { return connection_.get(); }

private:
    uint32_t LogIn();
    uint32_t Transact(uint8_t opcode, uint8_t* data, uint32_t length, uint16_t id, uint32_t offset);
    // The checks of every command (open, the mutex, not removed, within the descriptor's 24 bits),
    // then `send` with the command's block while the mutex is held.
    uint32_t WithCommand(uint8_t opcode, uint8_t* data, uint32_t length, uint16_t id, uint32_t offset,
                         const std::function<uint32_t(TethrixSdk::TlxCommandBlock&)>& send);
    uint32_t SendWithRetries(TethrixSdk::TlxCommandBlock& block);
    // The attempts after a first one that gave `result`, as the retry policy has them.
    uint32_t RetryAfter(uint32_t result, TethrixSdk::TlxCommandBlock& block);
    uint32_t Send(TethrixSdk::TlxCommandBlock& block);
    uint32_t SendChunked(TethrixSdk::TlxCommandBlock& block);
    void DropConnection();

    int32_t open_ = 0;
    std::unique_ptr<TethrixSdk::Sbp2Initiator> connection_;
    uint32_t driverId_;
    CindraCamera* next_ = nullptr;
    uint32_t deviceHandle_ = 0;
    std::unique_ptr<Platform::NamedMutex> mutex_;
    int32_t removed_ = 0;
};
