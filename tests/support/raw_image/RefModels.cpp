#include "tests/support/raw_image/RefModels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace refmodels {

namespace {

constexpr uint32_t kCorrupt = 0x6002;
constexpr uint32_t kTooFew = 0x6F04;
constexpr uint32_t kOddRows = 0x6301;
constexpr uint32_t kOddWidth = 0x6302;

int16_t Fit16(int64_t value, const char* what) {
    if (value < -32768 || value > 32767)
        throw RefOverflow(std::string(what) + " does not fit 16 bits: " + std::to_string(value));
    return static_cast<int16_t>(value);
}

int32_t Fit32(int64_t value, const char* what) {
    if (value < INT32_MIN || value > INT32_MAX)
        throw RefOverflow(std::string(what) + " does not fit 32 bits: " + std::to_string(value));
    return static_cast<int32_t>(value);
}

// Floor of value / 2^bits.
int64_t FloorShift(int64_t value, int32_t bits) {
    const int64_t divisor = int64_t{1} << bits;
    int64_t quotient = value / divisor;
    if (value % divisor != 0 && value < 0) --quotient;
    return quotient;
}

bool PowerOfTwo(int32_t value, int32_t& bits) {
    bits = 0;
    if (value <= 0 || (value & (value - 1)) != 0) return false;
    while ((int64_t{1} << bits) < value) ++bits;
    return true;
}

// A plane of width x height samples read by (row, column).
struct View {
    const Plane& plane;
    int32_t width;
    int64_t operator()(int32_t y, int32_t x) const { return plane[static_cast<size_t>(y) * width + x]; }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Sharpening

std::vector<int16_t> RefCoringTable(int32_t gain, int32_t start, int32_t knee, int32_t limit, int32_t end) {
    std::vector<int16_t> table(4096, 0);
    const int64_t h = 2048;
    for (int64_t i = 0; i < h; ++i) {
        if (i <= start || i >= end) {
            table[h + i] = 0;
            table[h - i] = 0;
            continue;
        }
        double x = 0;
        if (i <= knee) {
            x = double(i - start) / double(int64_t{knee} - start) * (double(gain) * double(knee));
        } else if (i <= limit) {
            x = double(gain) * double(i);
        } else {
            const int64_t at = h + limit;
            const double atLimit = at >= 0 && at < 4096 ? table[at] : 0;
            x = atLimit / double(int64_t{limit} - end) * double(i - end);
        }
        const double rounded = x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
        if (rounded < -32767 || rounded > 32767) throw RefOverflow("coring entry does not fit 16 bits");
        const auto value = static_cast<int64_t>(rounded);
        table[h + i] = static_cast<int16_t>(value);
        table[h - i] = static_cast<int16_t>(-value);
    }
    return table;
}

namespace {

// Kernel positions by ring, centre at (2, 2).
int32_t RingOf(int32_t r, int32_t c) {
    const int32_t dr = std::abs(r - 2), dc = std::abs(c - 2);
    if (dr == 0 && dc == 0) return 0;                            // centre
    if (dr + dc == 1) return 1;                                  // near ring
    if ((dr == 2 && dc == 0) || (dr == 0 && dc == 2)) return 2;  // far ring
    if (dr == 1 && dc == 1) return 3;                            // diagonals
    if (dr == 2 && dc == 2) return 5;                            // corners
    return 4;                                                    // knight positions
}

int64_t RingCoefficient(const std::array<int16_t, 28>& preset, int32_t ring) {
    // The coefficient each ring is read from: (2,2), (2,3), (2,4), (3,3), (3,4), (4,4).
    static const int32_t kSource[6][2] = {{2, 2}, {2, 3}, {2, 4}, {3, 3}, {3, 4}, {4, 4}};
    return preset[3 + 5 * kSource[ring][0] + kSource[ring][1]];
}

}  // namespace

int32_t RefKernelVariant(const std::array<int16_t, 28>& preset, int32_t divisor) {
    bool sparse = true, unit = true;
    for (int32_t r = 0; r < 5; ++r) {
        for (int32_t c = 0; c < 5; ++c) {
            const int32_t ring = RingOf(r, c);
            const int16_t value = preset[3 + 5 * r + c];
            if (ring == 1 || ring == 3 || ring == 4) sparse = sparse && value == 0;
            if (ring == 2 || ring == 5) unit = unit && value == -1;
        }
    }
    int32_t bits = 0;
    const bool power = PowerOfTwo(divisor, bits);
    if (!sparse) return power ? 2 : 1;
    if (!unit) return power ? 4 : 3;
    return power ? 6 : 5;
}

std::vector<int64_t> RefSharpenDetail(const SharpenModel& model, const Plane& plane2, int32_t variant) {
    const int32_t w = model.width, h = model.height;
    const View v{plane2, w};
    std::vector<int64_t> detail(static_cast<size_t>(w) * h, 0);
    int32_t bits = 0;
    PowerOfTwo(model.divisor, bits);
    for (int32_t y = 2; y < h - 2; ++y) {
        for (int32_t x = 2; x < w - 2; ++x) {
            int64_t ringSum[6] = {};
            for (int32_t r = 0; r < 5; ++r) {
                for (int32_t c = 0; c < 5; ++c) ringSum[RingOf(r, c)] += v(y + r - 2, x + c - 2);
            }
            int64_t s = 0;
            if (variant <= 2) {
                for (int32_t ring = 0; ring < 6; ++ring) s += RingCoefficient(model.preset, ring) * ringSum[ring];
            } else if (variant <= 4) {
                for (int32_t ring : {0, 2, 5}) s += RingCoefficient(model.preset, ring) * ringSum[ring];
            } else {
                s = RingCoefficient(model.preset, 0) * ringSum[0] - ringSum[2] - ringSum[5];
            }
            Fit32(s, "kernel sum");
            const int64_t value = variant % 2 == 0 ? FloorShift(s, bits) : s / model.divisor;
            detail[static_cast<size_t>(y) * w + x] = Fit16(value, "detail");
        }
    }
    return detail;
}

uint32_t RefSharpen(const SharpenModel& model, Plane& plane1, Plane& plane2, Plane& plane3) {
    if (model.mode != 0 && model.mode != 2) return kOk;
    if (model.width < 5 || model.height < 5) return kOk;
    const int32_t variant = RefKernelVariant(model.preset, model.divisor);
    int32_t bits = 0;
    const bool power = PowerOfTwo(model.divisor, bits);
    if ((variant % 2 == 0 && !power) || model.divisor == 0) return kCorrupt;
    const std::vector<int16_t> coring = RefCoringTable(model.gain, model.start, model.knee, model.limit, model.end);
    const std::vector<int64_t> detail = RefSharpenDetail(model, plane2, variant);
    for (size_t i = 0; i < detail.size(); ++i) {
        const int64_t cored = coring[std::clamp<int64_t>(detail[i], -2047, 2047) + 2048];
        if (model.mode == 0) {
            for (Plane* plane : {&plane1, &plane2, &plane3})
                (*plane)[i] = Fit16(std::max<int64_t>(0, (*plane)[i] + cored), "sharpened sample");
        } else {
            int64_t sum = plane2[i] + cored;
            if (sum > model.maximum) sum = model.maximum;
            if (sum < 0) sum = 0;
            plane2[i] = Fit16(sum, "sharpened sample");
        }
    }
    return kOk;
}

// ---------------------------------------------------------------------------------------------
// Sigma noise filter

uint32_t RefSigmaNoise(Plane& strip, int32_t width, int32_t height, const std::vector<uint16_t>& colour2Table,
                       const std::vector<uint16_t>& greenTable, const std::vector<uint16_t>& colour3Table) {
    const auto n = static_cast<int64_t>(greenTable.size());
    if (n == 0) return kOk;
    // Rows and columns go in pairs from the third on and leave two at the far side.
    const int32_t rowEnd = height > 4 ? 2 + 2 * ((height - 4) / 2) : 2;
    const int32_t columnEnd = width > 4 ? 2 + 2 * ((width - 4) / 2) : 2;
    const Plane original = strip;
    const View m{original, width};
    for (int32_t y = 2; y < rowEnd; ++y) {
        for (int32_t x = 2; x < columnEnd; ++x) {
            const int64_t g = m(y, x);
            const bool green = (x + y) % 2 == 0;
            const std::vector<uint16_t>& table = green ? greenTable : (y % 2 == 0 ? colour2Table : colour3Table);
            const int64_t sigma = table[g < 0 ? 0 : std::min(g, n - 1)];
            std::vector<std::pair<int32_t, int32_t>> offsets = {{-2, -2}, {-2, 0}, {-2, 2}, {0, -2},
                                                                {0, 2},   {2, -2}, {2, 0},  {2, 2}};
            if (green) offsets.insert(offsets.end(), {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}});
            int64_t sum = g, count = 1;
            for (auto [dy, dx] : offsets) {
                const int64_t v = m(y + dy, x + dx);
                if (v >= g - sigma && v <= g + sigma) {
                    sum += v;
                    ++count;
                }
            }
            strip[static_cast<size_t>(y) * width + x] = Fit16((sum + count / 2) / count, "noise result");
        }
    }
    return kOk;
}

// ---------------------------------------------------------------------------------------------
// Mosaic interpolation

namespace {

// The band's mosaic (rows -3 to rows + 2) and its work plane (rows -1 to rows).
class MosaicModel {
public:
    explicit MosaicModel(const BandModel& band)
        : band_(band), work_(static_cast<size_t>(band.rows + 2) * band.width, 0) {}

    int64_t M(int32_t y, int32_t x) const {
        return (*band_.raster)[static_cast<size_t>(band_.bandRow + y) * band_.width + x];
    }
    int64_t W(int32_t y, int32_t x) const { return work_[static_cast<size_t>(y + 1) * band_.width + x]; }
    void SetW(int32_t y, int32_t x, int64_t value) {
        work_[static_cast<size_t>(y + 1) * band_.width + x] = Fit16(value, "green");
    }

    static bool Green(int32_t y, int32_t x) { return ((x + y) & 1) == 0; }
    int32_t Rows() const { return band_.rows; }
    int32_t Width() const { return band_.width; }

    // The colour sites a green prediction visits in row y.
    std::vector<int32_t> VisitedSites(int32_t y) const {
        std::vector<int32_t> sites;
        const bool odd = (y & 1) != 0;
        for (int32_t x = odd ? 2 : 3; x <= (odd ? Width() - 4 : Width() - 3); x += 2) sites.push_back(x);
        return sites;
    }

    void Extract() {
        for (int32_t y = -1; y <= Rows(); ++y) {
            for (int32_t x = 0; x < Width(); ++x) {
                if (Green(y, x)) SetW(y, x, M(y, x));
            }
            if (y & 1) {
                SetW(y, 0, M(y, 1));
                SetW(y, Width() - 2, M(y, Width() - 1));
            } else {
                SetW(y, 1, M(y, 0));
                SetW(y, Width() - 1, M(y, Width() - 2));
            }
        }
    }

    struct Site {
        int64_t x, gl, gr, gu, gd, lh, lv, dh, dv;
    };
    Site At(int32_t y, int32_t x) const {
        Site s{};
        s.x = M(y, x);
        s.gl = M(y, x - 1);
        s.gr = M(y, x + 1);
        s.gu = M(y - 1, x);
        s.gd = M(y + 1, x);
        s.lh = 2 * s.x - M(y, x - 2) - M(y, x + 2);
        s.lv = 2 * s.x - M(y - 2, x) - M(y + 2, x);
        s.dh = std::abs(s.gl - s.gr) + std::abs(s.lh);
        s.dv = std::abs(s.gu - s.gd) + std::abs(s.lv);
        return s;
    }

    void PredictA(int32_t y) {
        for (int32_t x : VisitedSites(y)) {
            const Site s = At(y, x);
            int64_t green = 0;
            if (s.dh < s.dv)
                green = FloorShift(s.gl + s.gr, 1) + FloorShift(s.lh, 2);
            else if (s.dv < s.dh)
                green = FloorShift(s.gu + s.gd, 1) + FloorShift(s.lv, 2);
            else
                green = FloorShift(s.gl + s.gr + s.gu + s.gd, 2) + FloorShift(s.lh + s.lv, 3);
            SetW(y, x, green);
        }
    }

    uint32_t Reconstruct(Colours& out) {
        const int32_t rows = Rows(), w = Width();
        if (rows < 6) return kTooFew;
        if (rows % 2) return kOddRows;
        if (w < 6) return kTooFew;
        if (w % 2) return kOddWidth;
        // Differences along each mosaic row -1 .. rows, filled between the colour sites.
        std::map<int32_t, std::vector<int64_t>> difference;
        for (int32_t y = -1; y <= rows; ++y) {
            std::vector<int64_t> d(w, 0);
            const bool odd = (y & 1) != 0;
            for (int32_t x = 0; x < w; ++x) {
                if (!Green(y, x)) d[x] = Fit16(M(y, x) - W(y, x), "difference");
            }
            for (int32_t x = 0; x < w; ++x) {
                if (!Green(y, x)) continue;
                if (odd && x == w - 1)
                    d[x] = d[x - 1];
                else if (!odd && x == 0)
                    d[x] = d[1];
                else
                    d[x] = FloorShift(d[x - 1] + d[x + 1], 1);
            }
            difference[y] = d;
        }
        out.green.assign(static_cast<size_t>(rows) * w, 0);
        out.colour2.assign(static_cast<size_t>(rows) * w, 0);
        out.colour3.assign(static_cast<size_t>(rows) * w, 0);
        for (int32_t y = 0; y < rows; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const size_t at = static_cast<size_t>(y) * w + x;
                int64_t c2 = 0, c3 = 0;
                if (y % 2 == 0) {
                    c2 = difference[y][x];
                    c3 = FloorShift(difference[y - 1][x] + difference[y + 1][x], 1);
                } else {
                    c3 = difference[y][x];
                    c2 = FloorShift(difference[y - 1][x] + difference[y + 1][x], 1);
                }
                int64_t g = W(y, x);
                if (band_.mode == 1) {
                    c2 = std::max<int64_t>(0, Fit16(g + c2, "colour 2"));
                    c3 = std::max<int64_t>(0, Fit16(g + c3, "colour 3"));
                    g = std::max<int64_t>(0, g);
                }
                out.green[at] = Fit16(g, "green");
                out.colour2[at] = Fit16(c2, "colour 2");
                out.colour3[at] = Fit16(c3, "colour 3");
            }
        }
        return kOk;
    }

private:
    const BandModel& band_;
    std::vector<int16_t> work_;
};

uint32_t CheckWorkRows(const BandModel& band) {
    const int32_t workRows = band.rows + 2;
    if (workRows < 6) return kTooFew;
    if (workRows % 2) return kOddRows;
    if (band.width < 6) return kTooFew;
    if (band.width % 2) return kOddWidth;
    return kOk;
}

}  // namespace

uint32_t RefInterpolateA(const BandModel& band, Colours& out) {
    if (const uint32_t status = CheckWorkRows(band)) return status;
    MosaicModel model(band);
    model.Extract();
    for (int32_t y = -1; y <= band.rows; ++y) model.PredictA(y);
    return model.Reconstruct(out);
}

uint32_t RefInterpolateB(const BandModel& band, int32_t flatThreshold, Colours& out) {
    if (const uint32_t status = CheckWorkRows(band)) return status;
    MosaicModel model(band);
    model.Extract();
    const int32_t rows = band.rows, w = band.width;
    std::vector<int32_t> votes(static_cast<size_t>(rows + 2) * w, 0);
    auto vote = [&](int32_t y, int32_t x) { ++votes[static_cast<size_t>(y + 1) * w + x]; };
    model.PredictA(-1);
    model.PredictA(rows);
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x : model.VisitedSites(y)) {
            const auto s = model.At(y, x);
            int64_t green = 0;
            if (s.dh > flatThreshold || s.dv > flatThreshold) {
                green = s.dv < s.dh ? FloorShift(s.gu + s.gd + 1, 1) + FloorShift(s.lv, 2)
                                    : FloorShift(s.gl + s.gr + 1, 1) + FloorShift(s.lh, 2);
            } else {
                green = FloorShift(s.lh + s.lv, 3) + FloorShift(s.gl + s.gr + s.gu + s.gd + 2, 2);
                vote(y, x - 1);
                vote(y, x + 1);
                vote(y - 1, x);
                vote(y + 1, x);
            }
            model.SetW(y, x, green);
        }
    }
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (!MosaicModel::Green(y, x) || votes[static_cast<size_t>(y + 1) * w + x] < 2) continue;
            model.SetW(
                y, x, FloorShift(model.W(y, x - 1) + model.W(y, x + 1) + model.W(y - 1, x) + model.W(y + 1, x) + 2, 2));
        }
    }
    return model.Reconstruct(out);
}

RefInterpolateC::RefInterpolateC(int32_t horizontalThreshold, int32_t verticalThreshold)
    : horizontal_(horizontalThreshold), vertical_(verticalThreshold) {}

uint32_t RefInterpolateC::Band(const BandModel& band, Colours& out) {
    if (const uint32_t status = CheckWorkRows(band)) return status;
    MosaicModel model(band);
    model.Extract();
    const int32_t rows = band.rows, w = band.width;
    if (trends_.size() < static_cast<size_t>(w)) trends_.assign(w, 0);
    // Flat flags of every work row of this band (a fresh map each band).
    std::vector<std::vector<uint8_t>> flat(rows + 2, std::vector<uint8_t>(w, 0));
    auto flags = [&](int32_t y) -> std::vector<uint8_t>& { return flat[y + 1]; };
    for (int32_t y = -1; y <= rows; ++y) {
        int64_t rowTrend = 0;
        for (int32_t x : model.VisitedSites(y)) {
            const int64_t centre = model.M(y, x);
            const int64_t gl = model.M(y, x - 1), gr = model.M(y, x + 1), gu = model.M(y - 1, x),
                          gd = model.M(y + 1, x);
            const int64_t xl2 = model.M(y, x - 2), xr2 = model.M(y, x + 2), xu2 = model.M(y - 2, x),
                          xd2 = model.M(y + 2, x);
            const int64_t lh = 2 * centre - xl2 - xr2, lv = 2 * centre - xu2 - xd2;
            rowTrend = FloorShift(rowTrend + (xl2 - model.W(y, x - 2)) + 1, 1);
            const int64_t dh = std::abs(2 * rowTrend + gl + gr - 2 * centre) + 2 * std::abs(gl - gr) +
                               std::abs(xl2 + xr2 - 2 * centre);
            const int64_t above = y >= 1 ? model.W(y - 2, x) : model.M(y - 1, x);
            trends_[x] = Fit32(FloorShift(trends_[x] + (xu2 - above) + 1, 1), "column trend");
            const int64_t dv = std::abs(2 * trends_[x] + gu + gd - 2 * centre) + 2 * std::abs(gu - gd) +
                               std::abs(xu2 + xd2 - 2 * centre);
            int64_t green = 0;
            if (dh > horizontal_ || dv > vertical_) {
                green = dv < dh ? FloorShift(3 * lv + 8, 4) + FloorShift(gu + gd + 1, 1)
                                : FloorShift(3 * lh + 8, 4) + FloorShift(gl + gr + 1, 1);
                flags(y)[x] = 0;
            } else {
                green = FloorShift(gl + gu + gd + gr + 2, 2);
                flags(y)[x] = 1;
            }
            model.SetW(y, x, green);
        }
        if (y < 1) continue;
        const int32_t s = y - 1;
        for (int32_t x = 1; x < w - 1; ++x) {
            if (!MosaicModel::Green(s, x)) continue;
            const int32_t count = flags(s)[x - 1] + flags(s)[x + 1] + flags(s - 1)[x] + flags(y)[x];
            if (count >= 2)
                model.SetW(
                    s, x, FloorShift(model.W(s, x - 1) + model.W(s, x + 1) + model.W(s - 1, x) + model.W(y, x) + 2, 2));
        }
    }
    return model.Reconstruct(out);
}

// ---------------------------------------------------------------------------------------------
// Chroma filter

namespace {

class ChromaPlanes {
public:
    ChromaPlanes(int32_t width, int32_t rows) : width_(width), rows_(rows) {}
    int64_t& At(std::vector<int64_t>& plane, int32_t y, int32_t x) const {
        return plane[static_cast<size_t>(y) * width_ + x];
    }
    int64_t At(const std::vector<int64_t>& plane, int32_t y, int32_t x) const {
        return plane[static_cast<size_t>(y) * width_ + x];
    }
    std::vector<int64_t> Blank() const { return std::vector<int64_t>(static_cast<size_t>(width_) * rows_, 0); }

    // target(y, x) = extremum of the (2r+1)^2 window of source, for the region inset from the edge.
    void Extremum(const std::vector<int64_t>& source, std::vector<int64_t>& target, int32_t radius, int32_t inset,
                  bool minimum) const {
        for (int32_t y = inset; y <= rows_ - 1 - inset; ++y) {
            for (int32_t x = inset; x <= width_ - 1 - inset; ++x) {
                int64_t value = At(source, y, x);
                for (int32_t dy = -radius; dy <= radius; ++dy) {
                    for (int32_t dx = -radius; dx <= radius; ++dx)
                        value = minimum ? std::min(value, At(source, y + dy, x + dx))
                                        : std::max(value, At(source, y + dy, x + dx));
                }
                At(target, y, x) = value;
            }
        }
    }

    int64_t EdgeTerm(const std::vector<int64_t>& source, int32_t y, int32_t x) const {
        static const int32_t kVertical[5][5] = {
            {-1, -1, -1, -1, -1}, {-1, -2, -2, -2, -1}, {0, 0, 0, 0, 0}, {1, 2, 2, 2, 1}, {1, 1, 1, 1, 1}};
        static const int32_t kHorizontal[5][5] = {
            {1, 1, 0, -1, -1}, {1, 2, 0, -2, -1}, {1, 2, 0, -2, -1}, {1, 2, 0, -2, -1}, {1, 1, 0, -1, -1}};
        int64_t ev = 0, eh = 0;
        for (int32_t r = 0; r < 5; ++r) {
            for (int32_t c = 0; c < 5; ++c) {
                ev += kVertical[r][c] * At(source, y + r - 2, x + c - 2);
                eh += kHorizontal[r][c] * At(source, y + r - 2, x + c - 2);
            }
        }
        return (2 * (std::abs(ev) + std::abs(eh)) + 6) / 13;
    }

private:
    int32_t width_;
    int32_t rows_;
};

}  // namespace

uint32_t RefChromaFilter(const ChromaModel& model, Plane& plane1, Plane& plane2, Plane& plane3, int32_t width,
                         int32_t rows) {
    if (width <= 0 || rows <= 0) return kOk;
    const ChromaPlanes planes(width, rows);
    const size_t count = static_cast<size_t>(width) * rows;
    std::vector<int64_t> luma(count), chroma1(count), chroma2(count);
    for (size_t i = 0; i < count; ++i) {
        const int64_t a = plane1[i], b = plane2[i], c = plane3[i];
        if (model.transform == 1) {
            const int64_t y = FloorShift(b + c + 1, 1);
            luma[i] = Fit16(y, "luma");
            chroma1[i] = Fit16(y - a, "chroma 1");
            chroma2[i] = Fit16(c - b, "chroma 2");
        } else {
            luma[i] = Fit16(FloorShift(a + 2 * b + c + 2, 2), "luma");
            chroma1[i] = Fit16(FloorShift(2 * b - a - c + 2, 2), "chroma 1");
            chroma2[i] = Fit16(FloorShift(c - a + 1, 1), "chroma 2");
        }
    }
    // Cleaned chroma: minimum, maximum back into the chroma plane, minimum again. The cleaned
    // buffers start at 0 where no step writes them.
    std::vector<int64_t> clean1 = planes.Blank(), clean2 = planes.Blank();
    for (auto [chroma, clean] : {std::pair{&chroma1, &clean1}, std::pair{&chroma2, &clean2}}) {
        planes.Extremum(*chroma, *clean, 1, 1, true);
        planes.Extremum(*clean, *chroma, 2, 3, false);
        planes.Extremum(*chroma, *clean, 1, 4, true);
    }
    if (model.weightScale == 0) {
        chroma1 = clean1;
        chroma2 = clean2;
    } else {
        std::vector<int64_t> weights = planes.Blank();
        for (int32_t y = 5; y <= rows - 6; ++y) {
            for (int32_t x = 5; x <= width - 6; ++x) {
                int64_t weight = 0;
                for (const std::vector<int64_t>* source : {&luma, &clean1, &clean2})
                    weight = std::min<int64_t>(0xFFFF, weight + planes.EdgeTerm(*source, y, x));
                planes.At(weights, y, x) = weight;
            }
        }
        if (model.weightScale != 64) {
            const auto factor = static_cast<int64_t>(std::trunc(64.0 / model.weightScale * 65536.0));
            for (int64_t& weight : weights) weight = std::clamp<int64_t>(FloorShift(weight * factor, 16), 0, 0xFFFF);
        }
        static const int32_t kRays[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
        for (int32_t y = 10; y <= rows - 11; ++y) {
            for (int32_t x = 10; x <= width - 11; ++x) {
                const int64_t c = planes.At(weights, y, x);
                int64_t sum1 = planes.At(clean1, y, x), sum2 = planes.At(clean2, y, x), n = 1;
                for (const auto& ray : kRays) {
                    for (int32_t k = 1; k <= 4; ++k) {
                        const int32_t yy = y + k * ray[0], xx = x + k * ray[1];
                        const int64_t weight = planes.At(weights, yy, xx);
                        if (weight < c - 63 || weight > c + 64) break;
                        sum1 += planes.At(clean1, yy, xx);
                        sum2 += planes.At(clean2, yy, xx);
                        ++n;
                    }
                }
                planes.At(chroma1, y, x) = Fit16((sum1 + n / 2) / n, "averaged chroma 1");
                planes.At(chroma2, y, x) = Fit16((sum2 + n / 2) / n, "averaged chroma 2");
            }
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const int64_t y = luma[i], c1 = chroma1[i], c2 = chroma2[i];
        int64_t a = 0, b = 0, c = 0;
        if (model.transform == 1) {
            a = y - c1;
            b = FloorShift(2 * y - c2, 1);
            c = FloorShift(c2 + 2 * y, 1);
        } else {
            a = y - c1 - c2;
            b = y + c1;
            c = y - c1 + c2;
        }
        plane1[i] = static_cast<int16_t>(std::clamp<int64_t>(Fit16(a, "plane 1"), 0, 4095));
        plane2[i] = static_cast<int16_t>(std::clamp<int64_t>(Fit16(b, "plane 2"), 0, 4095));
        plane3[i] = static_cast<int16_t>(std::clamp<int64_t>(Fit16(c, "plane 3"), 0, 4095));
    }
    return kOk;
}

}  // namespace refmodels
