#include "sim/rawgen/Irb8bimBuilder.h"

#include <algorithm>
#include <initializer_list>

#include "platform/ByteOrder.h"

namespace rawgen {
namespace {

// Byte by byte: g++ 12 at -O3 takes inserts into a vector built from a list for overreads.
template <typename Bytes>
void Append(std::vector<uint8_t>& out, const Bytes& bytes)
{
    for (uint8_t b : bytes) out.push_back(b);
}

void Append(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes) { Append<>(out, bytes); }

void AppendResource(std::vector<uint8_t>& out, const IrbResource& r)
{
    Append(out, {'8', 'B', 'I', 'M'});
    Platform::AppendBig16(out, r.id);
    if (r.zeroTerminatedName) {
        Append(out, r.name);
        out.push_back(0);
    } else {
        out.push_back(static_cast<uint8_t>(r.name.size()));
        Append(out, r.name);
        if ((r.name.size() + 1) % 2 != 0) out.push_back(0);
    }
    Platform::AppendBig32(out, r.declaredSize ? *r.declaredSize : static_cast<uint32_t>(r.data.size()));
    Append(out, r.data);
    if (r.data.size() % 2 != 0) out.push_back(0);
}

}  // namespace

Irb8bimBuilder& Irb8bimBuilder::Add(IrbResource resource)
{
    resources_.push_back(std::move(resource));
    return *this;
}

Irb8bimBuilder& Irb8bimBuilder::AddIptc(std::vector<uint8_t> iptc)
{
    IrbResource r;
    r.id = kIrbIptc;
    r.data = std::move(iptc);
    return Add(std::move(r));
}

Irb8bimBuilder& Irb8bimBuilder::AddResolutionInfo(uint16_t dotsPerInch)
{
    IrbResource r;
    r.id = kIrbResolutionInfo;
    for (int axis = 0; axis < 2; ++axis) {
        Platform::AppendBig32(r.data, uint32_t{dotsPerInch} << 16);  // 16.16 fixed point
        Platform::AppendBig16(r.data, 1);                            // pixels per inch
        Platform::AppendBig16(r.data, 1);                            // shown in inches
    }
    return Add(std::move(r));
}

Irb8bimBuilder& Irb8bimBuilder::DeclareLength(uint16_t length)
{
    declaredLength_ = length;
    return *this;
}

Irb8bimBuilder& Irb8bimBuilder::TruncateTo(size_t bytes)
{
    truncateTo_ = bytes;
    return *this;
}

std::vector<uint8_t> Irb8bimBuilder::Build() const
{
    std::vector<uint8_t> body;
    Append(body, std::string("Photoshop 3.0"));
    body.push_back(0);
    for (const IrbResource& r : resources_) AppendResource(body, r);
    std::vector<uint8_t> out;
    Append(out, {0xFF, 0xED});
    Platform::AppendBig16(out, declaredLength_ ? *declaredLength_ : static_cast<uint16_t>(body.size() + 2));
    Append(out, body);
    if (truncateTo_) out.resize(std::min(out.size(), *truncateTo_));
    return out;
}

std::vector<uint8_t> IptcRecords(const std::vector<std::pair<uint8_t, std::string>>& datasets)
{
    std::vector<uint8_t> out;
    Append(out, {0x1C, 1, 90, 0, 3, 0x1B, 0x25, 0x47});  // UTF-8
    Append(out, {0x1C, 2, 0, 0, 2, 0, 4});
    for (const auto& [number, text] : datasets) {
        Append(out, {0x1C, 2, number});
        Platform::AppendBig16(out, static_cast<uint16_t>(text.size()));
        Append(out, text);
    }
    return out;
}

}  // namespace rawgen
