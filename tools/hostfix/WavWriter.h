#pragma once
// A PCM WAV file: the 44-byte RIFF header and 16-bit samples.
#include <cstdint>
#include <vector>

class WavWriter {
public:
    static constexpr uint32_t kHeaderBytes = 44;

    // `sampleCount` samples of one channel, a saw tooth that starts at `seed`.
    static std::vector<uint8_t> Build(uint32_t sampleCount, uint32_t sampleRate = 8000, uint16_t seed = 0);
};
