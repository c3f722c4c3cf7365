#include "raw_image/raw_classes/V23BuiltinTables.h"

#include <cmath>
#include <utility>

namespace TethrixSdk {

namespace v23_tables {
namespace {

using Knot = std::pair<int32_t, int32_t>;

// Entries [first, ...] between consecutive knots; entries before the first knot stay as they are.
template <typename T>
void Join(std::vector<T>& table, const std::vector<Knot>& knots)
{
    for (size_t k = 0; k + 1 < knots.size(); ++k) {
        const auto [x0, y0] = knots[k];
        const auto [x1, y1] = knots[k + 1];
        for (int32_t i = x0; i <= x1 && i < static_cast<int32_t>(table.size()); ++i)
            table[static_cast<size_t>(i)] = static_cast<T>(y0 + (int64_t{y1 - y0} * (i - x0)) / (x1 - x0));
    }
}

uint16_t RoundHalfUp(double value) { return static_cast<uint16_t>(std::floor(value + 0.5)); }

RationalMatrix Over65536(const int32_t (&numerators)[9])
{
    RationalMatrix m{};
    for (int i = 0; i < 9; ++i) {
        Numerator(m, i) = numerators[i];
        Denominator(m, i) = 65536;
    }
    return m;
}

}  // namespace

const std::vector<uint8_t>& Curve3100()
{
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> t(1024);
        for (int32_t i = 0; i <= 77; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        Join(t, {{77, 77}, {128, 112}, {256, 159}, {512, 207}, {768, 235}, {896, 246}, {1016, 255}, {1023, 255}});
        return t;
    }();
    return table;
}

const std::vector<uint16_t>& MosaicTone()
{
    static const std::vector<uint16_t> table = [] {
        std::vector<uint16_t> t(4096);
        for (int32_t i = 0; i <= 1152; ++i) t[static_cast<size_t>(i)] = static_cast<uint16_t>((i + 2) / 4);
        Join(t, {{1152, 288},
                 {1536, 408},
                 {1786, 512},
                 {2048, 649},
                 {2551, 1024},
                 {2560, 1032},
                 {3072, 1642},
                 {3316, 2048},
                 {3584, 2611},
                 {3764, 3072},
                 {4081, 4095},
                 {4095, 4095}});
        return t;
    }();
    return table;
}

const std::vector<uint16_t>& MosaicToneInverse()
{
    static const std::vector<uint16_t> table = [] {
        std::vector<uint16_t> t(4096);
        for (int32_t i = 0; i <= 284; ++i) t[static_cast<size_t>(i)] = static_cast<uint16_t>(4 * i);
        Join(t, {{284, 1136},
                 {288, 1152},
                 {408, 1536},
                 {512, 1786},
                 {649, 2048},
                 {1024, 2551},
                 {1032, 2560},
                 {1642, 3072},
                 {2048, 3316},
                 {2611, 3584},
                 {3072, 3764},
                 {4095, 4081}});
        return t;
    }();
    return table;
}

const std::vector<uint16_t>& ToneEncode()
{
    static const std::vector<uint16_t> table = [] {
        std::vector<uint16_t> t(4096);
        for (size_t i = 0; i < t.size(); ++i) t[i] = RoundHalfUp(1000.0 * std::log10(static_cast<double>(i) + 1.0));
        return t;
    }();
    return table;
}

const std::vector<uint16_t>& ToneDecode()
{
    static const std::vector<uint16_t> table = [] {
        std::vector<uint16_t> t(3613);
        for (size_t j = 0; j < t.size(); ++j)
            t[j] = static_cast<uint16_t>(RoundHalfUp(std::pow(10.0, static_cast<double>(j) / 1000.0)) - 1);
        return t;
    }();
    return table;
}

const std::vector<uint16_t>& ColourOutput()
{
    static const std::vector<uint16_t> table = [] {
        std::vector<uint16_t> t(4096);
        Join(t, {{0, 0},
                 {1, 58},
                 {16, 1671},
                 {64, 5491},
                 {256, 13668},
                 {512, 20643},
                 {1024, 30662},
                 {2048, 45016},
                 {3072, 56127},
                 {4095, 65535}});
        return t;
    }();
    return table;
}

const std::vector<uint16_t>& SecondToneTable(int32_t modelId)
{
    static const std::vector<uint16_t> model13 = [] {
        std::vector<uint16_t> t(4096);
        Join(t, {{0, 0}, {16, 4}, {64, 49}, {256, 406}, {1024, 2342}, {2048, 3640}, {3072, 4005}, {4095, 4095}});
        return t;
    }();
    static const std::vector<uint16_t> model18 = [] {
        std::vector<uint16_t> t(4096);
        Join(t, {{0, 0}, {16, 10}, {64, 81}, {256, 487}, {1024, 2271}, {2048, 3528}, {3072, 3962}, {4095, 4095}});
        return t;
    }();
    static const std::vector<uint16_t> none;
    return modelId == 13 ? model13 : modelId == 18 ? model18 : none;
}

const RationalMatrix& DefaultMatrixA()
{
    static const RationalMatrix m = Over65536({52252, 24406, -11147, -812, 81612, -15262, -44216, -2719, 112440});
    return m;
}

const RationalMatrix& DefaultMatrixB()
{
    static const RationalMatrix m = Over65536({48221, 14896, 2405, 5472, 85917, -25847, -58078, -14961, 138582});
    return m;
}

}  // namespace v23_tables

}  // namespace TethrixSdk
