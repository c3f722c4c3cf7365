#include "raw_image/formats/LosslessJpegDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

#include "raw_image/formats/JpegErrorData.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

void RaiseJpegDataError(const char* what) { throw JpegErrorData{what, sdk_status::kCorruptStream}; }

void RaiseJpegMemoryError(const char* what) { throw JpegErrorData{what, sdk_status::kProcessingNoMemory}; }

namespace {

constexpr int32_t kBitsKept = 25;
constexpr int32_t kLargestDimension = 32767;

enum Marker : int {
    kSof0 = 0xC0,
    kSof1 = 0xC1,
    kSof3 = 0xC3,
    kDht = 0xC4,
    kSoi = 0xD8,
    kEoi = 0xD9,
    kSos = 0xDA,
    kDqt = 0xDB,
    kDri = 0xDD,
    kTem = 0x01,
    kRst0 = 0xD0,
    kRst7 = 0xD7,
};

// The predictions of the lossless process by their selection value, from the neighbours of a
// sample: a to its left, b above it, c above and to the left. Selection 0 predicts nothing.
using Prediction = int32_t (*)(int32_t a, int32_t b, int32_t c);
constexpr Prediction kPredictions[] = {
    [](int32_t, int32_t, int32_t) { return 0; },
    [](int32_t a, int32_t, int32_t) { return a; },
    [](int32_t, int32_t b, int32_t) { return b; },
    [](int32_t, int32_t, int32_t c) { return c; },
    [](int32_t a, int32_t b, int32_t c) { return a + b - c; },
    [](int32_t a, int32_t b, int32_t c) { return a + ((b - c) >> 1); },
    [](int32_t a, int32_t b, int32_t c) { return b + ((a - c) >> 1); },
    [](int32_t a, int32_t b, int32_t) { return (a + b) >> 1; },
};

}  // namespace

LosslessJpegDecoder::LosslessJpegDecoder(const uint8_t* input, size_t length, uint16_t* output, size_t capacitySamples)
    : input_(input, length), output_(output), capacity_(output ? capacitySamples : 0)
{
}

// ---- bytes and markers ---------------------------------------------------------------

uint8_t LosslessJpegDecoder::NextByte()
{
    if (position_ < input_.size()) return input_[position_++];
    endOfData_ = true;
    return filler_.Next();
}

uint32_t LosslessJpegDecoder::Read16()
{
    const uint32_t high = NextByte();
    return (high << 8) | NextByte();
}

int LosslessJpegDecoder::NextMarker()
{
    for (;;) {
        uint8_t byte = NextByte();
        while (byte != 0xFF) byte = NextByte();
        do byte = NextByte();
        while (byte == 0xFF);
        if (byte != 0x00) return byte;
    }
}

LosslessJpegDecoder::MarkerAction LosslessJpegDecoder::Classify(int marker)
{
    switch (marker) {
    case kSof0:
    case kSof1:
    case kSof3:
        return MarkerAction::Frame;
    case 0xC2:
    case 0xC5:
    case 0xC6:
    case 0xC7:
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCD:
    case 0xCE:
    case 0xCF:
    case kSoi:
    case kDqt:
    case kTem:
        return MarkerAction::Error;
    case kEoi:
        return MarkerAction::End;
    case kSos:
        return MarkerAction::Scan;
    case kDht:
        return MarkerAction::Tables;
    case kDri:
        return MarkerAction::Interval;
    default:
        if (marker >= kRst0 && marker <= kRst7) return MarkerAction::Error;
        return MarkerAction::Skip;
    }
}

const char* LosslessJpegDecoder::WhyRefused(int marker)
{
    switch (marker) {
    case kSoi:
        return "a second SOI inside the stream";
    case kDqt:
        return "a quantisation table, which the lossless process does not have";
    case kTem:
        return "a TEM marker, which no stream of a file carries";
    default:
        if (marker >= kRst0 && marker <= kRst7) return "a restart marker outside the entropy-coded data";
        return "a frame of a process other than the lossless one";
    }
}

// ---- segments ------------------------------------------------------------------------

void LosslessJpegDecoder::ReadSegment(SegmentParser parse)
{
    const uint32_t length = Read16();
    LosslessJpegSegment segment(input_.After(position_), length, filler_);
    (this->*parse)(segment);
    position_ += segment.Consumed();
    if (segment.RanOut()) endOfData_ = true;
}

void LosslessJpegDecoder::SkipSegment(LosslessJpegSegment& segment) { segment.Skip(); }

void LosslessJpegDecoder::ReadFrameHeader(LosslessJpegSegment& segment)
{
    const uint32_t length = segment.Length();
    if (length < 8) RaiseJpegDataError("a frame header shorter than its fields");
    frame_.precision = segment.Byte();
    frame_.height = static_cast<int32_t>(segment.Read16());
    frame_.width = static_cast<int32_t>(segment.Read16());
    const uint32_t componentCount = segment.Byte();
    if (frame_.height <= 0 || frame_.width <= 0) RaiseJpegDataError("a frame of no rows or no columns");
    if (componentCount == 0) RaiseJpegDataError("a frame of no components");
    if (frame_.precision < 2 || frame_.precision > 16) RaiseJpegDataError("a sample precision outside 2 to 16 bits");
    if (length != 8 + 3 * componentCount) RaiseJpegDataError("a frame header whose length does not fit its components");
    try {
        frame_.components.resize(componentCount);
    } catch (const std::bad_alloc&) {
        RaiseJpegMemoryError("no memory for the frame's components");
    }
    for (uint32_t i = 0; i < componentCount; ++i) {
        LosslessJpegComponent& component = frame_.components[i];
        component.identifier = segment.Byte();
        const uint8_t sampling = segment.Byte();
        component.horizontalSampling = static_cast<int16_t>(sampling >> 4);
        component.verticalSampling = static_cast<int16_t>(sampling & 0x0F);
        segment.Byte();  // quantisation table: unused in the lossless process
        component.index = static_cast<int16_t>(i);
    }
}

void LosslessJpegDecoder::ReadHuffmanTables(LosslessJpegSegment& segment)
{
    if (segment.Length() < 2) RaiseJpegDataError("a Huffman table segment shorter than its length field");
    while (segment.Left() != 0) {
        // A segment too short for the table it announces would read the next data as one.
        if (segment.Left() < 17) RaiseJpegDataError("a Huffman table segment that ends inside a table's code counts");
        const uint8_t classAndId = segment.Byte();
        uint8_t counts[17] = {};
        uint32_t codes = 0;
        for (int length = 1; length <= 16; ++length) {
            counts[length] = segment.Byte();
            codes += counts[length];
        }
        if (codes > 256) RaiseJpegDataError("a Huffman table of more than 256 codes");
        if (segment.Left() < codes) RaiseJpegDataError("a Huffman table segment that ends inside a table's symbols");
        uint8_t symbols[256] = {};
        for (uint32_t i = 0; i < codes; ++i) symbols[i] = segment.Byte();
        if (classAndId & 0x10) RaiseJpegDataError("an AC Huffman table, which the lossless process does not have");
        if (classAndId > 3) RaiseJpegDataError("a Huffman table number above 3");
        // Category 16 is the largest difference; every code must fit its length.
        for (uint32_t i = 0; i < codes; ++i) {
            if (symbols[i] > 16) RaiseJpegDataError("a Huffman symbol above category 16");
        }
        uint32_t code = 0;
        for (int length = 1; length <= 16; ++length) {
            code += counts[length];
            if (code > (1u << length)) RaiseJpegDataError("more Huffman codes of a length than the length has");
            code <<= 1;
        }
        std::unique_ptr<LosslessHuffmanTable>& slot = frame_.dcTables[classAndId];
        if (!slot) {
            slot.reset(new (std::nothrow) LosslessHuffmanTable{});
            if (!slot) RaiseJpegMemoryError("no memory for a Huffman table");
        }
        std::memcpy(slot->counts, counts, sizeof counts);
        std::memcpy(slot->symbols, symbols, sizeof symbols);
        slot->codeCount = static_cast<uint16_t>(codes);
    }
}

void LosslessJpegDecoder::ReadRestartInterval(LosslessJpegSegment& segment)
{
    if (segment.Length() != 4) RaiseJpegDataError("a restart interval segment whose length is not 4");
    frame_.restartInterval = segment.Read16();
}

void LosslessJpegDecoder::ReadScanHeader(LosslessJpegSegment& segment)
{
    const uint32_t length = segment.Length();
    if (length < 3) RaiseJpegDataError("a scan header shorter than its component count");
    const uint32_t count = segment.Byte();
    if (count < 1 || count > 4) RaiseJpegDataError("a scan of no components or of more than 4");
    if (length != 6 + 2 * count) RaiseJpegDataError("a scan header whose length does not fit its components");
    frame_.scanComponentCount = static_cast<int16_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t identifier = segment.Byte();
        const uint8_t tables = segment.Byte();
        const auto found = std::find_if(frame_.components.begin(), frame_.components.end(),
                                        [&](const LosslessJpegComponent& c) { return c.identifier == identifier; });
        if (found == frame_.components.end()) RaiseJpegDataError("a scan component that the frame does not have");
        found->dcTable = static_cast<int16_t>(tables >> 4);
        frame_.scanComponents[i] = found->index;
    }
    frame_.predictor = segment.Byte();
    segment.Byte();  // end of spectral selection: unused
    frame_.pointTransform = segment.Byte() & 0x0F;
}

// ---- scan set-up ---------------------------------------------------------------------

void LosslessJpegDecoder::DeriveTable(LosslessHuffmanTable& table)
{
    uint8_t lengths[257] = {};
    uint32_t entries = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < table.counts[length]; ++i) lengths[entries++] = static_cast<uint8_t>(length);
    }
    uint32_t codes[256] = {};
    uint32_t code = 0;
    uint32_t currentLength = entries > 0 ? lengths[0] : 0;
    for (uint32_t i = 0; i < entries;) {
        while (i < entries && lengths[i] == currentLength) codes[i++] = code++;
        code <<= 1;
        ++currentLength;
    }
    uint32_t index = 0;
    for (int length = 1; length <= 16; ++length) {
        if (table.counts[length] > 0) {
            table.firstIndex[length] = static_cast<int16_t>(index);
            table.smallestCode[length] = static_cast<uint16_t>(codes[index]);
            index += table.counts[length];
            table.largestCode[length] = static_cast<int32_t>(codes[index - 1]);
        } else {
            table.largestCode[length] = -1;
        }
    }
    table.largestCode[17] = 0xFFFFF;
    std::memset(table.lookaheadLength, 0, sizeof table.lookaheadLength);
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t length = lengths[i];
        if (length > 8) break;
        const uint32_t spread = 1u << (8 - length);
        for (uint32_t prefix = codes[i] * spread; prefix < codes[i] * spread + spread; ++prefix) {
            table.lookaheadLength[prefix] = static_cast<uint8_t>(length);
            table.lookaheadSymbol[prefix] = table.symbols[i];
        }
    }
}

void LosslessJpegDecoder::SetUpScan()
{
    for (const LosslessJpegComponent& component : frame_.components) {
        if (component.horizontalSampling != 1 || component.verticalSampling != 1)
            RaiseJpegDataError("a component sampled other than 1 by 1");
    }
    const int32_t count = frame_.scanComponentCount;
    // Only the first two components of each position are kept; one component keeps one.
    samplesPerPosition_ = count == 1 ? 1 : 2;
    if (frame_.width > kLargestDimension || frame_.height > kLargestDimension)
        RaiseJpegDataError("a frame wider or higher than 32767");
    const uint64_t needed = uint64_t(samplesPerPosition_) * uint64_t(frame_.width) * uint64_t(frame_.height);
    if (needed > capacity_) RaiseJpegDataError("a frame larger than the output");
    if (frame_.pointTransform >= static_cast<uint32_t>(frame_.precision))
        RaiseJpegDataError("a point transform not below the precision");
    bitCount_ = 0;
    bitBuffer_ = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int16_t selector = frame_.components[frame_.scanComponents[i]].dcTable;
        if (selector < 0 || selector > 3 || !frame_.dcTables[selector])
            RaiseJpegDataError("a scan component whose Huffman table is not defined");
        DeriveTable(*frame_.dcTables[selector]);
        scanTables_[i] = frame_.dcTables[selector].get();
    }
    frame_.rowsPerInterval = frame_.restartInterval / static_cast<uint32_t>(frame_.width);
    frame_.rowsToGo = frame_.rowsPerInterval;
    frame_.nextRestart = 0;
}

// ---- entropy-coded data --------------------------------------------------------------

void LosslessJpegDecoder::FillBits(int32_t wanted)
{
    while (bitCount_ < kBitsKept) {
        uint8_t byte = 0;
        bool atMarker = false;
        if (position_ >= input_.size()) {
            endOfData_ = true;
            atMarker = true;
        } else if (input_[position_] != 0xFF) {
            byte = input_[position_++];
        } else if (position_ + 1 >= input_.size()) {
            endOfData_ = true;
            atMarker = true;
        } else if (input_[position_ + 1] == 0x00) {
            byte = 0xFF;
            position_ += 2;
        } else {
            atMarker = true;  // the marker stays where it is for the next marker search
        }
        if (atMarker) {
            if (bitCount_ >= wanted) return;
            byte = 0;  // zero bits stand in for data that is not there
        }
        bitBuffer_ = (bitBuffer_ << 8) | byte;
        bitCount_ += 8;
    }
}

inline int32_t LosslessJpegDecoder::DecodeDifference(const LosslessHuffmanTable& table)
{
    if (bitCount_ < 8) FillBits(8);
    const uint32_t look = (bitBuffer_ >> (bitCount_ - 8)) & 0xFF;
    uint32_t category;
    if (table.lookaheadLength[look] != 0) {
        bitCount_ -= table.lookaheadLength[look];
        category = table.lookaheadSymbol[look];
    } else {
        bitCount_ -= 8;
        int32_t code = static_cast<int32_t>(look);
        int length = 8;
        while (code > table.largestCode[length]) {
            if (bitCount_ == 0) FillBits(1);
            code = 2 * code + static_cast<int32_t>((bitBuffer_ >> (bitCount_ - 1)) & 1);
            --bitCount_;
            ++length;
        }
        if (length > 16) RaiseJpegDataError("a Huffman code longer than 16 bits");
        const int32_t index = table.firstIndex[length] + code - table.smallestCode[length];
        if (index < 0 || index >= table.codeCount) RaiseJpegDataError("a Huffman code that the table does not have");
        category = table.symbols[index];
    }
    if (category == 0) return 0;
    if (category == 16) return 32768;
    const auto bits = static_cast<int32_t>(category);
    if (bitCount_ < bits) FillBits(bits);
    bitCount_ -= bits;
    const auto value = static_cast<int32_t>((bitBuffer_ >> bitCount_) & ((1u << bits) - 1));
    return value < (1 << (bits - 1)) ? value - ((1 << bits) - 1) : value;
}

void LosslessJpegDecoder::DecodeFirstRow(uint16_t* row)
{
    const int32_t components = frame_.scanComponentCount;
    const auto start =
        static_cast<uint16_t>(1u << (frame_.precision - static_cast<int32_t>(frame_.pointTransform) - 1));
    for (int32_t i = 0; i < components; ++i) row[i] = static_cast<uint16_t>(start + DecodeDifference(*scanTables_[i]));
    for (int32_t x = 1; x < frame_.width; ++x) {
        uint16_t* sample = row + x * components;
        for (int32_t i = 0; i < components; ++i)
            sample[i] = static_cast<uint16_t>(sample[i - components] + DecodeDifference(*scanTables_[i]));
    }
}

template <size_t Predictor, typename Sample>
void LosslessJpegDecoder::DecodeRow(const uint16_t* previous, uint16_t* row)
{
    constexpr Prediction predict = kPredictions[Predictor];
    const int32_t components = frame_.scanComponentCount;
    for (int32_t i = 0; i < components; ++i)
        row[i] = static_cast<uint16_t>(previous[i] + DecodeDifference(*scanTables_[i]));
    for (int32_t x = 1; x < frame_.width; ++x) {
        const int32_t at = x * components;
        for (int32_t i = 0; i < components; ++i) {
            const int32_t ra = static_cast<Sample>(row[at - components + i]);
            const int32_t rb = static_cast<Sample>(previous[at + i]);
            const int32_t rc = static_cast<Sample>(previous[at - components + i]);
            row[at + i] = static_cast<uint16_t>(predict(ra, rb, rc) + DecodeDifference(*scanTables_[i]));
        }
    }
}

template <typename Sample, size_t... Predictor>
constexpr std::array<LosslessJpegDecoder::RowDecoder, sizeof...(Predictor)> LosslessJpegDecoder::RowDecoders(
    std::index_sequence<Predictor...>)
{
    return {&LosslessJpegDecoder::DecodeRow<Predictor, Sample>...};
}

template <typename Sample>
void LosslessJpegDecoder::DecodeRowWithPredictor(const uint16_t* previous, uint16_t* row)
{
    static constexpr auto kRowDecoders = RowDecoders<Sample>(std::make_index_sequence<std::size(kPredictions)>());
    if (frame_.predictor < kRowDecoders.size()) {
        (this->*kRowDecoders[frame_.predictor])(previous, row);
        return;
    }
    // Only a row that needs a prediction reaches a selection the process does not have.
    if (frame_.width > 1) RaiseJpegDataError("a prediction selection above 7");
    DecodeRow<0, Sample>(previous, row);
}

void LosslessJpegDecoder::DecodeOrdinaryRow(const uint16_t* previous, uint16_t* row)
{
    // A 16-bit frame predicts from its samples as they are (0 to 65535) and wraps the sum
    // modulo 2^16, as T.81 does: read as signed numbers, samples of 32768 and more would make
    // predictors 5 to 7 go wrong. Narrower frames keep the signed reading, which gives the
    // same result for every sample within their precision.
    if (frame_.precision == 16)
        DecodeRowWithPredictor<uint16_t>(previous, row);
    else
        DecodeRowWithPredictor<int16_t>(previous, row);
}

void LosslessJpegDecoder::ReadRestartMarker()
{
    bitCount_ = 0;
    bitBuffer_ = 0;
    const int marker = NextMarker();
    if (marker != kRst0 + frame_.nextRestart) RaiseJpegDataError("a restart marker missing or out of turn");
    frame_.nextRestart = static_cast<uint16_t>((frame_.nextRestart + 1) & 7);
    frame_.rowsToGo = frame_.rowsPerInterval;
}

void LosslessJpegDecoder::WriteRow(int32_t y, const uint16_t* row)
{
    const int32_t components = frame_.scanComponentCount;
    const size_t width = static_cast<size_t>(frame_.width);
    if (samplesPerPosition_ == 1) {
        std::memcpy(output_ + static_cast<size_t>(y) * width, row, width * sizeof(uint16_t));
        return;
    }
    uint16_t* out = output_ + 2 * static_cast<size_t>(y) * width;
    for (size_t x = 0; x < width; ++x) {
        out[2 * x] = row[x * static_cast<size_t>(components)];
        out[2 * x + 1] = row[x * static_cast<size_t>(components) + 1];
    }
}

void LosslessJpegDecoder::DecodeImage()
{
    std::vector<uint16_t> previous, current;
    const size_t rowSamples = static_cast<size_t>(frame_.width) * static_cast<size_t>(frame_.scanComponentCount);
    try {
        previous.assign(rowSamples, 0);
        current.assign(rowSamples, 0);
    } catch (const std::bad_alloc&) {
        RaiseJpegMemoryError("no memory for two rows of samples");
    }
    const bool restarts = frame_.rowsPerInterval != 0;
    for (int32_t y = 0; y < frame_.height; ++y) {
        bool firstRow = y == 0;
        if (restarts && !firstRow) {
            if (frame_.rowsToGo == 0) {
                ReadRestartMarker();
                firstRow = true;
            } else {
                --frame_.rowsToGo;
            }
        }
        if (firstRow) {
            if (restarts) --frame_.rowsToGo;
            DecodeFirstRow(current.data());
        } else {
            DecodeOrdinaryRow(previous.data(), current.data());
        }
        WriteRow(y, current.data());
        std::swap(previous, current);
    }
}

// ---- the stream ----------------------------------------------------------------------

uint16_t* LosslessJpegDecoder::Decode(uint32_t& sampleCount, uint32_t& precision)
{
    if (NextByte() != 0xFF || NextByte() != kSoi) RaiseJpegDataError("a stream that does not begin with SOI");
    frame_.restartInterval = 0;

    // One walk over the markers; the stage says which of them may come.
    for (Stage stage = Stage::BeforeFrame; stage != Stage::Ended;) {
        const int marker = NextMarker();
        switch (Classify(marker)) {
        case MarkerAction::Frame:
            if (stage != Stage::BeforeFrame) RaiseJpegDataError("a second frame header");
            ReadSegment(&LosslessJpegDecoder::ReadFrameHeader);
            precision = static_cast<uint32_t>(frame_.precision);
            stage = Stage::BeforeScan;
            break;
        case MarkerAction::Scan:
            if (stage == Stage::BeforeFrame) RaiseJpegDataError("a scan before the frame header");
            ReadSegment(&LosslessJpegDecoder::ReadScanHeader);
            if (stage == Stage::BeforeScan) {
                SetUpScan();
                DecodeImage();
                stage = Stage::AfterScan;
            } else {
                stage = Stage::Ended;  // a second scan is never decoded
            }
            break;
        case MarkerAction::End:
            if (stage != Stage::AfterScan) RaiseJpegDataError("the stream ends before its scan");
            stage = Stage::Ended;
            break;
        case MarkerAction::Tables:
            ReadSegment(&LosslessJpegDecoder::ReadHuffmanTables);
            break;
        case MarkerAction::Interval:
            ReadSegment(&LosslessJpegDecoder::ReadRestartInterval);
            break;
        case MarkerAction::Skip:
            ReadSegment(&LosslessJpegDecoder::SkipSegment);
            break;
        case MarkerAction::Error:
            RaiseJpegDataError(WhyRefused(marker));
        }
    }
    sampleCount = static_cast<uint32_t>(samplesPerPosition_) * static_cast<uint32_t>(frame_.width) *
                  static_cast<uint32_t>(frame_.height);
    return endOfData_ ? nullptr : output_;
}

uint16_t* DecodeLosslessJpeg(const uint8_t* input, size_t length, uint32_t& sampleCount, uint32_t& precision,
                             uint16_t* output, size_t capacitySamples)
{
    LosslessJpegDecoder decoder(input, length, output, capacitySamples);
    return decoder.Decode(sampleCount, precision);
}

}  // namespace TethrixSdk
