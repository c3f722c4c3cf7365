#include "sim/rawgen/NoiseProfileBuilder.h"

#include <algorithm>

namespace rawgen {

NoiseProfileBuilder& NoiseProfileBuilder::Add(const Entry& entry)
{
    entries_.push_back(entry);
    return *this;
}

std::vector<uint16_t> NoiseProfileBuilder::Values() const
{
    std::vector<uint16_t> values = {static_cast<uint16_t>(entries_.size())};
    for (const Entry& e : entries_) values.push_back(e.isoCode);
    for (const Entry& e : entries_) {
        values.insert(values.end(), {2, 2, 2});
        for (size_t table = 0; table < 3; ++table)
            values.insert(values.end(), {0, e.sigmas[2 * table], e.lastInput, e.sigmas[2 * table + 1]});
    }
    return values;
}

std::vector<uint8_t> NoiseProfileBuilder::ProfileBytes(ByteOrder order, size_t cutValues) const
{
    std::vector<uint16_t> values = Values();
    values.resize(values.size() - std::min(cutValues, values.size()));
    ByteWriter out(order);
    for (uint16_t v : values) out.U16(v);
    return out.Take();
}

std::vector<uint8_t> NoiseProfileBuilder::KnotBytes(const std::array<std::vector<Knot>, 3>& tables, ByteOrder order,
                                                    size_t cutBytes)
{
    ByteWriter out(order);
    for (const auto& knots : tables) out.U16(static_cast<uint16_t>(knots.size()));
    for (const auto& knots : tables) {
        for (const auto& [x, y] : knots) {
            out.U16(static_cast<uint16_t>(x));
            out.U16(static_cast<uint16_t>(y));
        }
    }
    std::vector<uint8_t> bytes = out.Take();
    bytes.resize(bytes.size() - std::min(cutBytes, bytes.size()));
    return bytes;
}

}  // namespace rawgen
