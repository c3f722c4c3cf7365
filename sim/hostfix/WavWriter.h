#pragma once
// A PCM WAV file: the 44-byte RIFF header and 16-bit samples.
#include <cstdint>
#include <vector>

namespace hostfix {

// One note of a tone: a sine that starts at `amplitude` (0 to 1 of full scale) and dies away.
struct WavTone {
    double frequencyHz;
    uint32_t milliseconds;
    double amplitude = 0.5;
};

class WavWriter {
public:
    static constexpr uint32_t kHeaderBytes = 44;

    // `sampleCount` samples of one channel, a saw tooth that starts at `seed`.
    static std::vector<uint8_t> Build(uint32_t sampleCount, uint32_t sampleRate = 8000, uint16_t seed = 0);
    // The notes one after the other, each fading out, in one channel.
    static std::vector<uint8_t> BuildTones(const std::vector<WavTone>& tones, uint32_t sampleRate = 22050);
};

}  // namespace hostfix
