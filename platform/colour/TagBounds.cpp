#include "platform/colour/TagBounds.h"

#include <algorithm>
#include <array>

#include "platform/ByteOrder.h"
#include "platform/colour/TagTypes.h"

namespace Platform::cms {
namespace {

using namespace tag_type;

constexpr uint64_t kDirectoryStart = 132;
constexpr uint64_t kDirectoryEntry = 12;
constexpr uint64_t kMost = UINT64_MAX;
// A colour table's grid has one side for each of at most 16 inputs.
constexpr uint32_t kGridSides = 16;
// The fixed ScriptCode text of a v2 description.
constexpr uint64_t kScriptCodeBytes = 67;
// The parameters of each parametric curve function, and of each formula segment.
constexpr std::array<uint64_t, 5> kCurveParameters{1, 3, 4, 5, 7};
constexpr std::array<uint64_t, 3> kSegmentParameters{4, 5, 5};

uint64_t Times(uint64_t a, uint64_t b) { return a != 0 && b > kMost / a ? kMost : a * b; }
uint64_t Plus(uint64_t a, uint64_t b) { return b > kMost - a ? kMost : a + b; }

std::string Number(uint64_t n) { return n == kMost ? std::string("more than 2^64") : std::to_string(n); }

std::string SignatureText(uint32_t signature) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = char((signature >> shift) & 0xFF);
        text.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    }
    return text;
}

// The bytes of one tag or of a part of it; every read is checked with Has first.
struct TagView {
    const uint8_t* bytes;
    uint64_t size;

    bool Has(uint64_t at, uint64_t count) const { return at <= size && count <= size - at; }
    uint32_t Word(uint64_t at) const { return Platform::LoadBig32(bytes + at); }
    uint16_t Half(uint64_t at) const { return Platform::LoadBig16(bytes + at); }
    uint8_t Byte(uint64_t at) const { return bytes[at]; }
    TagView Part(uint64_t at, uint64_t count) const { return {bytes + at, count}; }
    TagView From(uint64_t at) const { return {bytes + at, size - at}; }

    // What `what` claims when it needs more than the bytes from `start` on; empty when it fits.
    std::string Need(const std::string& what, uint64_t start, uint64_t need) const {
        if (Has(start, need)) return std::string();
        return what + " need " + Number(need) + " bytes from byte " + Number(start) + " of the " +
               std::to_string(size) + " it holds";
    }
    // The same for a part whose position and length the tag gives.
    std::string Lies(const std::string& what, uint64_t start, uint64_t length) const {
        if (Has(start, length)) return std::string();
        return what + " of " + Number(length) + " bytes at byte " + Number(start) + " passes the " +
               std::to_string(size) + " bytes it lies in";
    }
};

// A colour table of `inputs` sides, whose points a side are the bytes at `at` (the caller has
// checked that all 16 are there), and `outputs` values of `precision` bytes a cell from `values`.
std::string ColourTableOverrun(const TagView& t, uint64_t at, uint64_t inputs, uint64_t outputs, uint64_t precision,
                               uint64_t values) {
    if (inputs > kGridSides)
        return "its colour table has " + std::to_string(inputs) + " inputs; a grid has at most " +
               std::to_string(kGridSides);
    uint64_t cells = 1;
    for (uint64_t side = 0; side < inputs; ++side) cells = Times(cells, t.Byte(at + side));
    return t.Need("its colour table", values, Times(Times(cells, outputs), precision));
}

std::string MultiLocalizedOverrun(const TagView& t) {
    if (!t.Has(8, 8)) return std::string();
    const uint64_t records = t.Word(8);
    // lcms2 reads twelve bytes a record, whatever size the tag gives them.
    const uint64_t recordSize = std::max<uint64_t>(t.Word(12), 12);
    return t.Need(std::to_string(records) + " records of " + std::to_string(recordSize) + " bytes", 16,
                  Times(records, recordSize));
}

std::string DescriptionOverrun(const TagView& t) {
    if (!t.Has(8, 4)) return std::string();
    const uint64_t ascii = t.Word(8);
    if (std::string over = t.Need(std::to_string(ascii) + " ASCII characters", 12, ascii); !over.empty()) return over;
    const uint64_t unicodeAt = 12 + ascii;
    if (!t.Has(unicodeAt, 8)) return std::string();
    const uint64_t unicode = t.Word(unicodeAt + 4);
    const uint64_t unicodeBytes = Times(unicode, 2);
    if (std::string over = t.Need(std::to_string(unicode) + " Unicode characters", unicodeAt + 8, unicodeBytes);
        !over.empty())
        return over;
    const uint64_t scriptAt = unicodeAt + 8 + unicodeBytes;
    if (!t.Has(scriptAt, 3) || t.Byte(scriptAt + 2) <= kScriptCodeBytes) return std::string();
    return std::to_string(t.Byte(scriptAt + 2)) + " ScriptCode characters pass the " +
           std::to_string(kScriptCodeBytes) + " bytes that text has";
}

// The bytes of the curve (curv or para) at the start of `t`; 0 when it is neither, or its
// header is cut (lcms2 refuses it there, before it allocates).
uint64_t CurveBytes(const TagView& t) {
    if (!t.Has(0, 12)) return 0;
    if (t.Word(0) == kCurve) return Plus(12, Times(t.Word(8), 2));
    if (t.Word(0) != kParametric || t.Half(8) >= kCurveParameters.size()) return 0;
    return 12 + 4 * kCurveParameters[t.Half(8)];
}

std::string CurveOverrun(const TagView& t) { return t.Need("its entries", 0, CurveBytes(t)); }

// `curves` curves one after the other from `at`, each on a 4-byte boundary.
std::string CurveSetOverrun(const TagView& t, uint64_t at, uint32_t curves) {
    for (uint32_t k = 0; k < curves && at < t.size; ++k) {
        const uint64_t bytes = CurveBytes(t.From(at));
        if (bytes == 0) return std::string();
        if (std::string over = t.Need("curve " + std::to_string(k + 1) + " of a set", at, bytes); !over.empty())
            return over;
        at = Plus(at, Plus(bytes, 3) / 4 * 4);
    }
    return std::string();
}

// lut8 and lut16: a matrix, the input tables, the colour table and the output tables.
std::string LutOverrun(const TagView& t, bool sixteen) {
    const uint64_t header = sixteen ? 52 : 48;
    if (!t.Has(0, header)) return std::string();
    const uint64_t inputs = t.Byte(8), outputs = t.Byte(9), side = t.Byte(10);
    uint64_t gridCells = 1;
    for (uint64_t k = 0; k < inputs; ++k) gridCells = Times(gridCells, side);
    const uint64_t inputEntries = sixteen ? t.Half(48) : 256, outputEntries = sixteen ? t.Half(50) : 256;
    const uint64_t values =
        Plus(Plus(Times(inputEntries, inputs), Times(gridCells, outputs)), Times(outputEntries, outputs));
    return t.Need("its tables", header, Times(values, sixteen ? 2 : 1));
}

// lutAtoB and lutBtoA: three curve sets and a colour table, each at an offset of its own.
std::string LutABOverrun(const TagView& t, bool aToB) {
    if (!t.Has(0, 32)) return std::string();
    const uint32_t inputs = t.Byte(8), outputs = t.Byte(9);
    const uint32_t curvesAtB = aToB ? outputs : inputs;
    const uint32_t curvesAtA = aToB ? inputs : outputs;
    for (const auto& [offsetAt, curves] :
         {std::pair<uint64_t, uint32_t>{12, curvesAtB}, {20, curvesAtB}, {28, curvesAtA}}) {
        const uint64_t at = t.Word(offsetAt);
        if (at == 0) continue;
        if (std::string over = CurveSetOverrun(t, at, curves); !over.empty()) return over;
    }
    const uint64_t table = t.Word(24);
    if (table == 0 || !t.Has(table, 20)) return std::string();
    const uint64_t precision = t.Byte(table + 16) == 1 ? 1 : 2;
    return ColourTableOverrun(t, table, inputs, outputs, precision, table + 20);
}

std::string SegmentedCurveOverrun(const TagView& c) {
    if (!c.Has(8, 2)) return std::string();
    const uint64_t segments = c.Half(8);
    uint64_t at = 12 + 4 * (segments == 0 ? 0 : segments - 1);
    if (std::string over = c.Need(std::to_string(segments) + " segments' break points", 12, at - 12); !over.empty())
        return over;
    for (uint64_t s = 0; s < segments; ++s) {
        if (!c.Has(at, 12)) return std::string();
        uint64_t bytes = 0;
        if (c.Word(at) == kFormulaSegment && c.Half(at + 8) < kSegmentParameters.size()) {
            bytes = 12 + 4 * kSegmentParameters[c.Half(at + 8)];
        } else if (c.Word(at) == kSampledSegment) {
            bytes = Plus(12, Times(c.Word(at + 8), 4));
        } else {
            return std::string();
        }
        if (std::string over = c.Need("segment " + std::to_string(s + 1), at, bytes); !over.empty()) return over;
        at += bytes;
    }
    return std::string();
}

std::string ProcessElementOverrun(const TagView& e) {
    if (!e.Has(0, 12)) return std::string();
    const uint64_t inputs = e.Half(8), outputs = e.Half(10);
    switch (e.Word(0)) {
        case kCurveSet: {
            if (std::string over = e.Need(std::to_string(inputs) + " curve positions", 12, Times(inputs, 8));
                !over.empty())
                return over;
            for (uint64_t k = 0; k < inputs; ++k) {
                const uint64_t at = e.Word(12 + 8 * k), bytes = e.Word(16 + 8 * k);
                if (std::string over = e.Lies("curve " + std::to_string(k + 1), at, bytes); !over.empty()) return over;
                if (std::string over = SegmentedCurveOverrun(e.Part(at, bytes)); !over.empty()) return over;
            }
            return std::string();
        }
        case kMatrixElement:
            return e.Need("its matrix", 12, Times(Plus(Times(inputs, outputs), outputs), 4));
        case kTableElement:
            if (!e.Has(12, kGridSides)) return std::string();
            return ColourTableOverrun(e, 12, inputs, outputs, 4, 28);
        default:
            return std::string();
    }
}

std::string MultiProcessOverrun(const TagView& t) {
    if (!t.Has(0, 16)) return std::string();
    const uint64_t elements = t.Word(12);
    if (std::string over = t.Need(std::to_string(elements) + " element positions", 16, Times(elements, 8));
        !over.empty())
        return over;
    for (uint64_t k = 0; k < elements; ++k) {
        const uint64_t at = t.Word(16 + 8 * k), bytes = t.Word(20 + 8 * k);
        const std::string element = "element " + std::to_string(k + 1);
        if (std::string over = t.Lies(element, at, bytes); !over.empty()) return over;
        if (std::string over = ProcessElementOverrun(t.Part(at, bytes)); !over.empty()) return element + ": " + over;
    }
    return std::string();
}

std::string Overrun(const TagView& t) {
    if (!t.Has(0, 4)) return std::string();
    switch (t.Word(0)) {
        case kMultiLocalized:
            return MultiLocalizedOverrun(t);
        case kTextDescription:
            return DescriptionOverrun(t);
        case kCurve:
        case kParametric:
            return CurveOverrun(t);
        case kLut8:
            return LutOverrun(t, false);
        case kLut16:
            return LutOverrun(t, true);
        case kLutAToB:
            return LutABOverrun(t, true);
        case kLutBToA:
            return LutABOverrun(t, false);
        case kMultiProcess:
            return MultiProcessOverrun(t);
        default:
            return std::string();
    }
}

}  // namespace

bool TagBounds::CountsFit(const uint8_t* bytes, uint64_t size, std::string* why) {
    if (!bytes) return true;
    std::string over = Overrun(TagView{bytes, size});
    if (over.empty()) return true;
    if (why) *why = std::move(over);
    return false;
}

uint32_t TagBounds::FirstOverrun(const uint8_t* profile, uint64_t length, uint32_t signature, std::string* why) {
    if (!profile || length < kDirectoryStart) return 0;
    const TagView p{profile, length};
    const uint64_t entries = std::min<uint64_t>(p.Word(128), (length - kDirectoryStart) / kDirectoryEntry);
    for (uint64_t k = 0; k < entries; ++k) {
        const uint64_t entry = kDirectoryStart + k * kDirectoryEntry;
        const uint32_t tag = p.Word(entry);
        const uint64_t at = p.Word(entry + 4), size = p.Word(entry + 8);
        if ((signature != 0 && tag != signature) || !p.Has(at, size)) continue;
        std::string over;
        if (CountsFit(profile + at, size, &over)) continue;
        if (why) *why = "the tag '" + SignatureText(tag) + "' of type '" + SignatureText(p.Word(at)) + "': " + over;
        return tag;
    }
    return 0;
}

}  // namespace Platform::cms
