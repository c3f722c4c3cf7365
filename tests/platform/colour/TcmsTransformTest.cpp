// The colour layer's transforms: directions and channels, combining against lcms2 itself,
// and evaluation on every layout the callers use.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "platform/colour/Tcms.h"
#include "platform/colour/testing/TcmsTesting.h"
#include "tests/platform/colour/ColourFixtures.h"

namespace {

using colourtest::ColorFile;
using colourtest::ScratchFolder;

class TransformTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Platform::cms::Initialize(&instance_, nullptr, nullptr), 0); }
    void TearDown() override {
        Platform::cms::testing::SetCompiledPipelines(true);
        for (Platform::cms::Handle& h : transforms_) Platform::cms::FreeTransform(&h);
        Platform::cms::Terminate(&instance_);
    }
    // A single-profile transform; its profile is released at once (the step keeps it).
    Platform::cms::Handle Step(const std::string& path, int32_t variant, int32_t direction, int32_t* status = nullptr) {
        Platform::cms::Handle profile = 0, step = 0;
        EXPECT_EQ(Platform::cms::LoadProfile(instance_, path.c_str(), nullptr, &profile), 0) << path;
        int32_t s = Platform::cms::GetTransform(profile, variant, direction, &step);
        Platform::cms::FreeProfile(&profile);
        if (status) {
            *status = s;
        } else {
            EXPECT_EQ(s, 0) << path;
        }
        if (step) transforms_.push_back(step);
        return step;
    }
    Platform::cms::Handle Combine(std::vector<Platform::cms::Handle> steps, int32_t* status = nullptr,
                                  int32_t* failIndex = nullptr) {
        Platform::cms::Handle combined = 0;
        int32_t index = -1;
        int32_t s =
            Platform::cms::CombineTransforms(int32_t(steps.size()), steps.data(), &combined, &index, nullptr, nullptr);
        if (status) {
            *status = s;
        } else {
            EXPECT_EQ(s, 0);
        }
        if (failIndex) *failIndex = index;
        if (combined) transforms_.push_back(combined);
        return combined;
    }
    Platform::cms::Handle instance_ = 0;
    std::vector<Platform::cms::Handle> transforms_;
};

// Interleaved pixels of n channels described as a ColorPixelLayout.
template <class Sample>
ColorPixelLayout Interleaved(std::vector<Sample>& data, int32_t channels, int32_t columns, int32_t rows, int32_t type,
                             int32_t padding = 0) {
    ColorPixelLayout layout{};
    layout.sampleType = type;
    layout.columns = columns;
    layout.rows = rows;
    layout.pixelStep = int32_t(sizeof(Sample)) * (channels + padding);
    layout.rowStep = layout.pixelStep * columns;
    layout.channels = channels;
    for (int32_t k = 0; k < channels; ++k) layout.channel[k] = reinterpret_cast<uint8_t*>(data.data() + k);
    return layout;
}

// The same pixels as separate planes.
template <class Sample>
ColorPixelLayout Planar(std::vector<Sample>& data, int32_t channels, int32_t columns, int32_t rows, int32_t type) {
    ColorPixelLayout layout{};
    layout.sampleType = type;
    layout.columns = columns;
    layout.rows = rows;
    layout.pixelStep = int32_t(sizeof(Sample));
    layout.rowStep = layout.pixelStep * columns;
    layout.channels = channels;
    for (int32_t k = 0; k < channels; ++k) {
        layout.channel[k] = reinterpret_cast<uint8_t*>(data.data() + size_t(k) * size_t(columns) * size_t(rows));
    }
    return layout;
}

template <class Sample>
std::vector<Sample> Pattern(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Sample> v(count);
    for (Sample& s : v) s = Sample(random());
    return v;
}

TEST_F(TransformTest, ChannelsFollowTheDirectionAndTheProfileKind) {
    ScratchFolder folder;
    std::string cmyk = folder.Write(colourtest::KindSpec("cmyk.icc", iccgen::Construction::kCmykOutput));
    iccgen::ProfileSpec graySpec = colourtest::KindSpec("gray.icc", iccgen::Construction::kGray, 2.1);
    graySpec.matrix.gamma = 2.2;
    std::string gray = folder.Write(graySpec);
    struct Case {
        const char* label;
        std::string path;
        int32_t variant, direction, status, inputs, outputs;
    };
    const std::vector<Case> cases = {
        {"RGB input", ColorFile("TALVO_sRGB.icm"), 0, 1, 0, 3, 3},
        {"CMYK output", cmyk, 1, 2, 0, 3, 4},
        {"GRAY output", gray, 0, 2, 0, 3, 1},
        {"link", ColorFile("TLXSepia2.icm"), 0, 2, 0, 3, 3},
        {"abstract", ColorFile("TLXProZetaToneCurve.icm"), 0, 1, 0, 3, 3},
        {"header intent", ColorFile("TLXRGB.icm"), 4, 2, 0, 3, 3},
        {"input-only CLUT as output", ColorFile("TLXProductLook.icm"), 0, 2, kTcmsCannotServe, 0, 0},
        {"variant 5", ColorFile("TALVO_sRGB.icm"), 5, 1, kTcmsBadArgument, 0, 0},
        {"direction 3", ColorFile("TALVO_sRGB.icm"), 0, 3, kTcmsBadArgument, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int32_t status = -1;
        Platform::cms::Handle step = Step(c.path, c.variant, c.direction, &status);
        ASSERT_EQ(status, c.status);
        if (status != 0) continue;
        int32_t inputs = 0, outputs = 0;
        ASSERT_EQ(Platform::cms::GetTransformChannels(step, &inputs, &outputs), 0);
        EXPECT_EQ(inputs, c.inputs);
        EXPECT_EQ(outputs, c.outputs);
    }
}

// Chains lcms2 itself runs in the asked directions give lcms2's own bytes (8-bit results of the
// compiled pipeline within a code of them).
TEST_F(TransformTest, CombinedChainsEqualLcmsByteForByte) {
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, int32_t>> steps;  // file, direction
        cmsUInt32Number in8, out8, in16, out16;
    };
    const std::vector<Case> cases = {
        {"sRGB to wide gamut",
         {{"TALVO_sRGB.icm", 1}, {"ProPhotoRGB.icm", 2}},
         TYPE_RGB_8,
         TYPE_RGB_8,
         TYPE_RGB_16,
         TYPE_RGB_16},
        {"look, tone curve, sRGB",
         {{"TLXProductLook.icm", 1}, {"TLXProZetaToneCurve.icm", 1}, {"TALVO_sRGB.icm", 2}},
         TYPE_RGB_8,
         TYPE_RGB_8,
         TYPE_RGB_16,
         TYPE_RGB_16},
        {"link look then wide gamut",
         {{"TLXHighContrast.icm", 1}, {"ProPhotoRGB.icm", 1}, {"TLXRGB.icm", 2}},
         TYPE_RGB_8,
         TYPE_RGB_8,
         TYPE_RGB_16,
         TYPE_RGB_16},
        {"ending on the Lab space",
         {{"TALVO_sRGB.icm", 1}, {"lab8_mft2.icm", 2}},
         TYPE_RGB_8,
         TYPE_Lab_8,
         TYPE_RGB_16,
         TYPE_Lab_16},
    };
    const int32_t columns = 64, rows = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Platform::cms::Handle> steps;
        std::vector<std::string> files;
        for (auto& [file, direction] : c.steps) {
            steps.push_back(Step(ColorFile(file), 1, direction));
            files.push_back(ColorFile(file));
        }
        Platform::cms::Handle chain = Combine(steps);
        ASSERT_NE(chain, 0u);
        struct Formats {
            cmsUInt32Number in, out;
            int32_t inType, outType;
        };
        for (Formats f :
             {Formats{c.in8, c.out8, 1, 1}, Formats{c.in16, c.out16, 5, 5}, Formats{c.in16, c.out8, 5, 1}}) {
            colourtest::OracleTransform oracle(files, f.in, f.out, 1);
            ASSERT_TRUE(oracle.Valid());
            const size_t n = size_t(columns) * rows * 3;
            auto src8 = Pattern<uint8_t>(n, 7);
            auto src16 = Pattern<uint16_t>(n, 7);
            std::vector<uint8_t> dst8(n), want8(n);
            std::vector<uint16_t> dst16(n), want16(n);
            void* src = f.inType == 1 ? static_cast<void*>(src8.data()) : src16.data();
            ColorPixelLayout in =
                f.inType == 1 ? Interleaved(src8, 3, columns, rows, 1) : Interleaved(src16, 3, columns, rows, 5);
            ColorPixelLayout out =
                f.outType == 1 ? Interleaved(dst8, 3, columns, rows, 1) : Interleaved(dst16, 3, columns, rows, 5);
            if (f.outType == 1) {
                // lcms2's own bytes where lcms2 evaluates; the compiled 8-bit results within a code.
                oracle.Run(src, want8.data(), columns * rows);
                Platform::cms::testing::SetCompiledPipelines(false);
                ASSERT_EQ(Platform::cms::Evaluate(chain, &in, &out, nullptr, nullptr), 0);
                Platform::cms::testing::SetCompiledPipelines(true);
                EXPECT_EQ(dst8, want8);
                ASSERT_EQ(Platform::cms::Evaluate(chain, &in, &out, nullptr, nullptr), 0);
                for (size_t i = 0; i < n; ++i) ASSERT_LE(std::abs(int(dst8[i]) - int(want8[i])), 1) << "sample " << i;
            } else {
                ASSERT_EQ(Platform::cms::Evaluate(chain, &in, &out, nullptr, nullptr), 0);
                oracle.Run(src, want16.data(), columns * rows);
                EXPECT_EQ(dst16, want16);
            }
        }
    }
}

TEST_F(TransformTest, StepsInTheWrongDirectionForLcmsAreRewrittenFaithfully) {
    // lab8 in direction 1 in mid-chain: lcms2 alone would use it as an output.
    Platform::cms::Handle chain =
        Combine({Step(ColorFile("TALVO_sRGB.icm"), 1, 1), Step(ColorFile("lab8_mft2.icm"), 1, 2),
                 Step(ColorFile("lab8_mft2.icm"), 1, 1), Step(ColorFile("TALVO_sRGB.icm"), 1, 2)});
    ASSERT_NE(chain, 0u);
    std::vector<uint8_t> src;
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) src.insert(src.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
    const int32_t pixels = int32_t(src.size() / 3);
    std::vector<uint8_t> dst(src.size());
    ColorPixelLayout in = Interleaved(src, 3, pixels, 1, 1);
    ColorPixelLayout out = Interleaved(dst, 3, pixels, 1, 1);
    ASSERT_EQ(Platform::cms::Evaluate(chain, &in, &out, nullptr, nullptr), 0);
    int worst = 0;
    for (size_t i = 0; i < src.size(); ++i) worst = std::max(worst, std::abs(int(src[i]) - int(dst[i])));
    EXPECT_LE(worst, 1);

    // A PCS-to-device step first: its input is the PCS.
    Platform::cms::Handle fromLab = Combine({Step(ColorFile("TALVO_sRGB.icm"), 1, 2)});
    int32_t inputs = 0, outputs = 0;
    ASSERT_EQ(Platform::cms::GetTransformChannels(fromLab, &inputs, &outputs), 0);
    EXPECT_EQ(inputs, 3);
    EXPECT_EQ(outputs, 3);
}

TEST_F(TransformTest, ChainsThatDoNotConnectNameTheirStep) {
    ScratchFolder folder;
    std::string gray = folder.Write(colourtest::KindSpec("gray.icc", iccgen::Construction::kGray, 2.1));
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, int32_t>> steps;
        int32_t failIndex;
    };
    const std::vector<Case> cases = {
        {"device profile in the middle",
         {{ColorFile("TALVO_sRGB.icm"), 1}, {ColorFile("TLXRGB.icm"), 2}, {ColorFile("ProPhotoRGB.icm"), 2}},
         3},
        {"gray output after an RGB device", {{ColorFile("TALVO_sRGB.icm"), 2}, {gray, 1}}, 2},
        {"link after the PCS", {{ColorFile("TALVO_sRGB.icm"), 1}, {ColorFile("TLXSepia2.icm"), 1}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Platform::cms::Handle> steps;
        for (auto& [file, direction] : c.steps) steps.push_back(Step(file, 0, direction));
        int32_t status = 0, failIndex = -1;
        EXPECT_EQ(Combine(steps, &status, &failIndex), 0u);
        EXPECT_EQ(status, kTcmsChainDisconnected);
        EXPECT_EQ(failIndex, c.failIndex);
    }
    Platform::cms::Handle one = Step(ColorFile("TALVO_sRGB.icm"), 0, 1);
    Platform::cms::Handle combined = 0;
    int32_t reserved = 0;
    EXPECT_EQ(Platform::cms::CombineTransforms(1, &one, &combined, nullptr, &reserved, nullptr), kTcmsBadArgument);
    Platform::cms::Handle unknown = 999999;
    EXPECT_EQ(Platform::cms::CombineTransforms(1, &unknown, &combined, nullptr, nullptr, nullptr), kTcmsUnknownHandle);
}

// --- evaluation -----------------------------------------------------------------

class EvaluateTest : public TransformTest {
protected:
    void SetUp() override {
        TransformTest::SetUp();
        chain_ = Combine({Step(ColorFile("TLXProductLook.icm"), 1, 1), Step(ColorFile("TALVO_sRGB.icm"), 1, 2)});
        ASSERT_NE(chain_, 0u);
    }
    int32_t Run(const ColorPixelLayout& in, const ColorPixelLayout& out) {
        return Platform::cms::Evaluate(chain_, &in, &out, nullptr, nullptr);
    }
    Platform::cms::Handle chain_ = 0;
    static constexpr int32_t kColumns = 37, kRows = 5;
    static constexpr size_t kSamples = size_t(kColumns) * kRows * 3;
};

TEST_F(EvaluateTest, EveryLayoutGivesTheBytesOfTheInterleavedRun) {
    auto src = Pattern<uint8_t>(kSamples, 11);
    std::vector<uint8_t> want(kSamples);
    ASSERT_EQ(Run(Interleaved(src, 3, kColumns, kRows, 1), Interleaved(want, 3, kColumns, kRows, 1)), 0);
    auto pixel = [&](const std::vector<uint8_t>& v, int32_t x, int32_t y, int k) {
        return v[(size_t(y) * kColumns + size_t(x)) * 3 + size_t(k)];
    };

    // Separate planes in and out.
    std::vector<uint8_t> planesIn(kSamples), planesOut(kSamples);
    for (int32_t y = 0; y < kRows; ++y)
        for (int32_t x = 0; x < kColumns; ++x)
            for (int k = 0; k < 3; ++k)
                planesIn[size_t(k) * kColumns * kRows + size_t(y) * kColumns + size_t(x)] = pixel(src, x, y, k);
    ASSERT_EQ(Run(Planar(planesIn, 3, kColumns, kRows, 1), Planar(planesOut, 3, kColumns, kRows, 1)), 0);
    for (int32_t y = 0; y < kRows; ++y)
        for (int32_t x = 0; x < kColumns; ++x)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(planesOut[size_t(k) * kColumns * kRows + size_t(y) * kColumns + size_t(x)],
                          pixel(want, x, y, k));

    // BGR with a padding byte: the padding stays untouched.
    std::vector<uint8_t> bgrx(size_t(kColumns) * kRows * 4, 0xEE);
    ColorPixelLayout out = Interleaved(bgrx, 3, kColumns, kRows, 1, 1);
    out.channel[0] = bgrx.data() + 2;
    out.channel[1] = bgrx.data() + 1;
    out.channel[2] = bgrx.data();
    ASSERT_EQ(Run(Interleaved(src, 3, kColumns, kRows, 1), out), 0);
    for (size_t p = 0; p < size_t(kColumns) * kRows; ++p) {
        ASSERT_EQ(bgrx[p * 4 + 3], 0xEE);
        ASSERT_EQ(bgrx[p * 4 + 2], want[p * 3]);
        ASSERT_EQ(bgrx[p * 4 + 0], want[p * 3 + 2]);
    }

    // A destination turned by 90 degrees: negative row step, columns walking down.
    std::vector<uint8_t> turned(kSamples, 0);
    ColorPixelLayout rotated{};
    rotated.sampleType = 1;
    rotated.columns = kColumns;
    rotated.rows = kRows;
    rotated.pixelStep = 3 * kRows;  // one pixel down the turned image
    rotated.rowStep = -3;           // one pixel left
    rotated.channels = 3;
    for (int k = 0; k < 3; ++k) rotated.channel[k] = turned.data() + size_t(kRows - 1) * 3 + size_t(k);
    ASSERT_EQ(Run(Interleaved(src, 3, kColumns, kRows, 1), rotated), 0);
    for (int32_t y = 0; y < kRows; ++y)
        for (int32_t x = 0; x < kColumns; ++x)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(turned[(size_t(x) * kRows + size_t(kRows - 1 - y)) * 3 + size_t(k)], pixel(want, x, y, k));

    // In place.
    std::vector<uint8_t> inPlace = src;
    ASSERT_EQ(Run(Interleaved(inPlace, 3, kColumns, kRows, 1), Interleaved(inPlace, 3, kColumns, kRows, 1)), 0);
    EXPECT_EQ(inPlace, want);
}

// One logical RGB image stored in one of the arrangements the callers hand over.
struct Arrangement {
    const char* name;
    int32_t samples;   // samples per pixel; 0 = separate planes
    int32_t order[3];  // sample index of red, green, blue within a pixel
    bool bottomUp;     // rows stored last to first (negative row step)
};

class StoredImage {
public:
    StoredImage(const Arrangement& arrangement, int32_t type, int32_t columns, int32_t rows)
        : bytes_(type == kColorSample8 ? 1 : 2),
          data_(size_t(columns) * size_t(rows) * size_t(arrangement.samples ? arrangement.samples : 3) * size_t(bytes_),
                0xEE) {
        layout_.sampleType = type;
        layout_.columns = columns;
        layout_.rows = rows;
        layout_.channels = 3;
        if (arrangement.samples == 0) {
            layout_.pixelStep = bytes_;
            layout_.rowStep = bytes_ * columns;
            for (int k = 0; k < 3; ++k) layout_.channel[k] = data_.data() + size_t(k) * size_t(columns * rows * bytes_);
            return;
        }
        layout_.pixelStep = bytes_ * arrangement.samples;
        layout_.rowStep = layout_.pixelStep * columns;
        uint8_t* first = data_.data();
        if (arrangement.bottomUp) {
            first += ptrdiff_t(rows - 1) * layout_.rowStep;
            layout_.rowStep = -layout_.rowStep;
        }
        for (int k = 0; k < 3; ++k) layout_.channel[k] = first + arrangement.order[k] * bytes_;
    }
    const ColorPixelLayout& Layout() const { return layout_; }
    uint8_t* At(int32_t x, int32_t y, int k) {
        return layout_.channel[k] + ptrdiff_t(y) * layout_.rowStep + ptrdiff_t(x) * layout_.pixelStep;
    }
    uint32_t Get(int32_t x, int32_t y, int k) {
        if (bytes_ == 1) return *At(x, y, k);
        uint16_t v;
        std::memcpy(&v, At(x, y, k), 2);
        return v;
    }
    void Set(int32_t x, int32_t y, int k, uint32_t v) {
        if (bytes_ == 1) {
            *At(x, y, k) = uint8_t(v);
            return;
        }
        uint16_t w = uint16_t(v);
        std::memcpy(At(x, y, k), &w, 2);
    }
    // The padding sample of every pixel still holds its fill: evaluation leaves it alone.
    bool PaddingIntact(const Arrangement& arrangement, int32_t columns, int32_t rows) {
        if (arrangement.samples != 4) return true;
        const int pad = 6 - arrangement.order[0] - arrangement.order[1] - arrangement.order[2];
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < columns; ++x) {
                const uint8_t* sample = At(x, y, 0) + (pad - arrangement.order[0]) * bytes_;
                for (int32_t b = 0; b < bytes_; ++b)
                    if (sample[b] != 0xEE) return false;
            }
        return true;
    }

private:
    int32_t bytes_;
    std::vector<uint8_t> data_;
    ColorPixelLayout layout_{};
};

// Interleaved rows in a known order go straight through lcms2, everything else through the
// scratch rows: both give the bytes of the separate-plane run, at every sample width.
TEST_F(EvaluateTest, EveryArrangementAndSampleWidthGivesTheBytesOfThePlaneRun) {
    const Arrangement arrangements[] = {
        {"planes", 0, {0, 1, 2}, false},       {"RGB", 3, {0, 1, 2}, false},           {"BGR", 3, {2, 1, 0}, false},
        {"RGBx", 4, {0, 1, 2}, false},         {"BGRx", 4, {2, 1, 0}, false},          {"xRGB", 4, {1, 2, 3}, false},
        {"RGB bottom-up", 3, {0, 1, 2}, true}, {"BGRx bottom-up", 4, {2, 1, 0}, true},
    };
    std::mt19937 random(17);
    std::vector<uint32_t> image(kSamples);
    for (uint32_t& v : image) v = random() & 0xFFFF;
    for (int32_t inType : {kColorSample8, kColorSample16}) {
        for (int32_t outType : {kColorSample8, kColorSample16}) {
            auto fill = [&](StoredImage& stored) {
                for (int32_t y = 0; y < kRows; ++y)
                    for (int32_t x = 0; x < kColumns; ++x)
                        for (int k = 0; k < 3; ++k) {
                            uint32_t v = image[(size_t(y) * kColumns + size_t(x)) * 3 + size_t(k)];
                            stored.Set(x, y, k, inType == kColorSample8 ? v >> 8 : v);
                        }
            };
            StoredImage planesIn(arrangements[0], inType, kColumns, kRows);
            StoredImage reference(arrangements[0], outType, kColumns, kRows);
            fill(planesIn);
            ASSERT_EQ(Run(planesIn.Layout(), reference.Layout()), 0);
            for (const Arrangement& from : arrangements) {
                for (const Arrangement& to : arrangements) {
                    SCOPED_TRACE(std::string(from.name) + " " + std::to_string(inType) + " to " + to.name + " " +
                                 std::to_string(outType));
                    StoredImage in(from, inType, kColumns, kRows);
                    StoredImage out(to, outType, kColumns, kRows);
                    fill(in);
                    ASSERT_EQ(Run(in.Layout(), out.Layout()), 0);
                    for (int32_t y = 0; y < kRows; ++y)
                        for (int32_t x = 0; x < kColumns; ++x)
                            for (int k = 0; k < 3; ++k)
                                ASSERT_EQ(out.Get(x, y, k), reference.Get(x, y, k)) << x << "," << y;
                    EXPECT_TRUE(out.PaddingIntact(to, kColumns, kRows));
                }
            }
        }
    }
}

// Threads that evaluate one transform at once, each asking first for a pixel format not built
// yet, get the bytes of a run on their own.
TEST_F(TransformTest, ThreadsEvaluatingOneTransformGetTheSingleThreadBytes) {
    auto build = [&] {
        return Combine({Step(ColorFile("TLXPortraitLook.icm"), 1, 1), Step(ColorFile("TLXRGB.icm"), 1, 2)});
    };
    const Platform::cms::Handle reference = build(), shared = build();
    ASSERT_NE(reference, 0u);
    ASSERT_NE(shared, 0u);
    const int32_t columns = 64, rows = 8;
    auto src8 = Pattern<uint8_t>(size_t(columns) * rows * 3, 23);
    auto src16 = Pattern<uint16_t>(size_t(columns) * rows * 3, 29);
    std::vector<uint8_t> want8(src8.size()), want16to8(src8.size());
    const ColorPixelLayout in8 = Interleaved(src8, 3, columns, rows, 1), in16 = Interleaved(src16, 3, columns, rows, 5);
    const ColorPixelLayout out8 = Interleaved(want8, 3, columns, rows, 1);
    const ColorPixelLayout out16to8 = Interleaved(want16to8, 3, columns, rows, 1);
    ASSERT_EQ(Platform::cms::Evaluate(reference, &in8, &out8, nullptr, nullptr), 0);
    ASSERT_EQ(Platform::cms::Evaluate(reference, &in16, &out16to8, nullptr, nullptr), 0);
    constexpr int kThreads = 6;
    std::vector<std::vector<uint8_t>> results(kThreads, std::vector<uint8_t>(src8.size()));
    std::vector<int32_t> statuses(kThreads, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const bool wide = t % 2 == 1;
            const ColorPixelLayout out = Interleaved(results[size_t(t)], 3, columns, rows, 1);
            statuses[size_t(t)] = Platform::cms::Evaluate(shared, wide ? &in16 : &in8, &out, nullptr, nullptr);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(statuses[size_t(t)], 0);
        EXPECT_EQ(results[size_t(t)], t % 2 == 1 ? want16to8 : want8);
    }
}

TEST_F(EvaluateTest, TwelveBitSamplesShiftOnTheWayInAndOut) {
    auto src12 = Pattern<uint16_t>(kSamples, 5);
    for (uint16_t& v : src12) v &= 0x0FFF;
    std::vector<uint16_t> src16(src12.size());
    for (size_t i = 0; i < src12.size(); ++i) src16[i] = uint16_t(src12[i] << 4);
    std::vector<uint16_t> from12(kSamples), from16(kSamples), to12(kSamples);
    ASSERT_EQ(Run(Interleaved(src12, 3, kColumns, kRows, 4), Interleaved(from12, 3, kColumns, kRows, 5)), 0);
    ASSERT_EQ(Run(Interleaved(src16, 3, kColumns, kRows, 5), Interleaved(from16, 3, kColumns, kRows, 5)), 0);
    EXPECT_EQ(from12, from16);
    ASSERT_EQ(Run(Interleaved(src16, 3, kColumns, kRows, 5), Interleaved(to12, 3, kColumns, kRows, 4)), 0);
    for (size_t i = 0; i < kSamples; ++i) ASSERT_EQ(to12[i], from16[i] >> 4) << i;
}

// Through sRGB to sRGB, which lcms2 runs as an identity (exact in the versions we know, and
// never off by a 12-bit step), the 12-bit type is the 16-bit transform between plain shifts:
// 12 bits in is v << 4 in, 12 bits out is the 16-bit result >> 4.
TEST_F(TransformTest, TwelveBitSamplesThroughAnIdentityAreTheShiftsAlone) {
    Platform::cms::Handle identity =
        Combine({Step(ColorFile("TALVO_sRGB.icm"), 1, 1), Step(ColorFile("TALVO_sRGB.icm"), 1, 2)});
    ASSERT_NE(identity, 0u);
    constexpr int kBound = 15;  // 16-bit units: less than one step of a 12-bit sample
    std::vector<uint16_t> full(3 * 4096), twelve(3 * 4096), shifted(3 * 4096);
    for (size_t i = 0; i < full.size(); ++i) full[i] = uint16_t((i * 16 + i / 3) & 0xFFFF);
    for (size_t i = 0; i < twelve.size(); ++i) twelve[i] = uint16_t(i / 3);
    for (size_t i = 0; i < twelve.size(); ++i) shifted[i] = uint16_t(twelve[i] << 4);
    const int32_t pixels = 4096;
    auto run = [&](std::vector<uint16_t>& in, int32_t inType, std::vector<uint16_t>& out, int32_t outType) {
        ColorPixelLayout a = Interleaved(in, 3, pixels, 1, inType);
        ColorPixelLayout b = Interleaved(out, 3, pixels, 1, outType);
        return Platform::cms::Evaluate(identity, &a, &b, nullptr, nullptr);
    };
    std::vector<uint16_t> copy(full.size()), throughShifted(full.size());
    ASSERT_EQ(run(full, 5, copy, 5), 0);
    ASSERT_EQ(run(shifted, 5, throughShifted, 5), 0);
    for (size_t i = 0; i < full.size(); ++i) {
        ASSERT_LE(std::abs(int(copy[i]) - int(full[i])), kBound) << i;
        ASSERT_LE(std::abs(int(throughShifted[i]) - int(shifted[i])), kBound) << i;
    }

    std::vector<uint16_t> widened(full.size()), narrowed(full.size()), back(full.size());
    ASSERT_EQ(run(twelve, 4, widened, 5), 0);
    ASSERT_EQ(run(full, 5, narrowed, 4), 0);
    ASSERT_EQ(run(twelve, 4, back, 4), 0);
    for (size_t i = 0; i < full.size(); ++i) {
        ASSERT_EQ(widened[i], throughShifted[i]) << i;
        ASSERT_EQ(narrowed[i], copy[i] >> 4) << i;
        ASSERT_EQ(back[i], throughShifted[i] >> 4) << i;
        ASSERT_LE(std::abs(int(back[i]) - int(twelve[i])), 1) << i;
    }
    EXPECT_NEAR(widened.back(), 65520, kBound);
}

TEST_F(EvaluateTest, LayoutsThatDoNotFitAreRefusedBeforeAnySampleIsTouched) {
    auto src = Pattern<uint8_t>(kSamples, 3);
    std::vector<uint8_t> dst(kSamples, 0x5A);
    struct Case {
        const char* label;
        std::function<void(ColorPixelLayout&, ColorPixelLayout&)> spoil;
    };
    const std::vector<Case> cases = {
        {"sample type 2", [](auto& in, auto&) { in.sampleType = 2; }},
        {"negative columns", [](auto& in, auto& out) { in.columns = out.columns = -1; }},
        {"unequal rows", [](auto&, auto& out) { out.rows -= 1; }},
        {"four source channels",
         [](auto& in, auto&) {
             in.channels = 4;
             in.channel[3] = in.channel[2];
         }},
        {"one destination channel", [](auto&, auto& out) { out.channels = 1; }},
        {"null channel address", [](auto& in, auto&) { in.channel[1] = nullptr; }},
        {"eleven channels", [](auto& in, auto&) { in.channels = 11; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ColorPixelLayout in = Interleaved(src, 3, kColumns, kRows, 1);
        ColorPixelLayout out = Interleaved(dst, 3, kColumns, kRows, 1);
        c.spoil(in, out);
        EXPECT_EQ(Run(in, out), kTcmsLayoutRefused);
        EXPECT_EQ(dst, std::vector<uint8_t>(kSamples, 0x5A));
    }
    ColorPixelLayout in = Interleaved(src, 3, kColumns, kRows, 1);
    ColorPixelLayout out = Interleaved(dst, 3, kColumns, kRows, 1);
    int reserved = 0;
    EXPECT_EQ(Platform::cms::Evaluate(chain_, &in, &out, &reserved, nullptr), kTcmsBadArgument);
    EXPECT_EQ(Platform::cms::Evaluate(chain_, nullptr, &out, nullptr, nullptr), kTcmsBadArgument);
    in.rows = out.rows = 0;
    EXPECT_EQ(Run(in, out), 0);
}

}  // namespace
