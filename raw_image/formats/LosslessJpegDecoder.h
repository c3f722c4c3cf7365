#pragma once
// Decodes one lossless JPEG stream (the predictive Huffman process) from memory into
// 16-bit samples. All state lives in the object, so separate decodes never meet.
// Errors are thrown as JpegErrorData, with words that say what was wrong.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "raw_image/common/TableView.h"
#include "raw_image/formats/LosslessJpegFiller.h"
#include "raw_image/formats/LosslessJpegFrame.h"
#include "raw_image/formats/LosslessJpegSegment.h"

namespace TethrixSdk {

class LosslessJpegDecoder {
public:
    // `capacitySamples` is the number of 16-bit samples the output holds.
    LosslessJpegDecoder(const uint8_t* input, size_t length, uint16_t* output, size_t capacitySamples);

    // Returns the output on success and null when the input ran out before its end.
    // `precision` is set once the frame header is read, `sampleCount` at the very end.
    uint16_t* Decode(uint32_t& sampleCount, uint32_t& precision);

private:
    enum class MarkerAction { Frame, Error, End, Scan, Tables, Interval, Skip };
    // Where the walk over the markers stands: what may come next follows from it.
    enum class Stage { BeforeFrame, BeforeScan, AfterScan, Ended };

    static MarkerAction Classify(int marker);
    // The words for a marker that Classify refuses.
    static const char* WhyRefused(int marker);
    uint8_t NextByte();
    int NextMarker();
    uint32_t Read16();

    // Reads the length field of the segment that starts at the stream's position, hands `parse`
    // the segment cut from the stream, then moves past what it read.
    using SegmentParser = void (LosslessJpegDecoder::*)(LosslessJpegSegment& segment);
    void ReadSegment(SegmentParser parse);

    void ReadFrameHeader(LosslessJpegSegment& segment);
    void ReadHuffmanTables(LosslessJpegSegment& segment);
    void ReadRestartInterval(LosslessJpegSegment& segment);
    void ReadScanHeader(LosslessJpegSegment& segment);
    void SkipSegment(LosslessJpegSegment& segment);
    void SetUpScan();
    void DeriveTable(LosslessHuffmanTable& table);
    void DecodeImage();

    void FillBits(int wanted);
    int32_t DecodeDifference(const LosslessHuffmanTable& table);
    void DecodeFirstRow(uint16_t* row);
    // Sample is the type the neighbours are read as: uint16_t for 16-bit frames, int16_t below.
    template <size_t Predictor, typename Sample>
    void DecodeRow(const uint16_t* previous, uint16_t* row);
    // The row decoder of each prediction, by its selection value.
    using RowDecoder = void (LosslessJpegDecoder::*)(const uint16_t* previous, uint16_t* row);
    template <typename Sample, size_t... Predictor>
    static constexpr std::array<RowDecoder, sizeof...(Predictor)> RowDecoders(std::index_sequence<Predictor...>);
    template <typename Sample>
    void DecodeRowWithPredictor(const uint16_t* previous, uint16_t* row);
    void DecodeOrdinaryRow(const uint16_t* previous, uint16_t* row);
    void ReadRestartMarker();
    void WriteRow(int32_t y, const uint16_t* row);

    TableView<uint8_t> input_;
    size_t position_ = 0;
    LosslessJpegFiller filler_;
    bool endOfData_ = false;

    uint32_t bitBuffer_ = 0;
    int32_t bitCount_ = 0;

    uint16_t* output_;
    size_t capacity_;
    LosslessJpegFrame frame_;
    const LosslessHuffmanTable* scanTables_[4] = {};
    int32_t samplesPerPosition_ = 0;
};

// The decoder proper: decodes `length` bytes of `input` into `output`.
uint16_t* DecodeLosslessJpeg(const uint8_t* input, size_t length, uint32_t& sampleCount, uint32_t& precision,
                             uint16_t* output, size_t capacitySamples);

}  // namespace TethrixSdk
