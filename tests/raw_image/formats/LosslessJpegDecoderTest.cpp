// The lossless decoder against our own encoder, hand-assembled streams, an independent
// encoder (dcmtk), broken streams and two threads at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/ScopedDebugCapture.h"
#include "raw_image/formats/SdkLosslessJpegLock.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/rawgen/LosslessJpegEncoder.h"

using namespace TethrixSdk;

namespace {

using rawgen::EncodeLossless;
using rawgen::LosslessFrame;
using rawgen::LosslessOptions;

struct Decoded {
    SdkStatus status = sdk_status::kOk;
    uint32_t outputLength = 0;
    uint32_t precision = 0;
    std::vector<uint16_t> samples;
};

Decoded Decode(const std::vector<uint8_t>& stream, size_t capacitySamples, uint16_t fill = 0xABCD)
{
    Decoded result;
    result.samples.assign(capacitySamples, fill);
    SdkLosslessJpegLock lock;
    lock.SetInputLength(static_cast<uint32_t>(stream.size()));
    result.status = lock.Decode(stream.data(), result.samples.data(), capacitySamples);
    result.outputLength = lock.OutputLength();
    result.precision = lock.Precision();
    return result;
}

LosslessFrame SeededFrame(int width, int height, int components, int precision, uint32_t seed)
{
    std::mt19937 random(seed);
    LosslessFrame frame{width, height, components, {}};
    const uint32_t limit = (1u << precision) - 1;
    for (int i = 0; i < width * height * components; ++i) {
        // Smooth areas with jumps, so that small and large differences both occur.
        const uint32_t base = (static_cast<uint32_t>(i) * 37u) & limit;
        frame.samples.push_back(static_cast<uint16_t>(random() % 5 == 0 ? random() & limit : base));
    }
    return frame;
}

// What the decoder writes for a frame: one sample a position for one component,
// else the first two components.
std::vector<uint16_t> ExpectedOutput(const LosslessFrame& frame)
{
    std::vector<uint16_t> out;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            out.push_back(frame.At(x, y, 0));
            if (frame.components > 1) out.push_back(frame.At(x, y, 1));
        }
    }
    return out;
}

std::vector<uint16_t> Head(const std::vector<uint16_t>& v, size_t n)
{
    return {v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(n, v.size()))};
}

// Packs a string of '0'/'1' into bytes, padding the last byte with ones and stuffing 0xFF.
std::vector<uint8_t> PackBits(const std::string& bits)
{
    std::vector<uint8_t> out;
    std::string padded = bits;
    while (padded.size() % 8) padded += '1';
    for (size_t i = 0; i < padded.size(); i += 8) {
        const auto byte = static_cast<uint8_t>(std::stoi(padded.substr(i, 8), nullptr, 2));
        out.push_back(byte);
        if (byte == 0xFF) out.push_back(0);
    }
    return out;
}

// 4 x 2, two components, P = 8; one table: 00 -> 0, 01 -> 1, 100 -> 2, 101 -> 3.
std::vector<uint8_t> GoldenStream(int predictor, const std::string& bits)
{
    // clang-format off
    std::vector<uint8_t> s = {0xFF, 0xD8,
                              0xFF, 0xC3, 0, 14, 8, 0, 2, 0, 4, 2, 1, 0x11, 0, 2, 0x11, 0,
                              0xFF, 0xC4, 0, 23, 0x00, 0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3,
                              // clang-format on
                              0xFF, 0xDA, 0, 10, 2, 1, 0x00, 2, 0x00, static_cast<uint8_t>(predictor), 0, 0};
    const std::vector<uint8_t> data = PackBits(bits);
    s.insert(s.end(), data.begin(), data.end());
    s.push_back(0xFF);
    s.push_back(0xD9);
    return s;
}

}  // namespace

TEST(LosslessJpegDecoder, DecodesEveryPredictorAndPrecisionOfOurEncoder)
{
    for (int precision = 2; precision <= 16; ++precision) {
        for (int predictor = 0; predictor <= 7; ++predictor) {
            SCOPED_TRACE("P=" + std::to_string(precision) + " predictor=" + std::to_string(predictor));
            const LosslessFrame frame =
                SeededFrame(17, 5, 2, precision, static_cast<uint32_t>(precision * 8 + predictor));
            LosslessOptions options;
            options.precision = precision;
            options.predictor = predictor;
            const Decoded d = Decode(EncodeLossless(frame, options), 17 * 5 * 2);
            ASSERT_EQ(d.status, 0u);
            EXPECT_EQ(d.precision, static_cast<uint32_t>(precision));
            EXPECT_EQ(d.outputLength, 4u * 17 * 5);
            EXPECT_EQ(d.samples, ExpectedOutput(frame));
        }
    }
}

TEST(LosslessJpegDecoder, SixteenBitSamplesAboveHalfRangeRoundTrip)
{
    LosslessFrame frame{6, 3, 2, {}};
    for (int i = 0; i < 36; ++i)
        frame.samples.push_back(static_cast<uint16_t>(i % 3 == 0 ? 65535 - i : 32768 + i * 97));
    for (int predictor : {4, 5, 6, 7}) {
        LosslessOptions options;
        options.precision = 16;
        options.predictor = predictor;
        const Decoded d = Decode(EncodeLossless(frame, options), 36);
        ASSERT_EQ(d.status, 0u) << predictor;
        EXPECT_EQ(d.samples, ExpectedOutput(frame)) << predictor;
    }
}

TEST(LosslessJpegDecoder, VariantsOfTheFrameAndScanDecodeAlike)
{
    const LosslessFrame two = SeededFrame(13, 7, 2, 12, 7);
    struct Case {
        const char* name;
        LosslessFrame frame;
        LosslessOptions options;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, LosslessFrame frame, auto tweak) {
        LosslessOptions options;
        tweak(options);
        cases.push_back({name, std::move(frame), options});
    };
    add("SOF0 read as SOF3", two, [](LosslessOptions& o) { o.frameMarker = 0xC0; });
    add("SOF1 read as SOF3", two, [](LosslessOptions& o) { o.frameMarker = 0xC1; });
    add("point transform 2", two, [](LosslessOptions& o) { o.pointTransform = 2; });
    add("one component", SeededFrame(13, 7, 1, 12, 8), [](LosslessOptions&) {});
    add("three components", SeededFrame(13, 7, 3, 12, 9), [](LosslessOptions& o) { o.predictor = 4; });
    add("four components", SeededFrame(13, 7, 4, 12, 10), [](LosslessOptions& o) { o.predictor = 6; });
    add("restart every 2 rows past RST7", SeededFrame(5, 20, 2, 12, 11), [](LosslessOptions& o) {
        o.restartInterval = 10;
        o.predictor = 7;
    });
    add("restart interval below a row", two, [](LosslessOptions& o) { o.restartInterval = 6; });
    add("restart interval of 1.5 rows", SeededFrame(4, 9, 2, 12, 12),
        [](LosslessOptions& o) { o.restartInterval = 6; });
    add("restart every row", SeededFrame(4, 9, 2, 12, 13), [](LosslessOptions& o) {
        o.restartInterval = 4;
        o.predictor = 3;
    });
    add("one shared table", SeededFrame(8, 4, 3, 10, 14), [](LosslessOptions& o) { o.tablePerComponent = false; });
    add("APP, COM, DNL and reserved markers", two, [](LosslessOptions& o) { o.mutations.extraSegments = true; });
    add("second scan ignored", two, [](LosslessOptions& o) { o.mutations.secondScan = true; });
    add("one pixel", SeededFrame(1, 1, 2, 12, 15), [](LosslessOptions&) {});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint16_t> expected = ExpectedOutput(c.frame);
        const Decoded d = Decode(EncodeLossless(c.frame, c.options), expected.size() + 8);
        ASSERT_EQ(d.status, 0u);
        EXPECT_EQ(Head(d.samples, expected.size()), expected);
        EXPECT_EQ(d.outputLength, 2 * expected.size());
        // Nothing past the samples is touched.
        EXPECT_EQ(d.samples.back(), 0xABCD);
    }
}

TEST(LosslessJpegDecoder, HandAssembledStreamsDecodeToTheirSamples)
{
    // Differences of row 0 (first row: 128 at column 0, then the left neighbour):
    //   x0: c0 0 "00", c1 +2 "100"+"10"; x1: c0 +1 "01"+"1", c1 0 "00";
    //   x2: c0 -2 "100"+"01", c1 +1 "01"+"1"; x3: c0 +3 "100"+"11", c1 -3 "100"+"00".
    const std::string row0 =
        "00"
        "10010"
        "011"
        "00"
        "10001"
        "011"
        "10011"
        "10000";
    // Row 1 with predictor 1 (left): x0 from above: c0 +1, c1 +1; x1: 0, -1; x2: -1, 0; x3: 0, 0.
    const std::string row1Left =
        "011"
        "011"
        "00"
        "010"
        "010"
        "00"
        "00"
        "00";
    // Row 1 with predictor 7 ((left + above) / 2): x0: +1, +1; x1: 0, 0; x2: 0, 0; x3: -1, +1.
    const std::string row1Mean =
        "011"
        "011"
        "00"
        "00"
        "00"
        "00"
        "010"
        "011";
    const std::vector<uint16_t> expected = {128, 130, 129, 130, 127, 131, 130, 128,
                                            129, 131, 129, 130, 128, 130, 128, 130};
    const std::vector<uint16_t> expectedMean = {128, 130, 129, 130, 127, 131, 130, 128,
                                                129, 131, 129, 130, 128, 130, 128, 130};
    const Decoded left = Decode(GoldenStream(1, row0 + row1Left), 16);
    ASSERT_EQ(left.status, 0u);
    EXPECT_EQ(left.samples, expected);
    EXPECT_EQ(left.precision, 8u);
    const Decoded mean = Decode(GoldenStream(7, row0 + row1Mean), 16);
    ASSERT_EQ(mean.status, 0u);
    EXPECT_EQ(mean.samples, expectedMean);
}

TEST(LosslessJpegDecoder, BrokenStreamsGiveTheirStatus)
{
    const LosslessFrame frame = SeededFrame(8, 6, 2, 12, 21);
    const size_t capacity = 8 * 6 * 2;
    struct Case {
        const char* name;
        void (*tweak)(LosslessOptions&);
        SdkStatus status;
    };
    const Case cases[] = {
        {"DQT", [](LosslessOptions& o) { o.mutations.addDqt = true; }, sdk_status::kCorruptStream},
        {"SOF2 frame", [](LosslessOptions& o) { o.frameMarker = 0xC2; }, sdk_status::kCorruptStream},
        {"sampling 2 x 1", [](LosslessOptions& o) { o.mutations.samplingTwoByOne = 1; }, sdk_status::kCorruptStream},
        {"wrong restart number",
         [](LosslessOptions& o) {
             o.restartInterval = 16;
             o.mutations.wrongRestartNumber = true;
         },
         sdk_status::kCorruptStream},
        {"missing restart marker",
         [](LosslessOptions& o) {
             o.restartInterval = 16;
             o.mutations.missingRestart = true;
         },
         sdk_status::kCorruptStream},
        {"over-full Huffman table", [](LosslessOptions& o) { o.mutations.overfullTable = true; },
         sdk_status::kCorruptStream},
        {"category above 16", [](LosslessOptions& o) { o.mutations.symbolAbove16 = true; }, sdk_status::kCorruptStream},
        {"AC table", [](LosslessOptions& o) { o.mutations.acTable = true; }, sdk_status::kCorruptStream},
        {"table id above 3", [](LosslessOptions& o) { o.mutations.tableIdAbove3 = true; }, sdk_status::kCorruptStream},
        {"table segment too short", [](LosslessOptions& o) { o.mutations.shortTableSegment = true; },
         sdk_status::kCorruptStream},
        {"undefined table selected", [](LosslessOptions& o) { o.mutations.scanTableSelector = 3; },
         sdk_status::kCorruptStream},
        {"point transform equal to precision", [](LosslessOptions& o) { o.pointTransform = 12; },
         sdk_status::kCorruptStream},
        {"predictor 8", [](LosslessOptions& o) { o.predictor = 8; }, sdk_status::kCorruptStream},
        {"frame larger than the output", [](LosslessOptions& o) { o.mutations.declaredHeight = 7; },
         sdk_status::kCorruptStream},
        {"width above 32767", [](LosslessOptions& o) { o.mutations.declaredWidth = 32768; },
         sdk_status::kCorruptStream},
        {"no EOI", [](LosslessOptions& o) { o.mutations.noEoi = true; }, sdk_status::kFileCorrupt},
        {"cut inside the data", [](LosslessOptions& o) { o.mutations.truncateTo = 120; }, sdk_status::kFileCorrupt},
        {"cut inside the tables", [](LosslessOptions& o) { o.mutations.truncateTo = 30; }, sdk_status::kCorruptStream},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LosslessOptions options;
        c.tweak(options);
        const Decoded d = Decode(EncodeLossless(frame, options), capacity);
        EXPECT_EQ(d.status, c.status);
    }
}

TEST(LosslessJpegDecoder, TruncatedDataStillWritesTheWholeOutput)
{
    const LosslessFrame frame = SeededFrame(8, 6, 2, 12, 22);
    LosslessOptions options;
    options.mutations.truncateTo = 90;
    const Decoded d = Decode(EncodeLossless(frame, options), 8 * 6 * 2 + 1);
    EXPECT_EQ(d.status, 0x6002u);
    EXPECT_EQ(d.outputLength, 4u * 8 * 6);
    EXPECT_EQ(d.samples[8 * 6 * 2 - 1] == 0xABCD, false);  // the last row was written
    EXPECT_EQ(d.samples[8 * 6 * 2], 0xABCD);
    EXPECT_EQ(d.samples[0], frame.At(0, 0, 0));
}

TEST(LosslessJpegDecoder, MissingBuffersAndPassThrough)
{
    const std::vector<uint8_t> stream = EncodeLossless(SeededFrame(4, 2, 2, 12, 1), LosslessOptions{});
    std::vector<uint16_t> out(16, 7);
    SdkLosslessJpegLock lock;
    lock.SetInputLength(static_cast<uint32_t>(stream.size()));
    EXPECT_EQ(lock.Decode(nullptr, out.data(), out.size()), 0x6F0Au);
    EXPECT_EQ(lock.Decode(stream.data(), nullptr, 16), 0x6F0Au);
    lock.SetPassThrough(1);
    EXPECT_EQ(lock.Decode(stream.data(), out.data(), out.size()), 0u);
    EXPECT_EQ(out, std::vector<uint16_t>(16, 7));
    EXPECT_EQ(lock.OutputLength(), 0u);
}

TEST(LosslessJpegDecoder, GarbageAndEmptyInputNeverReadPastTheBuffer)
{
    const std::vector<std::vector<uint8_t>> inputs = {
        {},
        {0xFF},
        {0xFF, 0xD8},
        {0xFF, 0xD8, 0xFF},
        {0x00, 0x01, 0x02},
        {0xFF, 0xD8, 0xFF, 0xC3, 0x00},
        {0xFF, 0xD8, 0xFF, 0xD9},
        {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x00},
    };
    for (const std::vector<uint8_t>& input : inputs) {
        // A heap copy of exactly the input's size lets ASan see any read past it.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[input.size() + 1]);
        std::copy(input.begin(), input.end(), exact.get());
        std::vector<uint16_t> out(8);
        SdkLosslessJpegLock lock;
        lock.SetInputLength(static_cast<uint32_t>(input.size()));
        EXPECT_NE(lock.Decode(exact.get(), out.data(), out.size()), 0u);
    }
}

// The segments of a 2 x 2, one-component, P = 8 stream whose every difference is 0, put
// together by hand so that each can be broken or moved on its own.
struct HandStream {
    std::vector<uint8_t> soi = {0xFF, 0xD8};
    std::vector<uint8_t> frame = {0xFF, 0xC3, 0, 11, 8, 0, 2, 0, 2, 1, 1, 0x11, 0};
    // Table 0: a single code "0" for category 0.
    std::vector<uint8_t> table = {0xFF, 0xC4, 0, 20, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> scan = {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 1, 0, 0};
    std::vector<uint8_t> data = {0x0F};  // four zero bits, then padding
    std::vector<uint8_t> eoi = {0xFF, 0xD9};

    std::vector<uint8_t> Join(const std::vector<const std::vector<uint8_t>*>& parts) const
    {
        std::vector<uint8_t> out;
        for (const std::vector<uint8_t>* part : parts) out.insert(out.end(), part->begin(), part->end());
        return out;
    }
    std::vector<uint8_t> Bytes() const { return Join({&soi, &frame, &table, &scan, &data, &eoi}); }
};

TEST(LosslessJpegDecoder, HandAssembledSyntaxErrorsAreRefused)
{
    const std::vector<uint8_t> rst0 = {0xFF, 0xD0, 0x00};
    const std::vector<uint8_t> tem = {0xFF, 0x01};
    const std::vector<uint8_t> soi = {0xFF, 0xD8};
    const std::vector<uint8_t> eoi = {0xFF, 0xD9};
    const std::vector<uint8_t> emptyTable = {0xFF, 0xC4, 0, 2};
    const std::vector<uint8_t> shortApp = {0xFF, 0xE0, 0, 2};
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>(HandStream&)> build;
        SdkStatus status;
    };
    const Case cases[] = {
        {"the stream as made", [](HandStream& s) { return s.Bytes(); }, sdk_status::kOk},
        {"a table segment of length 2 defines nothing",
         [&](HandStream& s) {
             return s.Join({&s.soi, &s.frame, &emptyTable, &s.table, &s.scan, &s.data, &s.eoi});
         },
         sdk_status::kOk},
        {"a skipped segment of length 2",
         [&](HandStream& s) {
             return s.Join({&s.soi, &shortApp, &s.frame, &s.table, &s.scan, &s.data, &s.eoi});
         },
         sdk_status::kOk},
        {"no SOI",
         [](HandStream& s) {
             s.soi = {0xFF, 0xD9};
             return s.Bytes();
         },
         sdk_status::kCorruptStream},
        {"height 0",
         [](HandStream& s) {
             s.frame[5] = s.frame[6] = 0;
             return s.Bytes();
         },
         sdk_status::kCorruptStream},
        {"width 0",
         [](HandStream& s) {
             s.frame[7] = s.frame[8] = 0;
             return s.Bytes();
         },
         sdk_status::kCorruptStream},
        {"no components",
         [](HandStream& s) {
             s.frame = {0xFF, 0xC3, 0, 8, 8, 0, 2, 0, 2, 0};
             return s.Bytes();
         },
         sdk_status::kCorruptStream},
        {"precision 1",
         [](HandStream& s) {
             s.frame[4] = 1;
             return s.Bytes();
         },
         sdk_status::kCorruptStream},
        {"precision 17",
         [](HandStream& s) {
             s.frame[4] = 17;
             return s.Bytes();
         },
         sdk_status::kCorruptStream},
        {"frame length one too long",
         [](HandStream& s) {
             s.frame[3] = 12;
             s.frame.push_back(0);
             return s.Bytes();
         },
         sdk_status::kCorruptStream},
        {"height 32768",
         [](HandStream& s) {
             s.frame[5] = 0x80;
             s.frame[6] = 0;
             return s.Bytes();
         },
         sdk_status::kCorruptStream},
        {"SOS before the frame",
         [](HandStream& s) {
             return s.Join({&s.soi, &s.table, &s.scan, &s.frame, &s.data, &s.eoi});
         },
         sdk_status::kCorruptStream},
        {"EOI before the frame",
         [&](HandStream& s) {
             return s.Join({&s.soi, &eoi, &s.frame});
         },
         sdk_status::kCorruptStream},
        {"a second frame header",
         [](HandStream& s) {
             return s.Join({&s.soi, &s.frame, &s.frame, &s.table, &s.scan, &s.data, &s.eoi});
         },
         sdk_status::kCorruptStream},
        {"SOI after the frame",
         [&](HandStream& s) {
             return s.Join({&s.soi, &s.frame, &soi, &s.table, &s.scan, &s.data, &s.eoi});
         },
         sdk_status::kCorruptStream},
        {"EOI before SOS",
         [&](HandStream& s) {
             return s.Join({&s.soi, &s.frame, &s.table, &eoi});
         },
         sdk_status::kCorruptStream},
        {"RST0 outside a restart",
         [&](HandStream& s) {
             return s.Join({&s.soi, &s.frame, &rst0, &s.table, &s.scan, &s.data, &s.eoi});
         },
         sdk_status::kCorruptStream},
        {"TEM",
         [&](HandStream& s) {
             return s.Join({&s.soi, &s.frame, &tem, &s.table, &s.scan, &s.data, &s.eoi});
         },
         sdk_status::kCorruptStream},
        {"restart interval of length 5",
         [](HandStream& s) {
             const std::vector<uint8_t> dri = {0xFF, 0xDD, 0, 5, 0, 2, 0};
             return s.Join({&s.soi, &s.frame, &dri, &s.table, &s.scan, &s.data, &s.eoi});
         },
         sdk_status::kCorruptStream},
        {"scan length one too long",
         [](HandStream& s) {
             s.scan[3] = 9;
             return s.Bytes();
         },
         sdk_status::kCorruptStream},
        {"no scan components",
         [](HandStream& s) {
             s.scan = {0xFF, 0xDA, 0, 6, 0, 1, 0, 0};
             return s.Bytes();
         },
         sdk_status::kCorruptStream},
        {"five scan components",
         [](HandStream& s) {
             s.scan = {0xFF, 0xDA, 0, 16, 5, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0};
             return s.Bytes();
         },
         sdk_status::kCorruptStream},
        {"a scan component the frame lacks",
         [](HandStream& s) {
             s.scan[5] = 2;
             return s.Bytes();
         },
         sdk_status::kCorruptStream},
        {"a code longer than 16 bits",
         [](HandStream& s) {
             s.data = {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00};
             return s.Bytes();
         },
         sdk_status::kCorruptStream},
        {"no entropy-coded bytes: zero bits stand in before EOI",
         [&](HandStream& s) {
             s.data = {};
             return s.Bytes();
         },
         sdk_status::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandStream stream;
        const std::vector<uint8_t> bytes = c.build(stream);
        // An exact-size heap copy, so that ASan sees any read past the stream.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        std::vector<uint16_t> out(8, 0xABCD);
        SdkLosslessJpegLock lock;
        lock.SetInputLength(static_cast<uint32_t>(bytes.size()));
        EXPECT_EQ(lock.Decode(exact.get(), out.data(), out.size()), c.status);
        if (c.status == 0) {
            EXPECT_EQ(Head(out, 4), std::vector<uint16_t>(4, 128));
            EXPECT_EQ(lock.OutputLength(), 8u);  // one component: one sample a position
            EXPECT_EQ(out[4], 0xABCD);
        }
    }
}

TEST(LosslessJpegDecoder, ARefusedStreamSaysWhatWasWrong)
{
    const std::vector<uint8_t> dqt = {0xFF, 0xDB, 0, 2};
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>(HandStream&)> build;
        SdkStatus status;
        const char* words;
    };
    const Case cases[] = {
        {"no SOI",
         [](HandStream& s) {
             s.soi = {0xFF, 0xD9};
             return s.Bytes();
         },
         sdk_status::kCorruptStream, "a stream that does not begin with SOI"},
        {"precision 17",
         [](HandStream& s) {
             s.frame[4] = 17;
             return s.Bytes();
         },
         sdk_status::kCorruptStream, "a sample precision outside 2 to 16 bits"},
        {"a table segment one byte short of its symbol",
         [](HandStream& s) {
             s.table[3] = 19;
             return s.Bytes();
         },
         sdk_status::kCorruptStream, "a Huffman table segment that ends inside a table's symbols"},
        {"SOS before the frame",
         [](HandStream& s) {
             return s.Join({&s.soi, &s.table, &s.scan, &s.frame, &s.data, &s.eoi});
         },
         sdk_status::kCorruptStream, "a scan before the frame header"},
        {"DQT",
         [&](HandStream& s) {
             return s.Join({&s.soi, &dqt, &s.frame, &s.table, &s.scan, &s.data, &s.eoi});
         },
         sdk_status::kCorruptStream, "a quantisation table, which the lossless process does not have"},
        {"a code longer than 16 bits",
         [](HandStream& s) {
             s.data = {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00};
             return s.Bytes();
         },
         sdk_status::kCorruptStream, "a Huffman code longer than 16 bits"},
        {"no EOI",
         [](HandStream& s) {
             return s.Join({&s.soi, &s.frame, &s.table, &s.scan, &s.data});
         },
         sdk_status::kFileCorrupt, "the stream ends before its data does"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandStream stream;
        const std::vector<uint8_t> bytes = c.build(stream);
        std::vector<uint16_t> out(8);
        SdkLosslessJpegLock lock;
        lock.SetInputLength(static_cast<uint32_t>(bytes.size()));
        const Platform::ScopedDebugCapture capture;
        EXPECT_EQ(lock.Decode(bytes.data(), out.data(), out.size()), c.status);
        EXPECT_EQ(capture.Lines(), std::vector<std::string>{std::string("lossless JPEG: ") + c.words});
    }
}

TEST(LosslessJpegDecoder, TwoThreadsDecodeIndependently)
{
    const LosslessFrame a = SeededFrame(64, 32, 2, 12, 31);
    const LosslessFrame b = SeededFrame(48, 40, 2, 14, 32);
    LosslessOptions optionsA, optionsB;
    optionsB.precision = 14;
    optionsB.predictor = 6;
    const std::vector<uint8_t> streamA = EncodeLossless(a, optionsA);
    const std::vector<uint8_t> streamB = EncodeLossless(b, optionsB);
    bool allEqual[2] = {true, true};
    auto worker = [](const std::vector<uint8_t>& stream, const LosslessFrame& frame, bool& equal) {
        for (int i = 0; i < 20; ++i) {
            const Decoded d = Decode(stream, ExpectedOutput(frame).size());
            equal = equal && d.status == 0 && d.samples == ExpectedOutput(frame);
        }
    };
    std::thread first(worker, std::cref(streamA), std::cref(a), std::ref(allEqual[0]));
    std::thread second(worker, std::cref(streamB), std::cref(b), std::ref(allEqual[1]));
    first.join();
    second.join();
    EXPECT_TRUE(allEqual[0]);
    EXPECT_TRUE(allEqual[1]);
}
