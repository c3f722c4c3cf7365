#include "raw_image/formats/SdkLookTable.h"

#include <cstring>
#include <new>

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint32_t kNamePadding = 8;

// "Product", "Portrait" and two spare zeros: the names when the file brings none.
constexpr char kFixedNames[19] = {'P', 'r', 'o', 'd', 'u', 'c', 't',  '\0', 'P', 'o',
                                  'r', 't', 'r', 'a', 'i', 't', '\0', '\0', '\0'};

const RationalMatrix kIdentity = {32768, 32768, 0,     32768, 0,     32768, 0,     32768, 32768,
                                  32768, 0,     32768, 0,     32768, 0,     32768, 32768, 32768};

}  // namespace

SdkStatus SdkLookTable::SetLookData(uint32_t look, std::vector<uint16_t> curve)
{
    if (look >= kLooks) return sdk_status::kLookOutOfRange;
    if (curve.empty()) return sdk_status::kLookCurveMissing;
    curves_[look] = std::move(curve);
    return sdk_status::kOk;
}

SdkStatus SdkLookTable::GetLookData(uint32_t look, TableView<uint16_t>& curve) const
{
    if (look >= kLooks) return sdk_status::kLookOutOfRange;
    if (curves_[look].empty()) return sdk_status::kLookCurveMissing;
    curve = curves_[look];
    return sdk_status::kOk;
}

SdkStatus SdkLookTable::SetLookTransform(uint32_t look, std::unique_ptr<RationalMatrix> transform)
{
    if (look >= kLooks) return sdk_status::kLookOutOfRange;
    if (!transform) return sdk_status::kLookTransformMissing;
    transforms_[look] = std::move(transform);
    return sdk_status::kOk;
}

SdkStatus SdkLookTable::GetLookTransform(uint32_t look, const RationalMatrix*& transform) const
{
    if (look >= kLooks) return sdk_status::kLookOutOfRange;
    if (transforms_[look]) {
        transform = transforms_[look].get();
        return sdk_status::kOk;
    }
    if (look <= 1) {
        transform = &kIdentity;
        return sdk_status::kOk;
    }
    return sdk_status::kLookTransformMissing;
}

SdkStatus SdkLookTable::SetLookBlock(const uint8_t* bytes, uint32_t length)
{
    nameBlock_.clear();
    nameBlock_.shrink_to_fit();
    nameBlockLength_ = 0;
    try {
        nameBlock_.assign(static_cast<size_t>(length) + kNamePadding, 0);
    } catch (const std::bad_alloc&) {
        return sdk_status::kFileNoMemory;
    }
    if (bytes && length > 0) std::memcpy(nameBlock_.data(), bytes, length);
    nameBlockLength_ = length;
    return sdk_status::kOk;
}

SdkStatus SdkLookTable::IsLookValid(uint32_t look, bool checkTransform) const
{
    if (look >= kLooks) return sdk_status::kLookOutOfRange;
    if (curves_[look].empty()) return sdk_status::kLookCurveMissing;
    if (checkTransform && !IsRationalMatrixValid(transforms_[look].get())) return sdk_status::kLookTransformMissing;
    return sdk_status::kOk;
}

int32_t SdkLookTable::CountLooks(bool useFile, bool checkTransform) const
{
    if (!useFile) return 2;
    int32_t count = 0;
    for (uint32_t look = 0; look < kLooks; ++look) {
        if (IsLookValid(look, checkTransform) == sdk_status::kOk) ++count;
    }
    return count;
}

SdkStatus SdkLookTable::GetLookName(SdkLookName& record, bool useFile, bool checkTransform) const
{
    record.length = 0;
    record.name = nullptr;
    record.valid = 0;
    const uint32_t look = record.look;
    if (look >= kLooks) return sdk_status::kLookOutOfRange;
    if (useFile)
        record.valid = IsLookValid(look, checkTransform) == sdk_status::kOk ? 1 : 0;
    else
        record.valid = look <= 1 ? 1 : 0;

    // Both blocks end in zero bytes beyond their length, so every name found is terminated.
    const char* block = kFixedNames;
    uint32_t length = sizeof kFixedNames;
    if (useFile && !nameBlock_.empty()) {
        block = reinterpret_cast<const char*>(nameBlock_.data());
        length = nameBlockLength_;
    }
    const char* name = nullptr;
    if (look == 0) {
        name = block;
    } else {
        uint32_t zeros = 0;
        for (uint32_t i = 0; i < length; ++i) {
            if (block[i] != '\0') continue;
            ++zeros;
            if (zeros == look && i + 1 < length && block[i + 1] != '\0') {
                name = block + i + 1;
                break;
            }
        }
        if (!name) return sdk_status::kBadChoice;
    }
    record.name = name;
    record.length = static_cast<uint32_t>(std::strlen(name)) + 1;
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
