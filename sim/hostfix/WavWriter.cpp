#include "WavWriter.h"

#include <algorithm>
#include <cmath>

#include "platform/ByteOrder.h"

namespace hostfix {

namespace {

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

constexpr uint16_t kChannels = 1;
constexpr uint16_t kBitsPerSample = 16;

std::vector<uint8_t> Header(uint32_t sampleCount, uint32_t sampleRate) {
    const uint32_t dataBytes = sampleCount * 2;
    std::vector<uint8_t> out;
    out.reserve(WavWriter::kHeaderBytes + dataBytes);
    PutTag(out, "RIFF");
    Platform::AppendLittle32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Platform::AppendLittle32(out, 16);
    Platform::AppendLittle16(out, 1);  // PCM
    Platform::AppendLittle16(out, kChannels);
    Platform::AppendLittle32(out, sampleRate);
    Platform::AppendLittle32(out, sampleRate * kChannels * kBitsPerSample / 8);
    Platform::AppendLittle16(out, kChannels * kBitsPerSample / 8);
    Platform::AppendLittle16(out, kBitsPerSample);
    PutTag(out, "data");
    Platform::AppendLittle32(out, dataBytes);
    return out;
}

}  // namespace

std::vector<uint8_t> WavWriter::Build(uint32_t sampleCount, uint32_t sampleRate, uint16_t seed) {
    std::vector<uint8_t> out = Header(sampleCount, sampleRate);
    for (uint32_t i = 0; i < sampleCount; ++i) Platform::AppendLittle16(out, uint16_t(seed + i * 97));
    return out;
}

std::vector<uint8_t> WavWriter::BuildTones(const std::vector<WavTone>& tones, uint32_t sampleRate) {
    uint32_t sampleCount = 0;
    for (const WavTone& tone : tones) sampleCount += uint32_t(uint64_t{tone.milliseconds} * sampleRate / 1000);
    std::vector<uint8_t> out = Header(sampleCount, sampleRate);
    constexpr double kTwoPi = 6.283185307179586;
    for (const WavTone& tone : tones) {
        const uint32_t samples = uint32_t(uint64_t{tone.milliseconds} * sampleRate / 1000);
        for (uint32_t i = 0; i < samples; ++i) {
            const double t = double(i) / sampleRate;
            // A short attack, then an exponential decay to the note's end.
            const double attack = std::min(1.0, double(i) / (0.004 * sampleRate));
            const double decay = std::exp(-4.0 * double(i) / samples);
            const double value = tone.amplitude * attack * decay * std::sin(kTwoPi * tone.frequencyHz * t);
            Platform::AppendLittle16(out, uint16_t(int16_t(std::lround(value * 32767.0))));
        }
    }
    return out;
}

}  // namespace hostfix
