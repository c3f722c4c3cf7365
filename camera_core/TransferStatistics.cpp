#include "camera_core/TransferStatistics.h"

#include "camera_core/TickCount.h"

namespace TethrixCore {

namespace {

constexpr float kBytesPerMegabyte = 1048576.0f;

float Rate(float bytes, float seconds) { return seconds == 0.0f ? 0.0f : (bytes / kBytesPerMegabyte) / seconds; }

}  // namespace

TransferStatistics& TransferStatistics::Process() {
    static TransferStatistics statistics;
    return statistics;
}

void TransferStatistics::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    milliseconds_ = 0.0f;
    bytes_ = 0.0f;
    count_ = 0;
    started_ = true;
    firstTick_ = lastTick_ = TickCount();
}

void TransferStatistics::AddSample(int32_t milliseconds, uint32_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    milliseconds_ += static_cast<float>(milliseconds);
    bytes_ += static_cast<float>(bytes);
    ++count_;
    lastTick_ = TickCount();
}

void TransferStatistics::StartClock() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (started_) return;
    started_ = true;
    firstTick_ = TickCount();
}

void TransferStatistics::GetTransferRate(float& rate, int32_t& count) const {
    std::lock_guard<std::mutex> lock(mutex_);
    rate = Rate(bytes_, milliseconds_ * 0.001f);
    count = count_;
}

void TransferStatistics::GetElapsedRate(float& rate) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint32_t elapsed = lastTick_ - firstTick_;
    rate = started_ ? Rate(bytes_, static_cast<float>(elapsed) * 0.001f) : 0.0f;
}

TransferCounters TransferStatistics::GetCounters() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {started_, firstTick_, lastTick_, milliseconds_};
}

void ResetTransferStatistics() { TransferStatistics::Process().Reset(); }
void AddTransferSample(int32_t milliseconds, uint32_t bytes) {
    TransferStatistics::Process().AddSample(milliseconds, bytes);
}
void GetTransferRate(float& rate, int32_t& count) { TransferStatistics::Process().GetTransferRate(rate, count); }
void GetElapsedRate(float& rate) { TransferStatistics::Process().GetElapsedRate(rate); }
TransferCounters GetTransferCounters() { return TransferStatistics::Process().GetCounters(); }

}  // namespace TethrixCore
