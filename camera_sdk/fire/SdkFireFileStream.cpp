#include "camera_sdk/fire/SdkFireFileStream.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include <tethrix_fire.h>
#include "camera_sdk/fire/CindraCamera.h"
#include "camera_sdk/fire/Sbp2Initiator.h"
#include "camera_sdk/fire/SdkFireCamera.h"
#include "platform/Fw1394.h"

namespace TethrixSdk {

namespace {

constexpr uint32_t kPiece = CindraCamera::kReadChunk;
// The bus time the chunks queued after the one being taken cover, at the S400 speed the reads ask
// for (400 Mbit, 50,000 bytes a millisecond): 2.5 MB, which bounds the memory they take.
constexpr uint64_t kAheadMs = 50;
constexpr uint64_t kS400BytesPerMs = 50000;

uint32_t PiecesOf(uint32_t count) { return (count + kPiece - 1) / kPiece; }

// How many chunks are queued after the one being taken: at least one, as many as cover the bus
// time ahead, and no more than the file has or the camera's queue takes (the pieces of the chunk
// being taken are queued too).
uint32_t ChunksAhead(uint32_t size, uint32_t chunk) {
    const uint64_t byTime = (kAheadMs * kS400BytesPerMs + chunk - 1) / chunk;
    const uint32_t fit = Sbp2Initiator::kMaxQueuedReads / PiecesOf(chunk);
    const uint64_t inFile = (uint64_t(size) + chunk - 1) / chunk;
    const uint64_t ahead = std::min({byTime, uint64_t(fit > 1 ? fit - 1 : 1), inFile > 1 ? inFile - 1 : 1});
    return uint32_t(std::max<uint64_t>(ahead, 1));
}

}  // namespace

SdkFireFileStream::SdkFireFileStream(SdkFireCamera& camera, uint16_t id, uint32_t size, uint32_t chunk)
    : camera_(camera), id_(id), size_(size), chunk_(std::max<uint32_t>(chunk, 1)) {
    // Whole quadlets: the camera writes the rounded length of the last piece.
    const size_t bytes = (size_t(chunk_) + 3) & ~size_t(3);
    ring_.resize(ChunksAhead(size_, chunk_) + 1);
    buffers_.reset(new (std::nothrow) uint8_t[bytes * ring_.size()]);
    for (size_t i = 0; i < ring_.size() && buffers_; ++i) ring_[i].buffer = buffers_.get() + i * bytes;
}

SdkFireFileStream::~SdkFireFileStream() { DropQueue(); }

CindraCamera* SdkFireFileStream::Connection() const {
    CindraCamera* connection = nullptr;
    ProTethrix::ValidateCameraHandle(camera_.DeviceHandle(), &connection);
    return connection;
}

SdkStatus SdkFireFileStream::Run(const std::function<SdkStatus()>& ready, const Taker& take) {
    if (!buffers_) return sdk_status::kNoImageList;
    const uint32_t chunks = (size_ + chunk_ - 1) / chunk_;
    for (next_ = 0; next_ < chunks; ++next_) {
        SdkStatus status = ready();
        if (status != 0) return status;
        for (; queued_ < chunks && queued_ < next_ + ring_.size(); ++queued_) {
            Chunk& chunk = ring_[queued_ % ring_.size()];
            chunk.offset = queued_ * chunk_;
            chunk.count = std::min(chunk_, size_ - chunk.offset);
            Queue(chunk);
        }
        Chunk& chunk = ring_[next_ % ring_.size()];
        status = Collect(chunk, ready);
        if (status == 0) status = take(chunk.buffer, chunk.count);
        if (status != 0) return status;
    }
    return sdk_status::kOk;
}

void SdkFireFileStream::Queue(Chunk& chunk) {
    chunk.tickets.assign(PiecesOf(chunk.count), 0);
    CindraCamera* connection = Connection();
    if (connection == nullptr) return;
    for (uint32_t piece = 0; piece < chunk.tickets.size(); ++piece) {
        const uint32_t at = piece * kPiece;
        // A read that cannot be queued is read when its turn comes, and fails then if it must.
        if (connection->QueueRead(chunk.buffer + at, std::min(kPiece, chunk.count - at), id_, chunk.offset + at,
                                  &chunk.tickets[piece]) != 0)
            return;
    }
}

SdkStatus SdkFireFileStream::Collect(Chunk& chunk, const std::function<SdkStatus()>& ready) {
    for (uint32_t piece = 0; piece < chunk.tickets.size(); ++piece) {
        const uint32_t at = piece * kPiece;
        const uint32_t count = std::min(kPiece, chunk.count - at);
        const uint64_t ticket = std::exchange(chunk.tickets[piece], 0);
        CindraCamera* connection = ticket != 0 ? Connection() : nullptr;
        SdkStatus status = sdk_status::kOk;
        if (connection == nullptr) {
            status = camera_.ReadCameraFile(chunk.buffer + at, count, id_, chunk.offset + at);
        } else if (const uint32_t failure = connection->WaitQueuedRead(ticket); failure != 0) {
            // The read goes once more on its own, after this stream's reads queued behind it are
            // settled (the rest of this chunk is read in turn); the chunks after this one are
            // queued again at once, so that the bus carries them while the read waits to go again.
            DropQueue();
            if (failure == Platform::fw1394::kNotConnected) return Failed(FromCode(int32_t(failure)), ready);
            for (uint32_t again = next_ + 1; again < queued_; ++again) Queue(ring_[again % ring_.size()]);
            status = FromCode(
                int32_t(connection->ReadAgainAfter(failure, chunk.buffer + at, count, id_, chunk.offset + at)));
        }
        if (status != 0) return Failed(status, ready);
    }
    return sdk_status::kOk;
}

SdkStatus SdkFireFileStream::Failed(SdkStatus status, const std::function<SdkStatus()>& ready) {
    if (ToCode(status) != int32_t(Platform::fw1394::kNotConnected)) return status;
    // The device is gone: whether the removal notice came before the read or after it, the client
    // hears of a removed camera, and the camera's removal reaches it now.
    sdk_status::Ignore(ready(), "the camera left the bus: the reading answers that it is removed");
    return sdk_status::kNoMore;
}

void SdkFireFileStream::DropQueue() {
    std::vector<uint64_t> tickets;
    for (Chunk& chunk : ring_) {
        for (uint64_t& ticket : chunk.tickets) {
            if (ticket != 0) tickets.push_back(std::exchange(ticket, 0));
        }
    }
    if (tickets.empty()) return;
    if (CindraCamera* connection = Connection()) connection->DropQueuedReads(tickets);
}

}  // namespace TethrixSdk
