#include "camera_sdk/fire/SdkFireFileStream.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include <tethrix_fire.h>
#include "camera_sdk/fire/CindraCamera.h"
#include "camera_sdk/fire/Sbp2Initiator.h"
#include "camera_sdk/fire/SdkFireCamera.h"

namespace TethrixSdk {

namespace {

constexpr uint32_t kPiece = CindraCamera::kReadChunk;
// How many chunks are queued after the one being taken, at most.
constexpr uint32_t kChunksAhead = 3;

uint32_t PiecesOf(uint32_t count) { return (count + kPiece - 1) / kPiece; }

}  // namespace

SdkFireFileStream::SdkFireFileStream(SdkFireCamera& camera, uint16_t id, uint32_t size, uint32_t chunk)
    : camera_(camera), id_(id), size_(size), chunk_(std::max<uint32_t>(chunk, 1)) {
    // The pieces of the chunk being taken are queued too: all of them fit the camera's queue.
    const uint32_t fit = Sbp2Initiator::kMaxQueuedReads / PiecesOf(chunk_);
    const uint32_t ahead = std::clamp<uint32_t>(fit > 1 ? fit - 1 : 1, 1, kChunksAhead);
    // Whole quadlets: the camera writes the rounded length of the last piece.
    const size_t bytes = (size_t(chunk_) + 3) & ~size_t(3);
    ring_.resize(ahead + 1);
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
    uint32_t queued = 0;
    for (uint32_t next = 0; next < chunks; ++next) {
        SdkStatus status = ready();
        if (status != 0) return status;
        for (; queued < chunks && queued < next + ring_.size(); ++queued) {
            Chunk& chunk = ring_[queued % ring_.size()];
            chunk.offset = queued * chunk_;
            chunk.count = std::min(chunk_, size_ - chunk.offset);
            Queue(chunk);
        }
        Chunk& chunk = ring_[next % ring_.size()];
        status = Collect(chunk);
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

SdkStatus SdkFireFileStream::Collect(Chunk& chunk) {
    for (uint32_t piece = 0; piece < chunk.tickets.size(); ++piece) {
        const uint32_t at = piece * kPiece;
        const uint32_t count = std::min(kPiece, chunk.count - at);
        const uint64_t ticket = std::exchange(chunk.tickets[piece], 0);
        CindraCamera* connection = ticket != 0 ? Connection() : nullptr;
        SdkStatus status = sdk_status::kOk;
        if (connection == nullptr) {
            status = camera_.ReadCameraFile(chunk.buffer + at, count, id_, chunk.offset + at);
        } else if (const uint32_t failure = connection->WaitQueuedRead(ticket); failure != 0) {
            // The read goes once more on its own, after the reads queued behind it are settled.
            DropQueue();
            status = FromCode(
                int32_t(connection->ReadAgainAfter(failure, chunk.buffer + at, count, id_, chunk.offset + at)));
        }
        if (status != 0) return status;
    }
    return sdk_status::kOk;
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
