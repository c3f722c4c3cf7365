#include "imaging/ColorProfile.h"

#include <cstdlib>
#include <cstring>

#include "foundation/OrxErrp.h"
#include "imaging/ColorEngine.h"
#include "imaging/ColorTransform.h"
#include "imaging/IccSignature.h"
#include "platform/ByteOrder.h"
#include "platform/colour/talvocms.h"

namespace PictavelCore {
namespace {

constexpr uint32_t kDescriptionTag = IccSignature("desc");
constexpr uint32_t kVersionTag = IccSignature("T031");
constexpr uint32_t kProfileSignature = IccSignature("acsp");
constexpr uint32_t kIccHeaderSize = 128;
constexpr int32_t kMediaRelativeVariant = 1;

bool IsTextTag(const SpTagRecord& tag) {
    constexpr uint32_t kIntegerTypes[] = {IccSignature("ui32"), IccSignature("ui16"), IccSignature("ui08")};
    for (uint32_t type : kIntegerTypes) {
        if (tag.type == type) return false;
    }
    return true;
}

std::string TagText(const SpTagRecord& tag) {
    return IsTextTag(tag) && tag.value.text ? std::string(tag.value.text) : std::string();
}

// White space as isspace sees it in the "C" locale, whatever locale the program runs in.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Trailing white space goes; every run of blanks becomes one blank.
std::string TidyDescription(const std::string& text) {
    size_t end = text.size();
    while (end > 0 && IsSpace(text[end - 1])) --end;
    std::string tidy;
    tidy.reserve(end);
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == ' ' && !tidy.empty() && tidy.back() == ' ') continue;
        tidy.push_back(text[i]);
    }
    return tidy;
}

// The ICC bytes must hold a header whose own size fits the length and whose signature is there.
bool LooksLikeProfile(const void* bytes, uint32_t length) {
    if (!bytes || length < kIccHeaderSize) return false;
    const auto* header = static_cast<const uint8_t*>(bytes);
    return Platform::LoadBig32(header + 36) == kProfileSignature && Platform::LoadBig32(header) <= length;
}

}  // namespace

ColorProfile::ColorProfile(uint32_t libraryProfile) : ColorProfile(ProfileHandle(libraryProfile)) {}

// A constructor that throws leaves the handle to its member, which frees it.
ColorProfile::ColorProfile(ProfileHandle libraryProfile) : handle_(std::move(libraryProfile)) { SetStoredName(Name()); }

ColorProfile::ColorProfile(const void* bytes, uint32_t length) : ColorProfile(LoadFromBuffer(bytes, length)) {}

ProfileHandle ColorProfile::LoadFromBuffer(const void* bytes, uint32_t length) {
    static constexpr const char* kOrigin = "ColorProfile::ColorProfile(const void*)";
    if (!LooksLikeProfile(bytes, length)) ThrowOrxError(kOrigin, 1731);
    ColorEngine* engine = ColorEngine::Peek();
    uint32_t handle = 0;
    if (SpProfileLoadFromBuffer(engine ? engine->GetLibraryInstance() : 0, bytes, length, &handle) != 0) {
        ThrowOrxError(kOrigin, 1731);
    }
    return ProfileHandle(handle);
}

std::string ColorProfile::Name() {
    if (handle_.Get() == 0 || !StoredName().empty()) return StoredName();
    return ReadDescription();
}

std::string ColorProfile::ReadDescription() {
    uint16_t present = 0;
    if (SpTagExists(handle_.Get(), kDescriptionTag, &present) != 0 || !present) return kNoDescription;
    SpTagRecord tag{};
    if (SpTagGetById(handle_.Get(), kDescriptionTag, &tag) != 0) ThrowOrxError("ColorProfile::Name", 1731);
    const std::string text = TagText(tag);
    if (SpTagFree(&tag) != 0) ThrowOrxError("ColorProfile::Name", 1731);
    return TidyDescription(text);
}

int ColorProfile::Version() {
    if (version_ != -1) return version_;
    version_ = 0;
    uint16_t present = 0;
    if (handle_.Get() == 0 || SpTagExists(handle_.Get(), kVersionTag, &present) != 0 || !present) return version_;
    SpTagRecord tag{};
    if (SpTagGetById(handle_.Get(), kVersionTag, &tag) != 0) ThrowOrxError("ColorProfile::Version", 1731);
    const std::string text = TagText(tag);
    if (!text.empty()) version_ = std::atoi(text.c_str());
    if (SpTagFree(&tag) != 0) ThrowOrxError("ColorProfile::Version", 1731);
    return version_;
}

uint32_t ColorProfile::Size() {
    uint32_t size = 0;
    if (SpProfileGetProfileSize(handle_.Get(), &size) != 0) ThrowOrxError("ColorProfile::Size", 1731);
    return size;
}

void ColorProfile::CopyToBuffer(uint32_t size, void* buffer) {
    if (SpProfileSaveToBuffer(handle_.Get(), buffer, size) != 0) ThrowOrxError("ColorProfile::CopyToBuffer", 1731);
}

int ColorProfile::GetDeviceColorSpace() {
    SpHeaderRecord header{};
    if (SpProfileGetHeader(handle_.Get(), &header) != 0) ThrowOrxError("ColorProfile::GetDeviceColorSpace", 1731);
    return static_cast<int>(header.dataSpace);
}

int ColorProfile::GetDeviceClass() {
    SpHeaderRecord header{};
    if (SpProfileGetHeader(handle_.Get(), &header) != 0) ThrowOrxError("ColorProfile::GetDeviceClass", 1731);
    return static_cast<int>(header.deviceClass);
}

OrxRef<ColorTransform> ColorProfile::GetTransform(int intent) {
    uint32_t transform = 0;
    if (SpXformGet(handle_.Get(), kMediaRelativeVariant, intent, &transform) != 0) return {};
    try {
        return OrxRef<ColorTransform>(new ColorTransform(OrxRef<ColorProfile>(this), intent, transform, 0));
    } catch (...) {
        SpXformFree(&transform);
        throw;
    }
}

}  // namespace PictavelCore
