// Transform chains and their cache, and the evaluation of pixel buffers.
#include <cstring>
#include <new>
#include <string>

#include "foundation/OrxErrp.h"
#include "imaging/ColorEngine.h"
#include "platform/DebugOutput.h"
#include "platform/colour/talvocms.h"

namespace PictavelCore {
namespace {

constexpr const char* kCombineOrigin = "ColorEngine::Initialize";
constexpr const char* kGrayscaleOrigin = "ColorEngine::RGBColorToGrayscale";

bool SameStep(const ProfileChainEntry& a, const ProfileChainEntry& b) {
    return a.profileName == b.profileName && a.intent == b.intent && a.profile.Get() == b.profile.Get();
}

bool SameRequest(const std::vector<ProfileChainEntry>& a, const std::vector<ProfileChainEntry>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!SameStep(a[i], b[i])) return false;
    }
    return true;
}

[[noreturn]] void StepFails(size_t index, const ProfileChainEntry& step, const char* why) {
    platform::OutputDebugString("ColorEngine::GetTransform: step " + std::to_string(index + 1) + " \"" +
                                step.profileName + "\" (intent " + std::to_string(step.intent) + ") " + why);
    ThrowOrxError(kCombineOrigin, 1728);
}

// How a grayscale value moves between sample types: a shift left (> 0) or right (< 0).
bool GrayscaleShift(int32_t from, int32_t to, int* shift) {
    struct Pair {
        int32_t from, to;
        int shift;
    };
    static constexpr Pair kPairs[] = {{1, 1, 0}, {1, 4, 4},  {1, 5, 8}, {4, 1, -4}, {5, 1, -8},
                                      {4, 5, 4}, {5, 4, -4}, {4, 4, 0}, {5, 5, 0}};
    for (const Pair& pair : kPairs) {
        if (pair.from == from && pair.to == to) {
            *shift = pair.shift;
            return true;
        }
    }
    return false;
}

uint32_t ReadSample(const uint8_t* at, int32_t type) {
    if (type == kColorSample8) return *at;
    uint16_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void WriteSample(uint8_t* at, int32_t type, uint32_t value) {
    if (type == kColorSample8) {
        *at = static_cast<uint8_t>(value);
        return;
    }
    const auto sample = static_cast<uint16_t>(value);
    std::memcpy(at, &sample, sizeof sample);
}

const uint8_t* SampleAt(const ColorPixelLayout& layout, int k, ptrdiff_t row, ptrdiff_t column) {
    return layout.channel[k] + row * ptrdiff_t(layout.rowStep) + column * ptrdiff_t(layout.pixelStep);
}

}  // namespace

OrxRef<ColorTransform> ColorEngine::GetTransform(const std::vector<ProfileChainEntry>& request, int tag) {
    if (OrxRef<ColorTransform> cached = FindCached(request, tag)) return cached;
    OrxRef<ColorTransform> combined = Combine(request);
    TransformCacheEntry entry{request, tag, combined};
    while (cacheLimit_ != 0 && cacheCount_ >= cacheLimit_ && !cache_.empty()) {
        cache_.pop_front();
        --cacheCount_;
    }
    cache_.push_back(std::move(entry));
    ++cacheCount_;
    return combined;
}

OrxRef<ColorTransform> ColorEngine::FindCached(const std::vector<ProfileChainEntry>& request, int tag) const {
    for (const TransformCacheEntry& entry : cache_) {
        if (entry.tag == tag && SameRequest(entry.request, request)) return entry.transform;
    }
    return {};
}

// The single-profile transforms live only as long as this call; the combined one holds what
// it needs of them.
OrxRef<ColorTransform> ColorEngine::Combine(const std::vector<ProfileChainEntry>& request) {
    std::vector<OrxRef<ColorTransform>> singles;
    std::vector<uint32_t> handles;
    for (size_t i = 0; i < request.size(); ++i) {
        const ProfileChainEntry& step = request[i];
        OrxRef<ColorProfile> profile = step.profile ? step.profile : GetProfile(step.profileName);
        if (!profile) StepFails(i, step, "is neither given nor registered");
        OrxRef<ColorTransform> single = profile->GetTransform(step.intent);
        if (!single) StepFails(i, step, "is refused by the colour library");
        handles.push_back(single->GetLibraryTransform());
        singles.push_back(std::move(single));
    }
    uint32_t combined = 0;
    int32_t failIndex = 0;
    const int32_t status = SpCombineXforms(static_cast<int32_t>(handles.size()), handles.data(), &combined,
                                           &failIndex, nullptr, nullptr);
    if (status != 0) {
        platform::OutputDebugString("ColorEngine::GetTransform: the chain of " + std::to_string(request.size()) +
                                    " steps does not combine (status " + std::to_string(status) + ", step " +
                                    std::to_string(failIndex) + ")");
        ThrowOrxError(kCombineOrigin, 1728);
    }
    try {
        return OrxRef<ColorTransform>(new ColorTransform(OrxRef<ColorProfile>(), 0, combined, 1));
    } catch (...) {  // only the allocation can fail
        SpXformFree(&combined);
        throw;
    }
}

void ColorEngine::EvaluateColors(const OrxRef<ColorTransform>& transform, const ColorPixelLayout& source,
                                 const ColorPixelLayout& destination) {
    if (!transform ||
        SpEvaluate(transform->GetLibraryTransform(), &source, &destination, nullptr, nullptr) != 0) {
        ThrowOrxError(kCombineOrigin, 1727);
    }
}

void ColorEngine::RGBColorToGrayscale(const ColorPixelLayout& source, const ColorPixelLayout& destination,
                                      bool firstChannelOnly) {
    int shift = 0;
    if (source.channels != 3 || destination.channels != 1 || source.columns != destination.columns ||
        source.rows != destination.rows || !GrayscaleShift(source.sampleType, destination.sampleType, &shift)) {
        ThrowOrxError(kGrayscaleOrigin, 1727);
    }
    if (source.columns <= 0 || source.rows <= 0) return;
    if (!source.channel[0] || !source.channel[1] || !source.channel[2] || !destination.channel[0]) {
        ThrowOrxError(kGrayscaleOrigin, 1727);
    }
    for (ptrdiff_t row = 0; row < source.rows; ++row) {
        for (ptrdiff_t column = 0; column < source.columns; ++column) {
            const uint32_t red = ReadSample(SampleAt(source, 0, row, column), source.sampleType);
            uint32_t value = red;
            if (!firstChannelOnly) {
                const double green = ReadSample(SampleAt(source, 1, row, column), source.sampleType);
                const double blue = ReadSample(SampleAt(source, 2, row, column), source.sampleType);
                value = static_cast<uint32_t>(double(red) * 0.299 + green * 0.587 + blue * 0.114);
            }
            value = shift >= 0 ? value << shift : value >> -shift;
            WriteSample(const_cast<uint8_t*>(SampleAt(destination, 0, row, column)), destination.sampleType, value);
        }
    }
}

}  // namespace PictavelCore
