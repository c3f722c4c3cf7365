#pragma once
// The up to ten looks of an image: a tone curve, a rational 3 x 3 transform and a name each.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "raw_image/common/TableView.h"
#include "raw_image/stages/RationalMatrix.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

struct SdkLookName {
    uint32_t look = 0;           // in
    uint32_t length = 0;         // out: bytes of the name with its terminating zero
    const char* name = nullptr;  // out: valid while the table and its name block live
    uint32_t valid = 0;          // out
};

class SdkLookTable {
public:
    static constexpr uint32_t kLooks = 10;

    SdkLookTable() = default;
    SdkLookTable(const SdkLookTable&) = delete;
    SdkLookTable& operator=(const SdkLookTable&) = delete;

    SdkStatus SetLookData(uint32_t look, std::vector<uint16_t> curve);
    SdkStatus GetLookData(uint32_t look, TableView<uint16_t>& curve) const;
    SdkStatus SetLookTransform(uint32_t look, std::unique_ptr<RationalMatrix> transform);
    SdkStatus GetLookTransform(uint32_t look, const RationalMatrix*& transform) const;
    SdkStatus SetLookBlock(const uint8_t* bytes, uint32_t length);
    SdkStatus IsLookValid(uint32_t look, bool checkTransform) const;
    int32_t CountLooks(bool useFile, bool checkTransform) const;
    SdkStatus GetLookName(SdkLookName& record, bool useFile, bool checkTransform) const;

private:
    std::array<std::vector<uint16_t>, kLooks> curves_;
    std::array<std::unique_ptr<RationalMatrix>, kLooks> transforms_;
    std::vector<uint8_t> nameBlock_;  // stored length + 8 zero bytes
    uint32_t nameBlockLength_ = 0;
};

}  // namespace TethrixSdk
