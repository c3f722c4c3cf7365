// One set of the develop stages' integer kernels. This file is compiled twice, once for any
// x86-64 processor and once with AVX2 (TETHRIX_KERNELS_AVX2); everything but the table lives in
// an anonymous namespace and no shared inline code is used, so neither build can lend the other
// a function compiled for the wrong processor.
//
// The loops are written without branches over contiguous columns so that the compiler can turn
// them into vector code; lookups into tables stay in loops of their own.
#include "raw_image/stages/StageKernels.h"

#if defined(TETHRIX_KERNELS_AVX2)
#define TETHRIX_KERNEL_TABLE kAvx2StageKernels
#define TETHRIX_KERNEL_NAME "avx2"
#else
#define TETHRIX_KERNEL_TABLE kPlainStageKernels
#define TETHRIX_KERNEL_NAME "plain"
#endif

namespace TethrixSdk {

namespace {

// Columns handled per pass of a blocked loop; the scratch rows live on the stack.
constexpr int32_t kBlock = 256;

inline int32_t Abs32(int32_t v) { return v < 0 ? -v : v; }
inline int32_t Min32(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t Max32(int32_t a, int32_t b) { return a > b ? a : b; }
inline int32_t Clamp32(int32_t v, int32_t low, int32_t high) { return v < low ? low : (v > high ? high : v); }
// A value "stored as 16 bits": its low 16 bits, read as signed.
inline int16_t Low16(int32_t v) { return static_cast<int16_t>(v); }
inline const int16_t* RowAt(const int16_t* plane, int32_t width, int32_t row)
{
    return plane + static_cast<ptrdiff_t>(row) * width;
}
inline int16_t* RowAt(int16_t* plane, int32_t width, int32_t row)
{
    return plane + static_cast<ptrdiff_t>(row) * width;
}

// ceil(2^31 / d): (n x r[d]) >> 31 is n / d truncated for every 0 <= n < 2^31 / d, since the
// excess of the product stays below n / 2^31 < 1 / d, less than any fractional part can grow.
struct Reciprocals {
    uint32_t values[34];
};

constexpr Reciprocals MakeReciprocals()
{
    Reciprocals table{};
    table.values[0] = 0;
    for (uint32_t d = 1; d < 34; ++d) table.values[d] = static_cast<uint32_t>(((uint64_t{1} << 31) + d - 1) / d);
    return table;
}

constexpr Reciprocals kReciprocals = MakeReciprocals();

inline int32_t MeanFromReciprocal(int32_t sum, int32_t count, uint32_t reciprocal)
{
    const int32_t rounded = sum + (count >> 1);
    const uint32_t magnitude = static_cast<uint32_t>(rounded < 0 ? -rounded : rounded);
    const auto quotient = static_cast<int32_t>((static_cast<uint64_t>(magnitude) * reciprocal) >> 31);
    return rounded < 0 ? -quotient : quotient;
}

int32_t RoundedMean(int32_t sum, int32_t count) { return MeanFromReciprocal(sum, count, kReciprocals.values[count]); }

// ---- sigma noise filter ----------------------------------------------------------------------

inline void TakeWithin(int32_t v, int32_t low, int32_t high, int32_t& sum, int32_t& count)
{
    const int32_t inside = static_cast<int32_t>(v >= low) & static_cast<int32_t>(v <= high);
    sum += v & -inside;
    count += inside;
}

void NoiseRows(const NoiseRowsJob& job)
{
    const int32_t w = job.width;
    for (int32_t y = job.firstRow; y < job.endRow; ++y) {
        const int16_t* __restrict r0 = RowAt(job.strip, w, y - 2);
        const int16_t* __restrict r1 = RowAt(job.strip, w, y - 1);
        const int16_t* __restrict r2 = RowAt(job.strip, w, y);
        const int16_t* __restrict r3 = RowAt(job.strip, w, y + 1);
        const int16_t* __restrict r4 = RowAt(job.strip, w, y + 2);
        int16_t* __restrict out = RowAt(job.results, w, y);
        const int32_t oddRow = y & 1;
        // Green sites have an even row + column sum; colour 2 sits on even rows, colour 3 on odd.
        const uint16_t* evenColumnTable = oddRow ? job.colour3Table : job.greenTable;
        const uint16_t* oddColumnTable = oddRow ? job.greenTable : job.colour2Table;
        for (int32_t xb = job.firstColumn; xb < job.endColumn; xb += kBlock) {
            const int32_t n = Min32(kBlock, job.endColumn - xb);
            int32_t sigma[kBlock];
            int32_t sums[kBlock];
            int32_t counts[kBlock];
            uint32_t reciprocal[kBlock];
            for (int32_t i = 0; i < n; ++i) {
                const int32_t x = xb + i;
                const int32_t index = Clamp32(r2[x], 0, job.lastIndex);
                sigma[i] = ((x & 1) ? oddColumnTable : evenColumnTable)[index];
            }
            for (int32_t i = 0; i < n; ++i) {
                const int32_t x = xb + i;
                const int32_t g = r2[x];
                const int32_t low = g - sigma[i];
                const int32_t high = g + sigma[i];
                int32_t sum = g;
                int32_t count = 1;
                TakeWithin(r0[x - 2], low, high, sum, count);
                TakeWithin(r0[x], low, high, sum, count);
                TakeWithin(r0[x + 2], low, high, sum, count);
                TakeWithin(r2[x - 2], low, high, sum, count);
                TakeWithin(r2[x + 2], low, high, sum, count);
                TakeWithin(r4[x - 2], low, high, sum, count);
                TakeWithin(r4[x], low, high, sum, count);
                TakeWithin(r4[x + 2], low, high, sum, count);
                // The diagonal neighbours are greens only around a green site; elsewhere the
                // empty range admits nothing.
                const int32_t green = ((x + y) & 1) ^ 1;
                const int32_t diagonalHigh = green ? high : low - 1;
                TakeWithin(r1[x - 1], low, diagonalHigh, sum, count);
                TakeWithin(r1[x + 1], low, diagonalHigh, sum, count);
                TakeWithin(r3[x - 1], low, diagonalHigh, sum, count);
                TakeWithin(r3[x + 1], low, diagonalHigh, sum, count);
                sums[i] = sum;
                counts[i] = count;
            }
            for (int32_t i = 0; i < n; ++i) reciprocal[i] = kReciprocals.values[counts[i]];
            for (int32_t i = 0; i < n; ++i) out[xb + i] = Low16(MeanFromReciprocal(sums[i], counts[i], reciprocal[i]));
        }
    }
}

// ---- sharpening --------------------------------------------------------------------------------

enum class KernelSum { kFull, kSparse, kUnit };
enum class Scaling { kShift, kDivide, kNegate };

template <KernelSum Sum, Scaling Scale>
void DetailRow(const SharpenDetailJob& job, int32_t y)
{
    const int32_t w = job.width;
    const int16_t* __restrict r0 = RowAt(job.plane, w, y - 2);
    const int16_t* __restrict r1 = RowAt(job.plane, w, y - 1);
    const int16_t* __restrict r2 = RowAt(job.plane, w, y);
    const int16_t* __restrict r3 = RowAt(job.plane, w, y + 1);
    const int16_t* __restrict r4 = RowAt(job.plane, w, y + 2);
    int16_t* __restrict out = RowAt(job.detail, w, y);
    // The kernel sum is 32-bit arithmetic that may wrap: unsigned products, read back as signed.
    const auto centre = static_cast<uint32_t>(job.centre);
    const auto nearRing = static_cast<uint32_t>(job.nearRing);
    const auto farRing = static_cast<uint32_t>(job.farRing);
    const auto diagonal = static_cast<uint32_t>(job.diagonal);
    const auto knight = static_cast<uint32_t>(job.knight);
    const auto corner = static_cast<uint32_t>(job.corner);
    const double divisor = job.divisor;
    const int32_t shift = job.shift;
    for (int32_t x = 2; x < w - 2; ++x) {
        const auto v = static_cast<uint32_t>(static_cast<int32_t>(r2[x]));
        const int32_t farSum = r0[x] + r4[x] + r2[x - 2] + r2[x + 2];
        const int32_t cornerSum = r0[x - 2] + r0[x + 2] + r4[x - 2] + r4[x + 2];
        uint32_t s = 0;
        if constexpr (Sum == KernelSum::kUnit) {
            s = centre * v - static_cast<uint32_t>(farSum) - static_cast<uint32_t>(cornerSum);
        } else {
            s = centre * v + farRing * static_cast<uint32_t>(farSum) + corner * static_cast<uint32_t>(cornerSum);
            if constexpr (Sum == KernelSum::kFull) {
                const int32_t nearSum = r1[x] + r3[x] + r2[x - 1] + r2[x + 1];
                const int32_t diagonalSum = r1[x - 1] + r1[x + 1] + r3[x - 1] + r3[x + 1];
                const int32_t knightSum =
                    r0[x - 1] + r0[x + 1] + r1[x - 2] + r1[x + 2] + r3[x - 2] + r3[x + 2] + r4[x - 1] + r4[x + 1];
                s += nearRing * static_cast<uint32_t>(nearSum) + diagonal * static_cast<uint32_t>(diagonalSum) +
                     knight * static_cast<uint32_t>(knightSum);
            }
        }
        const auto sum = static_cast<int32_t>(s);
        int32_t value = 0;
        if constexpr (Scale == Scaling::kShift) {
            value = sum >> shift;
        } else if constexpr (Scale == Scaling::kNegate) {
            value = static_cast<int32_t>(0u - s);
        } else {
            // A correctly rounded double quotient of two 32-bit integers truncates to the exact
            // integer quotient: a fraction is at least 1 / |divisor| away from an integer, far
            // more than the rounding error. Divisors 0 and -1 never come here.
            value = static_cast<int32_t>(static_cast<double>(sum) / divisor);
        }
        out[x] = Low16(value);
    }
}

template <KernelSum Sum>
void DetailRowScaled(const SharpenDetailJob& job, int32_t y)
{
    const bool shifts = job.variant % 2 == 0;
    if (shifts)
        DetailRow<Sum, Scaling::kShift>(job, y);
    else if (job.divisor == -1)
        DetailRow<Sum, Scaling::kNegate>(job, y);
    else
        DetailRow<Sum, Scaling::kDivide>(job, y);
}

void SharpenDetailRows(const SharpenDetailJob& job)
{
    const int32_t w = job.width;
    for (int32_t y = job.firstRow; y < job.endRow; ++y) {
        int16_t* out = RowAt(job.detail, w, y);
        for (int32_t x = 0; x < w; ++x) out[x] = 0;
        if (y < 2 || y >= job.height - 2) continue;
        if (job.variant <= 2)
            DetailRowScaled<KernelSum::kFull>(job, y);
        else if (job.variant <= 4)
            DetailRowScaled<KernelSum::kSparse>(job, y);
        else
            DetailRowScaled<KernelSum::kUnit>(job, y);
    }
}

void SharpenAddSamples(const SharpenAddJob& job)
{
    for (size_t start = job.first; start < job.end; start += kBlock) {
        const auto n = static_cast<int32_t>(job.end - start < static_cast<size_t>(kBlock) ? job.end - start : kBlock);
        const int16_t* __restrict detail = job.detail + start;
        int32_t cored[kBlock];
        for (int32_t i = 0; i < n; ++i) cored[i] = job.coring[Clamp32(detail[i], -2047, 2047) + 2048];
        if (job.mode == 0) {
            int16_t* __restrict planes[3] = {job.plane1 + start, job.plane2 + start, job.plane3 + start};
            for (int16_t* __restrict plane : planes) {
                for (int32_t i = 0; i < n; ++i) plane[i] = Low16(Clamp32(plane[i] + cored[i], 0, 32767));
            }
        } else {
            int16_t* __restrict plane = job.plane2 + start;
            for (int32_t i = 0; i < n; ++i) plane[i] = Low16(Max32(Min32(plane[i] + cored[i], job.maximum), 0));
        }
    }
}

// ---- mosaic interpolation ----------------------------------------------------------------------

struct Neighbourhood {
    int32_t gl, gr, gu, gd, lh, lv, dh, dv;
};

inline Neighbourhood Around(const int16_t* __restrict up2, const int16_t* __restrict up1, const int16_t* __restrict row,
                            const int16_t* __restrict down1, const int16_t* __restrict down2, int32_t x)
{
    Neighbourhood n{};
    const int32_t centre = row[x];
    n.gl = row[x - 1];
    n.gr = row[x + 1];
    n.gu = up1[x];
    n.gd = down1[x];
    n.lh = 2 * centre - row[x - 2] - row[x + 2];
    n.lv = 2 * centre - up2[x] - down2[x];
    n.dh = Abs32(n.gl - n.gr) + Abs32(n.lh);
    n.dv = Abs32(n.gu - n.gd) + Abs32(n.lv);
    return n;
}

// Colour sites of a row: even columns in odd rows, odd columns in even rows.
inline int32_t SiteParity(int32_t oddRow) { return oddRow ? 0 : 1; }

// Both predictors run over every column between the first and the last site and keep the
// result at the sites only, which lets the loop run over contiguous columns.
void PredictGreenRowA(const GreenRowJob& job)
{
    const int32_t first = job.oddRow ? 2 : 3;
    const int32_t last = job.oddRow ? job.width - 4 : job.width - 3;
    const int32_t parity = SiteParity(job.oddRow);
    const int16_t* __restrict up2 = job.up2;
    const int16_t* __restrict up1 = job.up1;
    const int16_t* __restrict row = job.row;
    const int16_t* __restrict down1 = job.down1;
    const int16_t* __restrict down2 = job.down2;
    int16_t* __restrict work = job.work;
    for (int32_t x = first; x <= last; ++x) {
        const Neighbourhood n = Around(up2, up1, row, down1, down2, x);
        const int32_t horizontal = ((n.gl + n.gr) >> 1) + (n.lh >> 2);
        const int32_t vertical = ((n.gu + n.gd) >> 1) + (n.lv >> 2);
        const int32_t both = ((n.gl + n.gr + n.gu + n.gd) >> 2) + ((n.lh + n.lv) >> 3);
        const int32_t green = n.dh < n.dv ? horizontal : (n.dv < n.dh ? vertical : both);
        work[x] = (x & 1) == parity ? Low16(green) : work[x];
    }
}

// Kept out of line so that its restrict parameters keep the rows apart for the vectoriser.
__attribute__((noinline)) void PredictColumnsB(const int16_t* __restrict up2, const int16_t* __restrict up1,
                                               const int16_t* __restrict row, const int16_t* __restrict down1,
                                               const int16_t* __restrict down2, int16_t* __restrict work,
                                               uint8_t* __restrict flat, int32_t first, int32_t last, int32_t parity,
                                               int32_t threshold)
{
    for (int32_t x = first; x <= last; ++x) {
        const Neighbourhood n = Around(up2, up1, row, down1, down2, x);
        const int32_t isFlat = static_cast<int32_t>(n.dh <= threshold) & static_cast<int32_t>(n.dv <= threshold);
        const int32_t horizontal = ((n.gl + n.gr + 1) >> 1) + (n.lh >> 2);
        const int32_t vertical = ((n.gu + n.gd + 1) >> 1) + (n.lv >> 2);
        const int32_t smooth = ((n.lh + n.lv) >> 3) + ((n.gl + n.gr + n.gu + n.gd + 2) >> 2);
        const int32_t green = isFlat ? smooth : (n.dv < n.dh ? vertical : horizontal);
        const int32_t site = (x & 1) == parity;
        work[x] = Low16(site ? green : work[x]);
        // Green positions get 0: only the flags at colour sites are ever read.
        flat[x] = static_cast<uint8_t>(site & isFlat);
    }
}

void PredictGreenRowB(const GreenRowJob& job)
{
    const int32_t first = job.oddRow ? 2 : 3;
    const int32_t last = job.oddRow ? job.width - 4 : job.width - 3;
    PredictColumnsB(job.up2, job.up1, job.row, job.down1, job.down2, job.work, job.flat, first, last,
                    SiteParity(job.oddRow), job.threshold);
}

void SmoothGreenRowB(const SmoothRowJob& job)
{
    const int32_t greenParity = job.oddRow;
    const int32_t w = job.width;
    const int16_t* __restrict up = job.workUp;
    const int16_t* __restrict row = job.work;
    const int16_t* __restrict down = job.workDown;
    const uint8_t* __restrict flatUp = job.flatUp;
    const uint8_t* __restrict flat = job.flat;
    const uint8_t* __restrict flatDown = job.flatDown;
    int16_t* __restrict out = job.out;
    out[0] = row[0];
    out[w - 1] = row[w - 1];
    for (int32_t x = 1; x < w - 1; ++x) {
        const int32_t votes = flat[x - 1] + flat[x + 1] + flatUp[x] + flatDown[x];
        const int32_t chosen = static_cast<int32_t>((x & 1) == greenParity) & static_cast<int32_t>(votes >= 2);
        const int32_t mean = (row[x - 1] + row[x + 1] + up[x] + down[x] + 2) >> 2;
        const int32_t here = row[x];
        out[x] = Low16(here + ((mean - here) & -chosen));
    }
}

inline int32_t DifferenceAt(const DifferenceRowJob& job, int32_t x) { return Low16(job.mosaic[x] - job.work[x]); }

void ColourDifferenceRow(const DifferenceRowJob& job)
{
    const int32_t w = job.width;
    const int32_t parity = SiteParity(job.oddRow);
    int16_t* __restrict out = job.out;
    for (int32_t x = 1; x < w - 1; ++x) {
        const int32_t here = DifferenceAt(job, x);
        const int32_t between = (DifferenceAt(job, x - 1) + DifferenceAt(job, x + 1)) >> 1;
        out[x] = Low16((x & 1) == parity ? here : between);
    }
    // The one edge column with a single colour-site neighbour copies it.
    if (job.oddRow) {
        out[0] = Low16(DifferenceAt(job, 0));
        out[w - 1] = out[w - 2];
    } else {
        out[w - 1] = Low16(DifferenceAt(job, w - 1));
        out[0] = out[1];
    }
}

void VerticalFillRow(const VerticalFillJob& job)
{
    int16_t* __restrict out = job.out;
    for (int32_t x = 0; x < job.width; ++x) out[x] = Low16((job.above[x] + job.below[x]) >> 1);
}

void ColourOutputRow(const ColourOutputJob& job)
{
    int16_t* __restrict green = job.green;
    int16_t* __restrict colour2 = job.colour2;
    int16_t* __restrict colour3 = job.colour3;
    for (int32_t x = 0; x < job.width; ++x) {
        const int32_t g = green[x];
        const int32_t c2 = Low16(g + colour2[x]);
        const int32_t c3 = Low16(g + colour3[x]);
        green[x] = Low16(Max32(g, 0));
        colour2[x] = Low16(Max32(c2, 0));
        colour3[x] = Low16(Max32(c3, 0));
    }
}

// ---- chroma filter -----------------------------------------------------------------------------

void ChromaForward(const ChromaSamplesJob& job)
{
    int16_t* __restrict p1 = job.plane1;
    int16_t* __restrict p2 = job.plane2;
    int16_t* __restrict p3 = job.plane3;
    if (job.transform == 1) {
        for (size_t i = job.first; i < job.end; ++i) {
            const int32_t a = p1[i], b = p2[i], c = p3[i];
            const int32_t luma = Low16((b + c + 1) >> 1);
            p1[i] = Low16(luma);
            p2[i] = Low16(luma - a);
            p3[i] = Low16(c - b);
        }
    } else {
        for (size_t i = job.first; i < job.end; ++i) {
            const int32_t a = p1[i], b = p2[i], c = p3[i];
            p1[i] = Low16((a + 2 * b + c + 2) >> 2);
            p2[i] = Low16((2 * b - a - c + 2) >> 2);
            p3[i] = Low16((c - a + 1) >> 1);
        }
    }
}

void ChromaBack(const ChromaSamplesJob& job)
{
    int16_t* __restrict p1 = job.plane1;
    int16_t* __restrict p2 = job.plane2;
    int16_t* __restrict p3 = job.plane3;
    const int32_t maximum = job.maximum;
    for (size_t i = job.first; i < job.end; ++i) {
        const int32_t y = p1[i], c1 = p2[i], c2 = p3[i];
        int32_t a = 0, b = 0, c = 0;
        if (job.transform == 1) {
            a = y - c1;
            b = (2 * y - c2) >> 1;
            c = (c2 + 2 * y) >> 1;
        } else {
            a = y - c1 - c2;
            b = y + c1;
            c = y - c1 + c2;
        }
        p1[i] = Low16(Min32(Max32(Low16(a), 0), maximum));
        p2[i] = Low16(Min32(Max32(Low16(b), 0), maximum));
        p3[i] = Low16(Min32(Max32(Low16(c), 0), maximum));
    }
}

template <bool Minimum, int32_t Radius>
void ExtremumRows(const ExtremumRowsJob& job)
{
    const int32_t w = job.width;
    for (int32_t y = job.firstRow; y < job.endRow; ++y) {
        int16_t* __restrict out = RowAt(job.destination, w, y);
        for (int32_t xb = job.firstColumn; xb < job.endColumn; xb += kBlock) {
            const int32_t n = Min32(kBlock, job.endColumn - xb);
            // Extremum of each column of the window, for the block and its halo.
            int32_t columns[kBlock + 2 * Radius];
            const int32_t from = xb - Radius;
            for (int32_t i = 0; i < n + 2 * Radius; ++i) columns[i] = Minimum ? 32767 : -32768;
            for (int32_t dy = -Radius; dy <= Radius; ++dy) {
                const int16_t* __restrict row = RowAt(job.source, w, y + dy);
                for (int32_t i = 0; i < n + 2 * Radius; ++i)
                    columns[i] = Minimum ? Min32(columns[i], row[from + i]) : Max32(columns[i], row[from + i]);
            }
            for (int32_t i = 0; i < n; ++i) {
                int32_t value = columns[i];
                for (int32_t k = 1; k <= 2 * Radius; ++k)
                    value = Minimum ? Min32(value, columns[i + k]) : Max32(value, columns[i + k]);
                out[xb + i] = Low16(value);
            }
        }
    }
}

void Minimum3x3Rows(const ExtremumRowsJob& job) { ExtremumRows<true, 1>(job); }
void Maximum5x5Rows(const ExtremumRowsJob& job) { ExtremumRows<false, 2>(job); }

// (2 (|EV| + |EH|) + 6) / 13 for the columns of one block of one source.
void AddEdgeTerms(const int16_t* source, int32_t width, int32_t y, int32_t xb, int32_t n, int32_t* terms)
{
    const int16_t* __restrict up2 = RowAt(source, width, y - 2);
    const int16_t* __restrict up1 = RowAt(source, width, y - 1);
    const int16_t* __restrict row = RowAt(source, width, y);
    const int16_t* __restrict down1 = RowAt(source, width, y + 1);
    const int16_t* __restrict down2 = RowAt(source, width, y + 2);
    // Per column of the block and its two-column halo: the outer rows' sum (weight 1 in EH),
    // the inner rows' sum, and the down-minus-up differences of EV.
    int32_t outer[kBlock + 4];
    int32_t inner[kBlock + 4];
    int32_t nearDifference[kBlock + 4];
    int32_t farDifference[kBlock + 4];
    const int32_t from = xb - 2;
    for (int32_t i = 0; i < n + 4; ++i) {
        const int32_t x = from + i;
        outer[i] = up2[x] + down2[x];
        inner[i] = up1[x] + row[x] + down1[x];
        nearDifference[i] = down1[x] - up1[x];
        farDifference[i] = down2[x] - up2[x];
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t c = i + 2;
        const int32_t vertical = farDifference[c - 2] + farDifference[c - 1] + farDifference[c] + farDifference[c + 1] +
                                 farDifference[c + 2] + nearDifference[c - 2] + 2 * nearDifference[c - 1] +
                                 2 * nearDifference[c] + 2 * nearDifference[c + 1] + nearDifference[c + 2];
        const int32_t horizontal = (outer[c - 2] + inner[c - 2]) - (outer[c + 2] + inner[c + 2]) +
                                   (outer[c - 1] + 2 * inner[c - 1]) - (outer[c + 1] + 2 * inner[c + 1]);
        terms[i] += (2 * (Abs32(vertical) + Abs32(horizontal)) + 6) / 13;
    }
}

void ChromaWeightRows(const ChromaWeightJob& job)
{
    const int32_t w = job.width;
    const int32_t lastRow = job.rows - 6;
    const int32_t endColumn = w - 5;
    for (int32_t y = job.firstRow; y < job.endRow; ++y) {
        uint16_t* __restrict out = job.weights + static_cast<ptrdiff_t>(y) * w;
        for (int32_t x = 0; x < w; ++x) out[x] = 0;
        if (y < 5 || y > lastRow) continue;
        for (int32_t xb = 5; xb < endColumn; xb += kBlock) {
            const int32_t n = Min32(kBlock, endColumn - xb);
            int32_t terms[kBlock];
            for (int32_t i = 0; i < n; ++i) terms[i] = 0;
            AddEdgeTerms(job.luma, w, y, xb, n, terms);
            AddEdgeTerms(job.chroma1, w, y, xb, n, terms);
            AddEdgeTerms(job.chroma2, w, y, xb, n, terms);
            for (int32_t i = 0; i < n; ++i) {
                int64_t weight = Min32(terms[i], 0xFFFF);
                if (job.scale) {
                    weight = (weight * job.factor) >> 16;
                    weight = weight < 0 ? 0 : (weight > 0xFFFF ? 0xFFFF : weight);
                }
                out[xb + i] = static_cast<uint16_t>(weight);
            }
        }
    }
}

// Follows one ray to distance 4 while the neighbours' weights stay within low..high.
inline void FollowRay(const int16_t* chroma1, const int16_t* chroma2, const uint16_t* weights, ptrdiff_t step,
                      int32_t low, int32_t high, int32_t& sum1, int32_t& sum2, int32_t& count)
{
    int32_t open = 1;
    for (int32_t k = 1; k <= 4; ++k) {
        const int32_t weight = weights[k * step];
        open &= static_cast<int32_t>(weight >= low) & static_cast<int32_t>(weight <= high);
        sum1 += chroma1[k * step] & -open;
        sum2 += chroma2[k * step] & -open;
        count += open;
    }
}

void ChromaRayRows(const ChromaRaysJob& job)
{
    const ptrdiff_t w = job.width;
    for (int32_t y = job.firstRow; y < job.endRow; ++y) {
        for (int32_t xb = job.firstColumn; xb < job.endColumn; xb += kBlock) {
            const int32_t n = Min32(kBlock, job.endColumn - xb);
            const ptrdiff_t base = y * w + xb;
            const int16_t* __restrict chroma1 = job.chroma1 + base;
            const int16_t* __restrict chroma2 = job.chroma2 + base;
            const uint16_t* __restrict weights = job.weights + base;
            int32_t sums1[kBlock];
            int32_t sums2[kBlock];
            int32_t counts[kBlock];
            uint32_t reciprocal[kBlock];
            for (int32_t i = 0; i < n; ++i) {
                const int32_t centre = weights[i];
                const int32_t low = centre - 63;
                const int32_t high = centre + 64;
                int32_t sum1 = chroma1[i];
                int32_t sum2 = chroma2[i];
                int32_t count = 1;
                // Right, down-right, down, down-left, left, up-left, up, up-right.
                FollowRay(chroma1 + i, chroma2 + i, weights + i, 1, low, high, sum1, sum2, count);
                FollowRay(chroma1 + i, chroma2 + i, weights + i, w + 1, low, high, sum1, sum2, count);
                FollowRay(chroma1 + i, chroma2 + i, weights + i, w, low, high, sum1, sum2, count);
                FollowRay(chroma1 + i, chroma2 + i, weights + i, w - 1, low, high, sum1, sum2, count);
                FollowRay(chroma1 + i, chroma2 + i, weights + i, -1, low, high, sum1, sum2, count);
                FollowRay(chroma1 + i, chroma2 + i, weights + i, -w - 1, low, high, sum1, sum2, count);
                FollowRay(chroma1 + i, chroma2 + i, weights + i, -w, low, high, sum1, sum2, count);
                FollowRay(chroma1 + i, chroma2 + i, weights + i, -w + 1, low, high, sum1, sum2, count);
                sums1[i] = sum1;
                sums2[i] = sum2;
                counts[i] = count;
            }
            for (int32_t i = 0; i < n; ++i) reciprocal[i] = kReciprocals.values[counts[i]];
            int16_t* __restrict out2 = job.plane2 + base;
            int16_t* __restrict out3 = job.plane3 + base;
            for (int32_t i = 0; i < n; ++i) {
                out2[i] = Low16(MeanFromReciprocal(sums1[i], counts[i], reciprocal[i]));
                out3[i] = Low16(MeanFromReciprocal(sums2[i], counts[i], reciprocal[i]));
            }
        }
    }
}

}  // namespace

extern const StageKernelTable TETHRIX_KERNEL_TABLE = {
    TETHRIX_KERNEL_NAME, RoundedMean,     NoiseRows,           SharpenDetailRows, SharpenAddSamples, PredictGreenRowA,
    PredictGreenRowB,    SmoothGreenRowB, ColourDifferenceRow, VerticalFillRow,   ColourOutputRow,   ChromaForward,
    ChromaBack,          Minimum3x3Rows,  Maximum5x5Rows,      ChromaWeightRows,  ChromaRayRows,
};

}  // namespace TethrixSdk
