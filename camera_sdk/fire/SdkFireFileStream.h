#pragma once
// A file of an IEEE-1394 camera read from its start in chunks that are handed over in order,
// while the reads of the next chunks are queued behind each other, some 50 ms of the bus's time
// ahead: the bus carries them while the chunk before is written and reported, and through a stall
// of this computer shorter than that, and the camera goes from one read to the next without
// waiting for it. Everything runs on the caller's thread. The camera's connection is looked up by
// its device handle at every step, so a camera removed while a chunk is taken (a client's call
// within its progress report may see to that) ends the reading as a read of a removed camera
// ends; a camera that leaves the bus ends it as removed, however the reading learns of it.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sdk_base/status/SdkStatus.h"

class CindraCamera;

namespace TethrixSdk {

class SdkFireCamera;

class SdkFireFileStream {
public:
    // Takes `count` bytes of the file; 0 to go on, anything else stops the reading.
    using Taker = std::function<SdkStatus(const uint8_t* bytes, uint32_t count)>;

    // The first `size` bytes of the file open under transfer id `id`, in chunks of `chunk` bytes.
    SdkFireFileStream(SdkFireCamera& camera, uint16_t id, uint32_t size, uint32_t chunk);
    // Waits out the reads still queued: their data is never handed over.
    ~SdkFireFileStream();
    SdkFireFileStream(const SdkFireFileStream&) = delete;
    SdkFireFileStream& operator=(const SdkFireFileStream&) = delete;

    // Hands every chunk to `take`: 0, the first failure of a read (each failed read is sent once
    // more as any read is, with its waits and attempts), or what `take` answered to stop. `ready`
    // is the camera's check before each chunk (its removal, its events), whose failure stops too.
    SdkStatus Run(const std::function<SdkStatus()>& ready, const Taker& take);

private:
    struct Chunk {
        uint32_t offset = 0;
        uint32_t count = 0;
        uint8_t* buffer = nullptr;
        std::vector<uint64_t> tickets;  // one per piece; 0: not queued, read when its turn comes
    };

    CindraCamera* Connection() const;
    void Queue(Chunk& chunk);
    SdkStatus Collect(Chunk& chunk, const std::function<SdkStatus()>& ready);
    // Forgets this stream's queued reads, whose chunks are then read when their turn comes; the
    // reads of other callers (a copy within this one's progress report) go on.
    void DropQueue();
    // The answer of a reading whose read failed with `status`: a camera that left the bus is a
    // removed camera, of which `ready` tells the client at once.
    static SdkStatus Failed(SdkStatus status, const std::function<SdkStatus()>& ready);

    SdkFireCamera& camera_;
    uint16_t id_;
    uint32_t size_;
    uint32_t chunk_;
    std::vector<Chunk> ring_;  // the chunk being taken and those queued after it
    uint32_t next_ = 0;        // the chunk being taken
    uint32_t queued_ = 0;      // the chunks set up for reading so far
    std::unique_ptr<uint8_t[]> buffers_;
};

}  // namespace TethrixSdk
