#include "raw_image/pipeline/ColumnDefectCorrection.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace TethrixSdk {

namespace {

constexpr int32_t kDefectiveColumn = 1;

// The neighbourhood of one defective sample: p(k) is the sample k positions after it.
class Site {
public:
    Site(int16_t* at, ptrdiff_t width, int32_t mirror) : at_(at), w_(width), mirror_(mirror) {}

    // Sample `column` columns right (mirrored: left) and `row` rows below.
    int32_t At(int32_t column, int32_t row) const { return at_[static_cast<ptrdiff_t>(row) * w_ + mirror_ * column]; }
    void Store(int32_t value) const { *at_ = static_cast<int16_t>(std::clamp(value, 0, 32767)); }

private:
    int16_t* at_;
    ptrdiff_t w_;
    int32_t mirror_;
};

int32_t Largest(int32_t a, int32_t b, int32_t c) { return std::max(a, std::max(b, c)); }

void SingleColumnRule(const Site& p, const DefectLimits& limits)
{
    const int32_t left = (3 * (p.At(-1, 1) + p.At(-1, -1) + 1) - p.At(-1, 2) - p.At(-1, -2) + 2 * p.At(-1, 0)) / 6;
    const int32_t right = (3 * (p.At(1, -1) + p.At(1, 1) + 1) - p.At(1, 2) - p.At(1, -2) + 2 * p.At(1, 0)) / 6;
    const int32_t rising = std::abs(p.At(-2, 2) - p.At(-1, 1)) + std::abs(p.At(1, 1) - p.At(2, 0)) +
                           std::abs(p.At(-1, 1) - p.At(1, -1)) + std::abs(p.At(-2, 0) - p.At(-1, -1)) +
                           std::abs(p.At(1, -1) - p.At(2, -2));
    const int32_t across = std::abs(left - right) + std::abs(p.At(-2, 0) - left) + std::abs(right - p.At(2, 0)) +
                           std::abs(p.At(-1, 1) - p.At(1, 1)) + std::abs(p.At(-1, -1) - p.At(1, -1));
    const int32_t falling = std::abs(p.At(1, 1) - p.At(2, 2)) + std::abs(p.At(-2, 0) - p.At(-1, 1)) +
                            std::abs(p.At(-1, -1) - p.At(1, 1)) + std::abs(p.At(1, -1) - p.At(2, 0)) +
                            std::abs(p.At(-2, -2) - p.At(-1, -1));
    const int32_t sides = (p.At(-2, 0) + p.At(2, 0)) / 2;
    if (Largest(rising, across, falling) < limits.flat) {
        p.Store(sides);
    } else if (across < rising && across < falling) {
        const int32_t vertical = std::abs(2 * p.At(1, 0) - p.At(1, 2) - p.At(1, -2)) +
                                 std::abs(2 * p.At(-1, 0) - p.At(-1, 2) - p.At(-1, -2)) +
                                 std::abs(p.At(1, -1) - p.At(1, 1)) + std::abs(p.At(-1, -1) - p.At(-1, 1));
        if (vertical <= limits.smooth)
            p.Store((left + right) / 2);
        else if (vertical > limits.detail)
            p.Store(sides);
        else
            p.Store((21 * left + 21 * right - 5 * p.At(-2, 0) - 5 * p.At(2, 0) + 16) / 32);
    } else if (rising < falling) {
        p.Store((21 * p.At(-1, 1) + 21 * p.At(1, -1) - 5 * p.At(2, -2) - 5 * p.At(-2, 2) + 16) / 32);
    } else {
        p.Store((21 * p.At(-1, -1) + 21 * p.At(1, 1) - 5 * p.At(-2, -2) - 5 * p.At(2, 2) + 16) / 32);
    }
}

// The rule of a column whose partner lies on the left; the site mirrors it for a partner on the right.
void PairRule(const Site& p, const DefectLimits& limits)
{
    const int32_t a =
        std::abs(p.At(-2, 2) - p.At(-3, 1)) + std::abs(p.At(2, 0) - p.At(1, -1)) + std::abs(p.At(1, 1) - p.At(-2, -2));
    const int32_t b =
        std::abs(p.At(1, 1) - p.At(-3, 1)) + std::abs(p.At(1, -1) - p.At(-3, -1)) + std::abs(p.At(2, 0) - p.At(-2, 0));
    const int32_t c =
        std::abs(p.At(-2, -2) - p.At(-3, -1)) + std::abs(p.At(2, 0) - p.At(1, 1)) + std::abs(p.At(1, -1) - p.At(-2, 2));
    const int32_t sides = (p.At(-2, 0) + p.At(2, 0)) / 2;
    if (Largest(a, b, c) < limits.pairFlat) {
        p.Store(sides);
    } else if (std::min(a, c) <= b) {
        if (a < c)
            p.Store((p.At(-2, -2) + 2 * p.At(1, 1) + 1) / 3);
        else
            p.Store((p.At(-2, 2) + 2 * p.At(1, -1) + 1) / 3);
    } else if (std::abs(p.At(-3, -1) - p.At(-3, 1) - p.At(1, 1) + p.At(1, -1)) > limits.pairDetail) {
        p.Store(sides);
    } else {
        p.Store((p.At(-2, 2) + p.At(-2, -2) + 2 * p.At(1, -1) + 2 * p.At(1, 1) + 2) / 6);
    }
}

// A colour site from its four corrected green neighbours and the colour sites two away.
void ColourSiteRule(const Site& p)
{
    const int32_t greens = p.At(0, -1) + p.At(0, 1) + p.At(-1, 0) + p.At(1, 0);
    const int32_t across = static_cast<int16_t>((greens - p.At(2, 1) - p.At(-2, 1) - p.At(2, -1) - p.At(-2, -1)) / 2);
    const int32_t rising = static_cast<int16_t>((greens - p.At(1, -2) - p.At(-1, 2) - p.At(-2, 1) - p.At(2, -1)) / 2);
    const int32_t falling = static_cast<int16_t>((greens - p.At(-1, -2) - p.At(1, 2) - p.At(2, 1) - p.At(-2, -1)) / 2);
    if (std::abs(across) < std::min(std::abs(rising), std::abs(falling)))
        p.Store((p.At(-2, 0) + p.At(2, 0) + across) / 2);
    else if (std::abs(rising) < std::abs(falling))
        p.Store((p.At(2, -2) + p.At(-2, 2) + rising) / 2);
    else
        p.Store((p.At(-2, -2) + p.At(2, 2) + falling) / 2);
}

// Rows of a column's sites: every row from `first` while the rule's reads two rows down stay in
// the strip (a strip of odd height loses its last pair).
template <class Fn>
void EachSite(int16_t* strip, int32_t width, int32_t rows, int32_t column, int32_t first, int32_t step, Fn fn)
{
    for (int32_t row = first; row + 2 < rows; row += step)
        fn(Site(strip + static_cast<ptrdiff_t>(row) * width + column, width, 1), row);
}

}  // namespace

bool ColumnDefectCorrection::Usable(const ColumnDefectEntry& entry, int32_t levelLimit)
{
    return entry.kind == kDefectiveColumn && entry.level <= levelLimit;
}

bool ColumnDefectCorrection::FindAdjacentDefect(int32_t count, int32_t index, int32_t levelLimit,
                                                const ColumnDefectEntry* entries, int32_t& side)
{
    if (entries == nullptr || index < 0 || index >= count) return false;
    const int32_t column = entries[index].column;
    for (int32_t i = 0; i < count; ++i) {
        if (!Usable(entries[i], levelLimit)) continue;
        if (entries[i].column == column - 1) {
            side = 0;
            return true;
        }
        if (entries[i].column == column + 1) {
            side = 1;
            return true;
        }
    }
    return false;
}

void ColumnDefectCorrection::Correct(int16_t* strip, int32_t firstColumn, int32_t width, int32_t rows, bool mosaic,
                                     const SdkColumnDefects& defects)
{
    const DefectLimits limits{defects.limits[0], defects.limits[1], defects.limits[2], defects.limits[3],
                              defects.limits[4]};
    // No more entries than the record's bytes hold, whatever its count says.
    const auto held =
        static_cast<int32_t>(std::min<uint32_t>(defects.entriesBytes / sizeof(ColumnDefectEntry), INT32_MAX));
    Correct(strip, firstColumn, width, rows, mosaic, std::min<int32_t>(defects.count, held), defects.levelLimit,
            defects.entries, limits);
}

void ColumnDefectCorrection::Correct(int16_t* strip, int32_t firstColumn, int32_t width, int32_t rows, bool mosaic,
                                     int32_t count, int32_t levelLimit, const ColumnDefectEntry* entries,
                                     const DefectLimits& limits)
{
    if (strip == nullptr || entries == nullptr || count <= 0 || width <= 0 || rows <= 0) return;
    const ptrdiff_t w = width;
    // Every rule reads two columns to each side of the defect, a pair's rule three on its
    // partner's side: columns nearer the strip's edge are left as they are.
    for (int32_t i = 0; i < count; ++i) {
        const ColumnDefectEntry& entry = entries[i];
        if (!Usable(entry, levelLimit)) continue;
        const int32_t c = int32_t{entry.column} - firstColumn;
        int32_t side = -1;
        const bool pair = FindAdjacentDefect(count, i, levelLimit, entries, side);
        const int32_t lowest = pair && side == 0 ? 3 : 2;
        const int32_t highest = pair && side == 1 ? width - 4 : width - 3;
        if (c < lowest || c > highest) continue;
        if (!mosaic) {
            EachSite(strip, width, rows, c, 2, 1, [&](const Site& p, int32_t) { SingleColumnRule(p, limits); });
            continue;
        }
        const int32_t first = (c & 1) == 0 ? 2 : 3;
        EachSite(strip, width, rows, c, first, 2, [&](const Site&, int32_t row) {
            int16_t* at = strip + static_cast<ptrdiff_t>(row) * w + c;
            if (pair)
                PairRule(Site(at, w, side == 0 ? 1 : -1), limits);
            else
                SingleColumnRule(Site(at, w, 1), limits);
        });
    }
    if (!mosaic) return;
    for (int32_t i = 0; i < count; ++i) {
        const ColumnDefectEntry& entry = entries[i];
        if (!Usable(entry, levelLimit)) continue;
        const int32_t c = int32_t{entry.column} - firstColumn;
        if (c < 2 || c > width - 3) continue;
        const int32_t first = (c & 1) == 1 ? 2 : 3;
        EachSite(strip, width, rows, c, first, 2, [&](const Site& p, int32_t) { ColourSiteRule(p); });
    }
}

}  // namespace TethrixSdk
