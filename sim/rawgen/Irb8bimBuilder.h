#pragma once
// Photoshop APP13 segments: "Photoshop 3.0\0" and 8BIM image resources (signature, id, Pascal
// name padded to an even length, 32-bit size, data padded to an even length). Resources come
// in the order added; hooks write wrong names, sizes and lengths on purpose.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rawgen {

struct IrbResource {
    uint16_t id = 0;
    std::string name;
    std::vector<uint8_t> data;
    std::optional<uint32_t> declaredSize;  // size field written instead of the data's size
    bool zeroTerminatedName = false;       // the name as a C string instead of a Pascal string
};

constexpr uint16_t kIrbIptc = 0x0404;
constexpr uint16_t kIrbResolutionInfo = 0x03ED;

class Irb8bimBuilder {
public:
    Irb8bimBuilder& Add(IrbResource resource);
    Irb8bimBuilder& AddIptc(std::vector<uint8_t> iptc);
    // 16 bytes: horizontal and vertical resolution as 16.16 fixed point with their units.
    Irb8bimBuilder& AddResolutionInfo(uint16_t dotsPerInch);
    // The segment's length field, instead of the length of what was built.
    Irb8bimBuilder& DeclareLength(uint16_t length);
    // Cuts the finished segment to `bytes` bytes.
    Irb8bimBuilder& TruncateTo(size_t bytes);

    // The whole segment from its FF ED marker on.
    std::vector<uint8_t> Build() const;

private:
    std::vector<IrbResource> resources_;
    std::optional<uint16_t> declaredLength_;
    std::optional<size_t> truncateTo_;
};

// An IPTC-NAA record set: 1:90 coded character set, 2:00 version, then the given 2:xx
// datasets (number, text).
std::vector<uint8_t> IptcRecords(const std::vector<std::pair<uint8_t, std::string>>& datasets);

}  // namespace rawgen
