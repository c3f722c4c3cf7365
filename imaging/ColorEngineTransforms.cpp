// Transform chains and their cache, and the evaluation of pixel buffers.
#include <cstring>
#include <new>
#include <string>

#include "foundation/OrxErrp.h"
#include "imaging/ColorEngine.h"
#include "imaging/IccSignature.h"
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

constexpr int kIntoConnectionSpace = 1, kOutOfConnectionSpace = 2;

std::string ClassInWords(int deviceClass) {
    switch (uint32_t(deviceClass)) {
        case IccSignature("scnr"):
            return "an input profile";
        case IccSignature("mntr"):
            return "a display profile";
        case IccSignature("prtr"):
            return "an output profile";
        case IccSignature("link"):
            return "a device link";
        case IccSignature("abst"):
            return "an abstract profile";
        case IccSignature("spac"):
            return "a colour space profile";
        case IccSignature("nmcl"):
            return "a named colour profile";
        default:
            return "a profile of no known class";
    }
}

// Whether a profile of the class may take the step's part at all: into the connection space
// every class but named colours (links and abstract profiles run forward), out of it the
// display, output and colour space profiles.
bool ClassServes(int deviceClass, int intent) {
    const auto c = uint32_t(deviceClass);
    if (intent == kIntoConnectionSpace) return c != IccSignature("nmcl");
    return c == IccSignature("mntr") || c == IccSignature("prtr") || c == IccSignature("spac");
}

// What is wrong with the step's profile, in words for the person who chose it: the error's
// text, where the code alone says only that the transform could not be made.
std::string WhatIsWrong(const ProfileChainEntry& step, const OrxRef<ColorProfile>& profile, const char* otherwise) {
    const std::string named = "the profile \"" + step.profileName + "\" ";
    if (!profile) return "no colour profile is named \"" + step.profileName + "\"";
    if (step.intent != kIntoConnectionSpace && step.intent != kOutOfConnectionSpace)
        return named + "cannot be used in direction " + std::to_string(step.intent);
    int deviceClass = 0;
    try {
        deviceClass = profile->GetDeviceClass();
    } catch (const OrxErrp& e) {
        Platform::OutputDebugString(std::string("ColorEngine::GetTransform: the class of \"") + step.profileName +
                                    "\" cannot be read: " + e->GetText());
    }
    const std::string kind = ClassInWords(deviceClass);
    const char* role = step.intent == kOutOfConnectionSpace ? "an output profile" : "a source profile";
    if (!ClassServes(deviceClass, step.intent)) return named + "is " + kind + ", not " + role;
    return named + "(" + kind + ") " + otherwise;
}

[[noreturn]] void StepFails(size_t index, const ProfileChainEntry& step, const OrxRef<ColorProfile>& profile,
                            const char* why) {
    Platform::OutputDebugString("ColorEngine::GetTransform: step " + std::to_string(index + 1) + " \"" +
                                step.profileName + "\" (intent " + std::to_string(step.intent) + ") " + why);
    ThrowOrxErrorWithText(kCombineOrigin, 1728,
                          WhatIsWrong(step, profile, "holds no conversion the colour library can use in that part"));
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
        if (!profile) StepFails(i, step, profile, "is neither given nor registered");
        OrxRef<ColorTransform> single = profile->GetTransform(step.intent);
        if (!single) StepFails(i, step, profile, "is refused by the colour library");
        handles.push_back(single->GetLibraryTransform());
        singles.push_back(std::move(single));
    }
    uint32_t combined = 0;
    int32_t failIndex = 0;
    const int32_t status =
        SpCombineXforms(static_cast<int32_t>(handles.size()), handles.data(), &combined, &failIndex, nullptr, nullptr);
    if (status != 0) {
        Platform::OutputDebugString("ColorEngine::GetTransform: the chain of " + std::to_string(request.size()) +
                                    " steps does not combine (status " + std::to_string(status) + ", step " +
                                    std::to_string(failIndex) + ")");
        // The library names the step (from 1) that does not take what the one before gives.
        if (request.empty()) ThrowOrxErrorWithText(kCombineOrigin, 1728, "the transform names no colour profile");
        if (failIndex < 1 || size_t(failIndex) > request.size())
            ThrowOrxErrorWithText(kCombineOrigin, 1728,
                                  "the " + std::to_string(request.size()) + " colour profiles do not combine");
        const ProfileChainEntry& step = request[size_t(failIndex) - 1];
        const OrxRef<ColorProfile> profile = step.profile ? step.profile : GetProfile(step.profileName);
        ThrowOrxErrorWithText(kCombineOrigin, 1728,
                              WhatIsWrong(step, profile, "does not take the colours of the profile before it"));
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
    if (!transform || SpEvaluate(transform->GetLibraryTransform(), &source, &destination, nullptr, nullptr) != 0) {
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

std::string ColorEngine::NotAnOutputProfile(const std::string& name, int deviceClass) {
    if (ClassServes(deviceClass, kOutOfConnectionSpace)) return {};
    return "the profile \"" + name + "\" is " + ClassInWords(deviceClass) + ", not an output profile";
}

}  // namespace PictavelCore
