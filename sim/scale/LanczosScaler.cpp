#include "sim/scale/LanczosScaler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace scalesim {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLobes = 3.0;

double Lanczos3(double t) {
    if (t == 0.0) return 1.0;
    if (std::fabs(t) >= kLobes) return 0.0;
    const double pt = kPi * t;
    return kLobes * std::sin(pt) * std::sin(pt / kLobes) / (pt * pt);
}

float ReadSample(const uint8_t* at, int32_t code) {
    if (code == QVFILT_SAMPLE_8) return static_cast<float>(*at);
    uint16_t value;
    std::memcpy(&value, at, sizeof value);
    return static_cast<float>(value);
}

void WriteSample(uint8_t* at, int32_t code, float value) {
    const float top = code == QVFILT_SAMPLE_8 ? 255.0f : 65535.0f;
    const float rounded = std::clamp(std::floor(value + 0.5f), 0.0f, top);
    if (code == QVFILT_SAMPLE_8) {
        *at = static_cast<uint8_t>(rounded);
        return;
    }
    const auto sample = static_cast<uint16_t>(rounded);
    std::memcpy(at, &sample, sizeof sample);
}

const uint8_t* SourceAddress(const QvFiltImage& image, int channel, int64_t row, int64_t column) {
    const QvFiltChannel& c = image.channel[channel];
    return static_cast<const uint8_t*>(image.address[channel]) + ptrdiff_t(row) * c.rowStride +
           ptrdiff_t(column) * c.pixelStride;
}

bool Within(int32_t first, size_t count, int32_t begin, int32_t end) {
    return first >= begin && int64_t(first) + int64_t(count) <= end;
}

}  // namespace

void LanczosScaler::Setup(int32_t numerator, int32_t denominator, int32_t channels) {
    scale_ = double(numerator) / double(denominator);
    channels_ = channels;
}

LanczosScaler::Taps LanczosScaler::TapsFor(int32_t destination, int32_t sourceBegin, int32_t sourceEnd) const {
    const double centre = (double(destination) + 0.5) / scale_ - 0.5;
    const double stretch = std::max(1.0, 1.0 / scale_);
    const double reach = kLobes * stretch;
    const auto low = static_cast<int64_t>(std::max<double>(std::ceil(centre - reach), sourceBegin));
    const auto high = static_cast<int64_t>(std::min<double>(std::floor(centre + reach), double(sourceEnd) - 1));
    Taps taps;
    std::vector<double> weights;
    double sum = 0.0;
    for (int64_t i = low; i <= high; ++i) {
        weights.push_back(Lanczos3((double(i) - centre) / stretch));
        sum += weights.back();
    }
    if (weights.empty() || std::fabs(sum) < 1e-12) {
        const auto nearest = static_cast<int64_t>(std::lround(centre));
        taps.first = static_cast<int32_t>(std::clamp<int64_t>(nearest, sourceBegin, int64_t(sourceEnd) - 1));
        taps.weights = {1.0f};
        return taps;
    }
    taps.first = static_cast<int32_t>(low);
    for (double w : weights) taps.weights.push_back(static_cast<float>(w / sum));
    return taps;
}

QvFiltRect LanczosScaler::SourceArea(const QvFiltRect& strip) const {
    if (strip.bottom <= strip.top || strip.right <= strip.left) return QvFiltRect{};
    const Taps top = TapsFor(strip.top, source_.top, source_.bottom);
    const Taps bottom = TapsFor(strip.bottom - 1, source_.top, source_.bottom);
    const Taps left = TapsFor(strip.left, source_.left, source_.right);
    const Taps right = TapsFor(strip.right - 1, source_.left, source_.right);
    return {top.first, left.first, bottom.first + static_cast<int32_t>(bottom.weights.size()),
            right.first + static_cast<int32_t>(right.weights.size())};
}

bool LanczosScaler::RecordsFit(const QvFiltImage& source, const QvFiltImage& destination) const {
    if (source.channelCount != channels_ || destination.channelCount != channels_) return false;
    if (source.right <= source.left || source.bottom <= source.top) return false;
    for (int k = 0; k < channels_; ++k) {
        const QvFiltChannel& in = source.channel[k];
        const QvFiltChannel& out = destination.channel[k];
        if (!source.address[k] || !destination.address[k]) return false;
        if ((in.sampleCode != QVFILT_SAMPLE_8 && in.sampleCode != QVFILT_SAMPLE_16) ||
            out.sampleCode != in.sampleCode) {
            return false;
        }
        if (int64_t(in.width) < int64_t(source.right) - source.left ||
            int64_t(in.height) < int64_t(source.bottom) - source.top) {
            return false;
        }
    }
    return true;
}

void LanczosScaler::VerticalPass(const QvFiltImage& source, const Taps& taps) {
    const int64_t width = int64_t(source.right) - source.left;
    line_.assign(size_t(width) * size_t(channels_), 0.0f);
    for (int k = 0; k < channels_; ++k) {
        const int32_t code = source.channel[k].sampleCode;
        for (int64_t column = 0; column < width; ++column) {
            float sum = 0.0f;
            for (size_t t = 0; t < taps.weights.size(); ++t) {
                const int64_t row = int64_t(taps.first) + int64_t(t) - source.top;
                sum += taps.weights[t] * ReadSample(SourceAddress(source, k, row, column), code);
            }
            line_[size_t(column) * size_t(channels_) + size_t(k)] = sum;
        }
    }
}

void LanczosScaler::HorizontalPass(const QvFiltImage& source, const QvFiltImage& destination, int32_t row,
                                   const std::vector<Taps>& columns) const {
    const int64_t outRow = int64_t(row) - destination.top;
    for (int k = 0; k < channels_; ++k) {
        const QvFiltChannel& out = destination.channel[k];
        if (outRow >= out.height) continue;
        for (size_t x = 0; x < columns.size() && int64_t(x) < out.width; ++x) {
            const Taps& taps = columns[x];
            float sum = 0.0f;
            for (size_t t = 0; t < taps.weights.size(); ++t) {
                const size_t column = size_t(int64_t(taps.first) + int64_t(t) - source.left);
                sum += taps.weights[t] * line_[column * size_t(channels_) + size_t(k)];
            }
            uint8_t* at = static_cast<uint8_t*>(destination.address[k]) + ptrdiff_t(outRow) * out.rowStride +
                          ptrdiff_t(x) * out.pixelStride;
            WriteSample(at, out.sampleCode, sum);
        }
    }
}

bool LanczosScaler::Process(const QvFiltImage& source, const QvFiltImage& destination, QvFiltProgressFn progress,
                            void* context, int32_t& stopAnswer) {
    stopAnswer = QVFILT_REFUSED;
    if (!RecordsFit(source, destination)) return false;
    std::vector<Taps> columns;
    for (int32_t x = destination.left; x < destination.right; ++x) {
        columns.push_back(TapsFor(x, source_.left, source_.right));
        if (!Within(columns.back().first, columns.back().weights.size(), source.left, source.right)) return false;
    }
    const int32_t rows = destination.bottom - destination.top;
    for (int32_t y = destination.top; y < destination.bottom; ++y) {
        const int32_t done = y - destination.top;
        if (progress && done % 64 == 0) {
            const int32_t answer = progress(rows > 0 ? done * 100 / rows : 0, context);
            if (answer != QVFILT_OK) {
                stopAnswer = answer;
                return false;
            }
        }
        const Taps taps = TapsFor(y, source_.top, source_.bottom);
        if (!Within(taps.first, taps.weights.size(), source.top, source.bottom)) return false;
        VerticalPass(source, taps);
        HorizontalPass(source, destination, y, columns);
    }
    return true;
}

}  // namespace scalesim
