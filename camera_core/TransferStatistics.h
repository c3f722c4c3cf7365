#pragma once
// Copy throughput of the whole process: the summed time and bytes of every file read from a
// camera, their count, and the ticks of the first shutter (or the last reset) and of the last
// copy. The free functions below work on the process's one set.
#include <cstdint>
#include <mutex>

namespace TethrixCore {

struct TransferCounters {
    bool started = false;
    uint32_t firstTick = 0;
    uint32_t lastTick = 0;
    float milliseconds = 0.0f;
};

class TransferStatistics {
public:
    static TransferStatistics& Process();

    // Zero sums; the clock starts now.
    void Reset();
    void AddSample(int32_t milliseconds, uint32_t bytes);
    // Starts the clock unless it runs already (the shutter of a new picture).
    void StartClock();
    // Megabytes per second of copying time, and the number of copies.
    void GetTransferRate(float& rate, int32_t& count) const;
    // Megabytes per second from the start of the clock to the last copy; 0 while it has not started.
    void GetElapsedRate(float& rate) const;
    TransferCounters GetCounters() const;

private:
    mutable std::mutex mutex_;
    float milliseconds_ = 0.0f;
    float bytes_ = 0.0f;
    int32_t count_ = 0;
    // Whether the clock runs: a tick of 0 is an ordinary moment, the clock wraps.
    bool started_ = false;
    uint32_t firstTick_ = 0;
    uint32_t lastTick_ = 0;
};

void ResetTransferStatistics();
void AddTransferSample(int32_t milliseconds, uint32_t bytes);
void GetTransferRate(float& rate, int32_t& count);
void GetElapsedRate(float& rate);
TransferCounters GetTransferCounters();

}  // namespace TethrixCore
