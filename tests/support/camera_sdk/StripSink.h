#pragma once
// The caller's side of a strip render: hands out the buffers strips are written to, keeps a copy
// of every strip delivered, and can answer with no buffer after a chosen strip. Buffers are filled
// with a known byte first, so bytes a render must not write (pad bytes) can be checked.
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include <tethrix_sdk.h>

class StripSink {
public:
    // freshBuffers: a new buffer (filled again) for every strip instead of the same one.
    explicit StripSink(uint32_t bytes, uint8_t fill = 0xAA, bool freshBuffers = false)
        : bytes_(bytes), fill_(fill), fresh_(freshBuffers) {
        NewBuffer();
    }

    SdkImageBuffer Record() {
        SdkImageBuffer record{};
        record.buffer = buffers_.front().data();
        record.size = bytes_;
        record.user = this;
        record.strip = &StripSink::Callback;
        return record;
    }

    // After the k-th strip (counting from 1) the callback answers with no buffer.
    void NullAfter(int32_t strip) { nullAfter_ = strip; }

    struct Delivery {
        const void* buffer;
        uint32_t bytes;
    };
    const std::vector<Delivery>& Deliveries() const { return deliveries_; }
    const std::vector<std::vector<uint8_t>>& Strips() const { return strips_; }
    std::vector<uint32_t> StripBytes() const {
        std::vector<uint32_t> counts;
        for (const Delivery& d : deliveries_) counts.push_back(d.bytes);
        return counts;
    }
    // Every strip, one after the other.
    std::vector<uint8_t> Joined() const {
        std::vector<uint8_t> all;
        for (const auto& strip : strips_) all.insert(all.end(), strip.begin(), strip.end());
        return all;
    }
    // The buffer the render wrote into first.
    const std::vector<uint8_t>& FirstBuffer() const { return buffers_.front(); }

    static void* Callback(void* buffer, uint32_t bytes, void* user) {
        auto* sink = static_cast<StripSink*>(user);
        sink->deliveries_.push_back({buffer, bytes});
        const auto* data = static_cast<const uint8_t*>(buffer);
        sink->strips_.emplace_back(data, data + bytes);
        if (sink->nullAfter_ > 0 && static_cast<int32_t>(sink->deliveries_.size()) >= sink->nullAfter_) return nullptr;
        if (sink->fresh_) return sink->NewBuffer();
        return buffer;
    }

private:
    uint8_t* NewBuffer() {
        buffers_.emplace_back(bytes_, fill_);
        return buffers_.back().data();
    }

    uint32_t bytes_;
    uint8_t fill_;
    bool fresh_;
    int32_t nullAfter_ = 0;
    std::deque<std::vector<uint8_t>> buffers_;
    std::vector<Delivery> deliveries_;
    std::vector<std::vector<uint8_t>> strips_;
};
