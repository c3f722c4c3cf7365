#include "sim/rawgen/LosslessJpegEncoder.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ByteOrder.h"

namespace rawgen {
namespace {

// One coded difference packed in a word: the table in bits 24-25, the category in bits 16-20
// and the extra bits below.
using CodedDifference = uint32_t;

constexpr CodedDifference Pack(uint8_t table, int category, uint16_t bits)
{
    return (static_cast<uint32_t>(table) << 24) | (static_cast<uint32_t>(category) << 16) | bits;
}
constexpr uint8_t TableOf(CodedDifference d) { return static_cast<uint8_t>(d >> 24); }
constexpr int CategoryOf(CodedDifference d) { return static_cast<int>((d >> 16) & 0x1F); }
constexpr uint16_t BitsOf(CodedDifference d) { return static_cast<uint16_t>(d); }

int Category(int32_t difference)
{
    if (difference == -32768) return 16;
    const auto magnitude = static_cast<uint32_t>(difference < 0 ? -difference : difference);
    return magnitude == 0 ? 0 : 32 - __builtin_clz(magnitude);
}

int32_t Predict(int predictor, int32_t ra, int32_t rb, int32_t rc)
{
    switch (predictor) {
    case 0:
        return 0;
    case 1:
        return ra;
    case 2:
        return rb;
    case 3:
        return rc;
    case 4:
        return ra + rb - rc;
    case 5:
        return ra + ((rb - rc) >> 1);
    case 6:
        return rb + ((ra - rc) >> 1);
    default:
        return (ra + rb) >> 1;
    }
}

CodedDifference Code(uint8_t table, uint16_t sample, int32_t prediction)
{
    const auto difference = static_cast<int16_t>(static_cast<uint16_t>(sample - prediction));
    const int category = Category(difference);
    uint16_t bits = 0;
    if (category > 0 && category < 16) {
        const int32_t value = difference >= 0 ? difference : difference + (1 << category) - 1;
        bits = static_cast<uint16_t>(value);
    }
    return Pack(table, category, bits);
}

// Walks the scan in coding order: `restart()` where a restart marker stands, `coded(d)` for
// every difference. The coder walks it twice (once to count, once to write) rather than keep
// the tens of millions of differences of a real-size frame.
template <class Restart, class Coded>
void WalkScan(const LosslessFrame& frame, const LosslessOptions& options, Restart&& restart, Coded&& coded)
{
    const int n = frame.components;
    const uint32_t rowsPerInterval = options.restartInterval / static_cast<uint32_t>(frame.width);
    uint32_t rowsToGo = rowsPerInterval;
    const int startShift = options.precision - options.pointTransform - 1;  // negative only in broken streams
    const auto start = startShift >= 0 ? static_cast<int32_t>(1u << startShift) : 0;
    auto table = [&](int c) { return static_cast<uint8_t>(options.tablePerComponent ? c % 4 : 0); };
    // T.81 predicts 16-bit samples from their full value; narrower frames may read them as
    // signed numbers, which is the same for every sample their precision allows.
    const bool sixteenBit = options.precision == 16;
    auto neighbour = [&](int x, int y, int c) {
        const uint16_t sample = frame.At(x, y, c);
        return sixteenBit ? static_cast<int32_t>(sample) : static_cast<int32_t>(static_cast<int16_t>(sample));
    };

    for (int y = 0; y < frame.height; ++y) {
        bool firstRow = y == 0;
        if (rowsPerInterval != 0 && !firstRow) {
            if (rowsToGo == 0) {
                restart();
                rowsToGo = rowsPerInterval;
                firstRow = true;
            } else {
                --rowsToGo;
            }
        }
        if (firstRow && rowsPerInterval != 0) --rowsToGo;
        for (int x = 0; x < frame.width; ++x) {
            for (int c = 0; c < n; ++c) {
                int32_t prediction;
                if (firstRow)
                    prediction = x == 0 ? start : frame.At(x - 1, y, c);
                else if (x == 0)
                    prediction = frame.At(0, y - 1, c);
                else if (options.predictor == 1)
                    prediction = neighbour(x - 1, y, c);
                else
                    prediction = Predict(options.predictor, neighbour(x - 1, y, c), neighbour(x, y - 1, c),
                                         neighbour(x - 1, y - 1, c));
                coded(Code(table(c), frame.At(x, y, c), prediction));
            }
        }
    }
}

// Writes codes most significant bit first, stuffing a zero byte after every 0xFF.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}

    void Put(uint32_t bits, int count)
    {
        if (count <= 0) return;
        pending_ = (pending_ << count) | (bits & ((1u << count) - 1));
        filled_ += count;
        while (filled_ >= 8) {
            filled_ -= 8;
            Emit(static_cast<uint8_t>(pending_ >> filled_));
        }
    }

    void PadWithOnes()
    {
        if (filled_ != 0) Put((1u << (8 - filled_)) - 1, 8 - filled_);
    }

private:
    void Emit(uint8_t byte)
    {
        out_.push_back(byte);
        if (byte == 0xFF) out_.push_back(0x00);
    }

    std::vector<uint8_t>& out_;
    uint64_t pending_ = 0;
    int filled_ = 0;
};

void PutMarker(std::vector<uint8_t>& out, uint8_t code)
{
    out.push_back(0xFF);
    out.push_back(code);
}

void PutSegment(std::vector<uint8_t>& out, uint8_t code, const std::vector<uint8_t>& body)
{
    PutMarker(out, code);
    Platform::AppendBig16(out, static_cast<uint16_t>(body.size() + 2));
    out.insert(out.end(), body.begin(), body.end());
}

void PutTable(std::vector<uint8_t>& out, int id, const HuffmanTable& table, const LosslessMutations& m)
{
    std::vector<uint8_t> body;
    uint8_t classAndId = static_cast<uint8_t>(id);
    if (m.acTable) classAndId |= 0x10;
    if (m.tableIdAbove3) classAndId = 4;
    body.push_back(classAndId);
    uint8_t counts[17];
    std::copy(std::begin(table.counts), std::end(table.counts), counts);
    std::vector<uint8_t> symbols = table.symbols;
    if (m.overfullTable) {
        counts[1] = 3;
        symbols.insert(symbols.begin(), {1, 2, 3});
        for (int l = 2; l <= 16; ++l) counts[l] = 0;
        symbols.resize(3);
    }
    if (m.symbolAbove16 && !symbols.empty()) symbols.back() = 17;
    for (int l = 1; l <= 16; ++l) body.push_back(counts[l]);
    body.insert(body.end(), symbols.begin(), symbols.end());
    PutMarker(out, 0xC4);
    Platform::AppendBig16(out, static_cast<uint16_t>(m.shortTableSegment ? body.size() - 4 + 2 : body.size() + 2));
    out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

std::vector<uint8_t> EncodeLossless(const LosslessFrame& frame, const LosslessOptions& options)
{
    if (frame.width <= 0 || frame.height <= 0 || frame.components < 1 || frame.components > 4)
        throw std::invalid_argument("lossless frame");
    const LosslessMutations& m = options.mutations;
    uint32_t histograms[4][17] = {};
    WalkScan(
        frame, options, [] {}, [&](CodedDifference d) { ++histograms[TableOf(d)][CategoryOf(d)]; });
    const int tableCount = options.tablePerComponent ? std::min(frame.components, 4) : 1;

    std::vector<HuffmanTable> tables;
    for (int t = 0; t < tableCount; ++t) {
        if (options.givenTable) {
            HuffmanTable given = *options.givenTable;
            AssignCodes(given);
            tables.push_back(given);
            continue;
        }
        const uint32_t* counts = histograms[t];
        tables.push_back(BuildHuffmanTable(std::vector<uint32_t>(counts, counts + 17)));
    }

    std::vector<uint8_t> out;
    PutMarker(out, 0xD8);
    if (m.extraSegments) {
        PutSegment(out, 0xE1, {'t', 'e', 's', 't', 0});
        PutSegment(out, 0xFE, {'c', 'o', 'm', 'm', 'e', 'n', 't'});
        PutSegment(out, 0x02, {1, 2, 3});
    }
    std::vector<uint8_t> sof;
    sof.push_back(static_cast<uint8_t>(options.precision));
    const int declaredHeight = m.declaredHeight ? m.declaredHeight : frame.height;
    const int declaredWidth = m.declaredWidth ? m.declaredWidth : frame.width;
    Platform::AppendBig16(sof, static_cast<uint16_t>(declaredHeight));
    Platform::AppendBig16(sof, static_cast<uint16_t>(declaredWidth));
    sof.push_back(static_cast<uint8_t>(frame.components));
    for (int c = 0; c < frame.components; ++c) {
        sof.push_back(static_cast<uint8_t>(c + 1));
        sof.push_back(c == m.samplingTwoByOne ? 0x21 : 0x11);
        sof.push_back(0);
    }
    PutSegment(out, options.frameMarker, sof);
    for (int t = 0; t < tableCount; ++t) PutTable(out, t, tables[static_cast<size_t>(t)], m);
    if (m.addDqt) {
        std::vector<uint8_t> dqt(65, 1);
        dqt[0] = 0;
        PutSegment(out, 0xDB, dqt);
    }
    if (m.extraSegments)
        PutSegment(out, 0xDC, {static_cast<uint8_t>(frame.height >> 8), static_cast<uint8_t>(frame.height)});
    if (options.restartInterval != 0)
        PutSegment(out, 0xDD,
                   {static_cast<uint8_t>(options.restartInterval >> 8), static_cast<uint8_t>(options.restartInterval)});

    std::vector<uint8_t> sos;
    sos.push_back(static_cast<uint8_t>(frame.components));
    for (int c = 0; c < frame.components; ++c) {
        sos.push_back(static_cast<uint8_t>(c + 1));
        const int selector = m.scanTableSelector >= 0 ? m.scanTableSelector : (options.tablePerComponent ? c % 4 : 0);
        sos.push_back(static_cast<uint8_t>(selector << 4));
    }
    sos.push_back(static_cast<uint8_t>(options.predictor));
    sos.push_back(0);
    sos.push_back(static_cast<uint8_t>(options.pointTransform));
    PutSegment(out, 0xDA, sos);

    out.reserve(out.size() + static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) *
                                 static_cast<size_t>(frame.components) * 3 / 2);
    BitWriter writer(out);
    bool firstRestart = true;
    int restartNumber = 0;
    auto restart = [&] {
        writer.PadWithOnes();
        if (!(firstRestart && m.missingRestart)) {
            const int number = (firstRestart && m.wrongRestartNumber) ? (restartNumber + 1) % 8 : restartNumber;
            PutMarker(out, static_cast<uint8_t>(0xD0 + number));
        }
        restartNumber = (restartNumber + 1) % 8;
        firstRestart = false;
    };
    WalkScan(frame, options, restart, [&](CodedDifference d) {
        const HuffmanTable& table = tables[TableOf(d) < tables.size() ? TableOf(d) : 0];
        const int category = CategoryOf(d);
        writer.Put(table.code[category], table.length[category]);
        if (category > 0 && category < 16) writer.Put(BitsOf(d), category);
    });
    writer.PadWithOnes();
    if (m.secondScan) PutSegment(out, 0xDA, sos);
    if (!m.noEoi) PutMarker(out, 0xD9);
    if (m.truncateTo && *m.truncateTo < out.size()) out.resize(*m.truncateTo);
    return out;
}

}  // namespace rawgen
