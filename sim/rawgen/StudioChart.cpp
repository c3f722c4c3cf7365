#include "sim/rawgen/StudioChart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/ByteOrder.h"
#include "sim/rawgen/NoiseProfileBuilder.h"
#include "sim/rawgen/Pcg32.h"
#include "sim/rawgen/SavedSettingsBuilder.h"

namespace rawgen {
namespace {

using LinearRgb = std::array<double, 3>;

// The light of colour set 2: the chart's light, and the balance a file opens with.
constexpr size_t kChartLight = 2;
// The level of the grey patch and of the middle of the zone plate, and the raw value a balanced
// 1.0 reaches in the strongest channel.
constexpr double kGreyLevel = 0.45;
constexpr double kFullScale = 4000.0;
constexpr int32_t kNoise = 6;
constexpr uint32_t kMinimumSide = 16;

struct ModelEntry {
    const char* prefix;
    int family;
    uint32_t width;
    uint32_t height;
};

// Longest prefixes first: "TLXB2M" before "TLXB". A sensor is at most 4096 pixels on a side, as
// the raw classes read them, and its compressed file stays below the 2^24 bytes the camera's
// commands address (about a byte a pixel, half that for family 2's 8-bit codes).
const ModelEntry kModels[] = {
    {"TLXB2M", 1, 3072, 2048},  {"TLXB1X", 1, 3072, 2048}, {"TLXA2C", 2, 4096, 2720}, {"TLXC2M", 3, 4096, 3072},
    {"TLXC1X", 3, 4096, 2720},  {"TLXE", 0, 1280, 1024},   {"TLXB", 1, 3072, 2048},   {"ALT DXC", 1, 3072, 2048},
    {"ALT DYC", 1, 3072, 2048}, {"TLXA", 2, 3072, 2048},   {"TLXC", 3, 4096, 3072},
};

// Bodies whose reader has no built-in tone table of their own: their files carry one.
bool CarriesItsToneTable(const std::string& model)
{
    return StudioChart::Monochrome(model) || model.rfind("TLXB1X", 0) == 0;
}

// The tone curve a body without a built-in one writes into its files: a rising curve over the
// 12-bit samples that lifts the shadows, as the built-in curves of the other bodies do.
std::vector<uint16_t> OwnToneTable(const std::string& model)
{
    std::vector<uint16_t> tone(4096);
    for (uint32_t i = 0; i < 4096; ++i) {
        tone[i] = StudioChart::Monochrome(model) ? static_cast<uint16_t>(i)
                                                 : static_cast<uint16_t>(i * (2 * 4095 - i) / 4095);
    }
    return tone;
}

const ModelEntry* EntryOf(const std::string& model)
{
    for (const ModelEntry& entry : kModels) {
        if (model.rfind(entry.prefix, 0) == 0) return &entry;
    }
    return nullptr;
}

uint32_t ModelHash(const std::string& model)
{
    uint32_t hash = 2166136261u;
    for (const char c : model) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    return hash;
}

// A grey as a sensor records it under lights 0 to 3 (daylight, tungsten, fluorescent, flash),
// strongest channel 1; a model's sensor shifts red and blue by a few per cent.
std::array<LinearRgb, 4> SensorWhites(const std::string& model)
{
    if (StudioChart::Monochrome(model))
        return {LinearRgb{1, 1, 1}, LinearRgb{1, 1, 1}, LinearRgb{1, 1, 1}, LinearRgb{1, 1, 1}};
    static const LinearRgb kWhites[4] = {{0.52, 1.0, 0.74}, {0.86, 1.0, 0.38}, {0.62, 1.0, 0.66}, {0.55, 1.0, 0.80}};
    const uint32_t hash = ModelHash(model);
    const double red = 0.94 + 0.12 * ((hash & 0xFF) / 255.0);
    const double blue = 0.94 + 0.12 * (((hash >> 8) & 0xFF) / 255.0);
    std::array<LinearRgb, 4> whites{};
    for (size_t k = 0; k < 4; ++k) whites[k] = {kWhites[k][0] * red, kWhites[k][1], kWhites[k][2] * blue};
    if (StudioChart::Family(model) != 2) return whites;
    // A family-2 body balances its channels in the camera for the light of set 0, the reference
    // its reader measures every preset against: that grey is recorded neutral, the others
    // relative to it, strongest channel 1.
    const LinearRgb reference = whites[0];
    for (LinearRgb& white : whites) {
        for (size_t c = 0; c < 3; ++c) white[c] /= reference[c];
        const double top = std::max({white[0], white[1], white[2]});
        for (double& value : white) value /= top;
    }
    return whites;
}

// The raw value of the chart's grey in one channel under a light.
int32_t RawGrey(const LinearRgb& white, size_t channel)
{
    return static_cast<int32_t>(std::lround(kGreyLevel * kFullScale * white[channel]));
}

using Matrix3 = std::array<double, 9>;

// The square of a matrix over 4096: the product of a set's matrices B and C, both the set's own.
Matrix3 SquareOf(const std::array<int32_t, 9>& m)
{
    Matrix3 square{};
    for (size_t row = 0; row < 3; ++row) {
        for (size_t column = 0; column < 3; ++column) {
            for (size_t k = 0; k < 3; ++k)
                square[3 * row + column] += m[3 * row + k] / 4096.0 * (m[3 * k + column] / 4096.0);
        }
    }
    return square;
}

Matrix3 InverseOf(const Matrix3& m)
{
    const Matrix3 cofactors = {
        m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
        m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
        m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3],
    };
    const double determinant = m[0] * cofactors[0] + m[1] * cofactors[3] + m[2] * cofactors[6];
    Matrix3 inverse{};
    for (size_t i = 0; i < 9; ++i) inverse[i] = cofactors[i] / determinant;
    return inverse;
}

// A family-2 neutral triple in the tone scale of the file's encode table. Its grey is the one a
// picked neutral measures (the 8-bit code through the mosaic tone table); model 13's reader passes
// a preset's triple through the set's colour block first, so its triples are taken back through it.
std::array<int32_t, 3> ToneEncodedGrey(const LinearRgb& white, const Matrix3* throughBlock)
{
    static const std::vector<uint16_t> kMosaicTone = V23Table(3606, true);
    LinearRgb grey{};
    for (size_t c = 0; c < 3; ++c)
        grey[c] = kMosaicTone[static_cast<size_t>(std::clamp(RawGrey(white, c), 0, 4095)) & ~size_t{15}];
    if (throughBlock) {
        const Matrix3 inverse = InverseOf(*throughBlock);
        const LinearRgb measured = grey;
        for (size_t row = 0; row < 3; ++row) {
            grey[row] = inverse[3 * row] * measured[0] + inverse[3 * row + 1] * measured[1] +
                        inverse[3 * row + 2] * measured[2];
        }
    }
    std::array<int32_t, 3> triple{};
    for (size_t c = 0; c < 3; ++c)
        triple[c] = static_cast<int32_t>(std::floor(1000.0 * std::log10(std::max(grey[c], 0.0) + 1.0) + 0.5));
    return triple;
}

// A matrix over 4096 whose rows each sum to 4096, so that a balanced grey stays grey; the model
// and the light move colour between the channels.
std::array<int32_t, 9> UnityRowMatrix(uint32_t hash, size_t light)
{
    static const int32_t kBase[9] = {5200, -800, -304, -600, 5000, -304, -200, -1100, 5396};
    std::array<int32_t, 9> m{};
    std::copy(std::begin(kBase), std::end(kBase), m.begin());
    for (size_t row = 0; row < 3; ++row) {
        const auto shift = static_cast<int32_t>((hash >> (4 * row + 2 * light)) % 161) - 80;
        const size_t other = 3 * row + (row + 1) % 3;
        m[3 * row + row] += shift;
        m[other] -= shift;
    }
    return m;
}

// The balanced colour (linear, 0..1) of chart pixel (x, y), taken at the origin of its block.
LinearRgb ChartColour(uint32_t x, uint32_t y, ChartSize size, const std::array<LinearRgb, 12>& patches)
{
    x &= ~1u;
    y &= ~1u;
    const uint32_t third = size.height / 3;
    if (y < third) {
        const double level = 0.02 + 0.9 * x / size.width;
        return {level, level, level};
    }
    if (y < 2 * third) {
        if (x >= (size.width * 3 / 4 & ~1u)) return {kGreyLevel, kGreyLevel, kGreyLevel};
        const uint32_t column = std::min<uint32_t>(x * 6 / (size.width * 3 / 4), 5);
        const uint32_t row = (y - third) * 2 / std::max<uint32_t>(third, 1) >= 1 ? 1 : 0;
        return patches[row * 6 + column];
    }
    const double cx = x - size.width / 2.0;
    const double cy = y - 2.5 * third;
    const double scale = 40.0 / (static_cast<double>(size.width) * size.width);
    const double level = kGreyLevel + 0.35 * std::cos(3.14159265358979 * scale * (cx * cx + cy * cy) * 64);
    return {level, level, level};
}

std::array<LinearRgb, 12> Patches(uint32_t number)
{
    // clang-format off
    static const LinearRgb kPatches[12] = {
        {0.40, 0.08, 0.07}, {0.10, 0.35, 0.10}, {0.07, 0.10, 0.45}, {0.48, 0.42, 0.06}, {0.09, 0.36, 0.46},
        {0.42, 0.10, 0.40}, {0.46, 0.30, 0.22}, {0.19, 0.28, 0.50}, {0.24, 0.30, 0.08}, {0.58, 0.25, 0.05},
        {0.16, 0.10, 0.36}, {0.80, 0.80, 0.80},
    };
    // clang-format on
    Pcg32 shift(number, 0xC0FFEE);
    std::array<LinearRgb, 12> patches{};
    for (size_t i = 0; i < 12; ++i) {
        for (size_t c = 0; c < 3; ++c)
            patches[i][c] = std::clamp(kPatches[i][c] + shift.Between(-20, 20) / 1000.0, 0.01, 0.95);
    }
    return patches;
}

// The colour of mosaic site (x, y): colour 2 at (even row, odd column), colour 3 at (odd row, even
// column), green elsewhere.
size_t ChartSiteChannel(uint32_t x, uint32_t y)
{
    if (((x + y) & 1) == 0) return 1;
    return (y & 1) == 0 ? 0 : 2;
}

// A thumbnail as the camera stores it: the sensor's own reading of the chart under its light,
// neither balanced nor toned (the develop does both, as for the raw data), one value on the raw
// samples' 12-bit scale a pixel and plane: red, green and blue planes one after the other, or one
// grey plane. Pixel (tx, ty) reads the chart in the middle of the part of the sensor it stands for.
struct ThumbnailReading {
    ChartSize size;
    size_t planes = 0;
    std::vector<uint16_t> values;

    uint16_t& At(size_t plane, uint32_t tx, uint32_t ty)
    {
        return values[(plane * size.height + ty) * size.width + tx];
    }
};

ThumbnailReading ReadThumbnail(ChartSize size, ChartSize thumbnail, const std::array<LinearRgb, 12>& patches,
                               const LinearRgb& light, bool grey)
{
    ThumbnailReading reading{thumbnail, grey ? 1u : 3u, {}};
    reading.values.resize(reading.planes * thumbnail.width * thumbnail.height);
    auto sample = [](double v) { return static_cast<uint16_t>(std::clamp<long>(std::lround(v), 0, 4095)); };
    for (uint32_t ty = 0; ty < thumbnail.height; ++ty) {
        for (uint32_t tx = 0; tx < thumbnail.width; ++tx) {
            const uint32_t x = (2 * tx + 1) * size.width / (2 * thumbnail.width);
            const uint32_t y = (2 * ty + 1) * size.height / (2 * thumbnail.height);
            const LinearRgb colour = ChartColour(x, y, size, patches);
            LinearRgb recorded{};
            for (size_t c = 0; c < 3; ++c) recorded[c] = colour[c] * kFullScale * light[c];
            if (grey) {
                reading.At(0, tx, ty) = sample(0.3 * recorded[0] + 0.59 * recorded[1] + 0.11 * recorded[2]);
            } else {
                for (size_t c = 0; c < 3; ++c) reading.At(c, tx, ty) = sample(recorded[c]);
            }
        }
    }
    return reading;
}

// The stored bytes of a reading. Family 0 keeps the codes of the file's curve, as its raw data,
// plane after plane; the raw classes keep interleaved RGB triples of the samples' top 8 bits,
// which their develop reads back shifted left by 4, on the samples' scale.
std::vector<uint8_t> EncodeThumbnail(const ThumbnailReading& reading, RawClass rawClass)
{
    std::vector<uint8_t> bytes(reading.values.size());
    if (rawClass == RawClass::Family0) {
        std::transform(reading.values.begin(), reading.values.end(), bytes.begin(), Family0Code);
        return bytes;
    }
    const size_t pixels = reading.values.size() / reading.planes;
    for (size_t i = 0; i < pixels; ++i) {
        for (size_t c = 0; c < 3; ++c)
            bytes[3 * i + c] = static_cast<uint8_t>(reading.values[(c % reading.planes) * pixels + i] >> 4);
    }
    return bytes;
}

// The 22-byte process block of a family-0 file: output type 4 and the custom balance of the grey's
// three linear raw values (the reader's gains are the largest over each), the whole net frame, no
// rotation.
std::vector<uint8_t> Family0ProcessBlock(const std::array<uint16_t, 3>& neutral, ChartSize size)
{
    constexpr uint16_t kMargin = 6;
    std::vector<uint8_t> block(22, 0);
    block[1] = 4 << 4 | 5;
    for (size_t c = 0; c < 3; ++c) Platform::StoreLittle16(&block[2 + 2 * c], neutral[c]);
    const uint16_t window[4] = {kMargin, kMargin, static_cast<uint16_t>(size.width - 2 * kMargin),
                                static_cast<uint16_t>(size.height - 2 * kMargin)};
    for (size_t i = 0; i < 4; ++i) Platform::StoreLittle16(&block[10 + 2 * i], window[i]);
    uint32_t sum = 0;
    for (size_t i = 1; i < block.size(); ++i) sum += block[i];
    block[0] = static_cast<uint8_t>(sum);
    return block;
}

// What a sensor behind a lens records of a linear `value` that its flat field multiplies by
// gain / 128 again: value x 128 / gain, rounded, within the 12-bit range.
uint16_t BehindTheLens(uint32_t value, uint8_t gain)
{
    const uint32_t divisor = std::max<uint32_t>(gain, 1);
    return static_cast<uint16_t>(std::min<uint32_t>((value * 128 + divisor / 2) / divisor, 4095));
}

// A family-0 chart as a body records it behind its lens: every raw sample darker by the gain its
// flat field multiplies that pixel by (in the mosaic's layout for a colour sensor), and every
// thumbnail value darker by the gain the develop corrects it with, that of the sensor site it
// stands for: pixel (tx, ty) of row r x ty + 4 (r the sensor's width over the thumbnail's),
// colour 2 at column r x tx + 3, green at r x tx + 4 and colour 3 below it; a grey one at column
// r x tx + 3.
void RecordBehindTheLens(RawFileOptions& o, ThumbnailReading& thumbnail, const CalFileBuilder& flat)
{
    const bool mosaic = thumbnail.planes == 3;
    if (o.samples.size() == static_cast<size_t>(o.width) * o.height) {
        for (uint32_t y = 0; y < o.height; ++y) {
            uint16_t* row = o.samples.data() + static_cast<size_t>(y) * o.width;
            for (uint32_t x = 0; x < o.width; ++x) row[x] = BehindTheLens(row[x], flat.GainAt(x, y, mosaic));
        }
    }
    if (thumbnail.size.width == 0) return;
    const uint32_t reduction = o.width / thumbnail.size.width;
    for (uint32_t ty = 0; ty < thumbnail.size.height; ++ty) {
        for (uint32_t tx = 0; tx < thumbnail.size.width; ++tx) {
            const uint32_t x = reduction * tx + 3, y = reduction * ty + 4;
            // Colour 2 (or grey), green, colour 3.
            const std::array<std::array<uint32_t, 2>, 3> sites = {{{x, y}, {x + 1, y}, {x + 1, y + 1}}};
            for (size_t plane = 0; plane < thumbnail.planes; ++plane) {
                uint16_t& value = thumbnail.At(plane, tx, ty);
                value = BehindTheLens(value, flat.GainAt(sites[plane][0], sites[plane][1], mosaic));
            }
        }
    }
}

ChartSize Even(ChartSize size)
{
    return {std::max(size.width & ~1u, kMinimumSide), std::max(size.height & ~1u, kMinimumSide)};
}

}  // namespace

int StudioChart::Family(const std::string& model)
{
    const ModelEntry* entry = EntryOf(model);
    return entry ? entry->family : 4;
}

bool StudioChart::Monochrome(const std::string& model)
{
    return model.rfind("TLXB2M", 0) == 0 || model.rfind("TLXC2M", 0) == 0;
}

RawClass StudioChart::ClassOf(const std::string& model)
{
    switch (Family(model)) {
    case 0:
        return RawClass::Family0;
    case 2:
        return RawClass::V23;
    case 3:
        return RawClass::V30;
    default:
        return RawClass::V21;
    }
}

ChartSize StudioChart::RealSize(const std::string& model)
{
    const ModelEntry* entry = EntryOf(model);
    return entry ? ChartSize{entry->width, entry->height} : ChartSize{3072, 2048};
}

ChartSize StudioChart::Family0Size(uint8_t sensorCode)
{
    switch (sensorCode & 0x0F) {
    case 1:
        return {1536, 1024};
    case 2:
        return {3072, 2048};
    default:
        return {1280, 1024};
    }
}

ChartSize StudioChart::Family0ThumbnailSize(uint8_t sensorCode)
{
    return (sensorCode & 0x0F) == 0 ? ChartSize{160, 128} : ChartSize{192, 128};
}

ModelColour StudioChart::ColourOf(const std::string& model)
{
    const uint32_t hash = ModelHash(model);
    const std::array<LinearRgb, 4> whites = SensorWhites(model);
    ModelColour colour;
    for (size_t k = 0; k < 4; ++k) colour.sets[k] = UnityRowMatrix(hash, k);
    colour.output = UnityRowMatrix(hash >> 7, 0);
    const bool family2 = Family(model) == 2;
    // Family 2: the reader turns a preset's neutral into raw values through the matrices of set 0
    // and takes its gains over that neutral, so set 0 is the identity; the other sets keep rows
    // that sum to one, which hold a balanced grey grey.
    if (family2) colour.sets[0] = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};
    // Triples of a grey at the chart's grey level (family 2 tone-encoded, the others raw values);
    // 4 and 5 repeat the chart's light.
    const bool model13 = model.rfind("TLXA1C", 0) == 0;
    for (size_t k = 0; k < 6; ++k) {
        const size_t light = k < 4 ? k : kChartLight;
        const LinearRgb& white = whites[light];
        if (family2) {
            const Matrix3 block = SquareOf(colour.sets[light]);
            colour.triples[k] = ToneEncodedGrey(white, model13 ? &block : nullptr);
        } else {
            for (size_t c = 0; c < 3; ++c) colour.triples[k][c] = RawGrey(white, c);
        }
    }
    return colour;
}

RawFileBuilder StudioChart::Builder(const std::string& model, uint32_t number, ChartSize requested)
{
    const ChartSize size = Even(requested);
    const ChartSize thumbnail = ClassOf(model) == RawClass::Family0
                                    ? ChartSize{std::max(size.width / 8, 8u), std::max(size.height / 8, 8u)}
                                    : ChartSize{std::max(size.width / 16, 8u), std::max(size.height / 16, 8u)};
    return MakeBuilder(model, number, size, thumbnail, false, nullptr);
}

RawFileBuilder StudioChart::MakeBuilder(const std::string& model, uint32_t number, ChartSize size, ChartSize thumbnail,
                                        bool colourThumbnail, const CalFileBuilder* lens)
{
    const RawClass rawClass = ClassOf(model);
    RawFileBuilder builder = rawClass == RawClass::Family0 ? RawFileBuilder::Family0Raw()
                             : rawClass == RawClass::V23   ? RawFileBuilder::RawV23(0x02020000)
                             : rawClass == RawClass::V30   ? RawFileBuilder::RawV30(true)
                                                           : RawFileBuilder::RawV21();
    RawFileOptions& o = builder.Options();
    // The raw classes store their mosaic as lossless JPEG, as the cameras do.
    o.lossless = rawClass != RawClass::Family0;
    o.model = model;
    o.imageNumber = number;
    o.width = size.width;
    o.height = size.height;
    o.thumbnailWidth = thumbnail.width;
    o.thumbnailHeight = thumbnail.height;
    const ModelColour colour = ColourOf(model);
    if (rawClass != RawClass::Family0) o.colour = colour;
    // Monochrome bodies have no built-in noise table: their files carry one. They and the TLXB1X
    // have no built-in tone curve either.
    if (Monochrome(model)) {
        NoiseProfileBuilder profile;
        profile.Add({0x8C, {6, 30, 6, 30, 6, 30}, 4095});
        o.develop.noiseProfile = profile.ProfileBytes(o.order);
    }
    if (CarriesItsToneTable(model)) o.develop.defaultTone = OwnToneTable(model);

    // The grey patch in the raw values the file stores exactly: family 0 keeps 8-bit codes of
    // its curve, V23 8-bit codes of 16 levels each. A family-0 file without a colour thumbnail is
    // a monochrome sensor's, which has no colour filters and records a grey as grey, as the
    // monochrome models do: its develop balances nothing.
    const bool monochrome = rawClass == RawClass::Family0 && !colourThumbnail;
    const LinearRgb light = monochrome ? LinearRgb{1, 1, 1} : SensorWhites(model)[kChartLight];
    std::array<uint16_t, 3> grey{};
    for (size_t c = 0; c < 3; ++c) {
        const auto target = static_cast<uint16_t>(std::clamp(RawGrey(light, c), 0, 4095));
        grey[c] = rawClass == RawClass::Family0 ? Family0CurveValue(Family0Code(target))
                  : rawClass == RawClass::V23   ? static_cast<uint16_t>(target & ~15u)
                                                : target;
    }
    if (rawClass == RawClass::Family0) o.processBlock = Family0ProcessBlock(grey, size);
    // A family-2 file opens at set 0 unless its settings record names another preset: the
    // camera records the preset of the chart's light.
    if (rawClass == RawClass::V23) {
        SavedSettingsBuilder settings;
        settings.preset = static_cast<uint8_t>(kChartLight);
        settings.window = {4, 4, static_cast<uint16_t>(size.width - 8), static_cast<uint16_t>(size.height - 8)};
        settings.activeWidth = static_cast<uint16_t>(size.width - 8);
        settings.activeHeight = static_cast<uint16_t>(size.height - 8);
        o.develop.savedSettings = settings.Build();
    }

    const std::array<LinearRgb, 12> patches = Patches(number);
    const ChartRect patch = GreyPatch(size);
    Pcg32 noise(number, ModelHash(model));
    o.samples.resize(static_cast<size_t>(size.width) * size.height);
    // Every block of 2 x 2 pixels has one colour: each pair of rows computes its blocks once.
    std::vector<LinearRgb> blocks(size.width / 2);
    for (uint32_t y = 0; y < size.height; ++y) {
        if ((y & 1) == 0) {
            for (uint32_t bx = 0; bx < blocks.size(); ++bx) {
                const LinearRgb balanced = ChartColour(2 * bx, y, size, patches);
                for (size_t c = 0; c < 3; ++c) blocks[bx][c] = balanced[c] * kFullScale * light[c];
            }
        }
        const bool inPatchRows = y >= patch.top && y < patch.top + patch.height;
        uint16_t* row = o.samples.data() + static_cast<size_t>(y) * size.width;
        for (uint32_t x = 0; x < size.width; ++x) {
            const size_t channel = ChartSiteChannel(x, y);
            int32_t value = 0;
            if (inPatchRows && x >= patch.left && x < patch.left + patch.width) {
                value = grey[channel];
            } else {
                value = static_cast<int32_t>(std::lround(blocks[x / 2][channel])) + noise.Between(-kNoise, kNoise);
            }
            row[x] = static_cast<uint16_t>(std::clamp(value, 0, 4095));
        }
    }
    o.colourThumbnail = colourThumbnail;
    ThumbnailReading reading = ReadThumbnail(size, thumbnail, patches, light, monochrome);
    if (lens) RecordBehindTheLens(o, reading, *lens);
    o.thumbnail = EncodeThumbnail(reading, rawClass);
    return builder;
}

std::vector<uint8_t> StudioChart::Build(const std::string& model, uint32_t number, ChartSize size)
{
    return Builder(model, number, size).Build();
}

RawFileBuilder StudioChart::Family0Builder(const std::string& model, uint32_t number, uint8_t sensorCode)
{
    const bool colour = (sensorCode & 0x80) != 0;
    std::optional<CalFileBuilder> lens;
    if ((sensorCode & 0x0F) == kCalibratedSensor) lens = Family0Calibration(model, colour);
    return MakeBuilder(model, number, Family0Size(sensorCode), Family0ThumbnailSize(sensorCode), colour,
                       lens ? &*lens : nullptr);
}

std::vector<uint8_t> StudioChart::BuildFamily0(const std::string& model, uint32_t number, uint8_t sensorCode)
{
    return Family0Builder(model, number, sensorCode).Build();
}

CalFileBuilder StudioChart::Family0Calibration(const std::string& model, bool colour)
{
    const ChartSize sensor = Family0Size(kCalibratedSensor);
    uint64_t seed = 0;
    for (const char c : model) seed = seed * 131 + static_cast<uint8_t>(c);
    CalFileBuilder file(colour ? CalFileBuilder::MosaicFileBytes(sensor.height) : CalFileBuilder::kUsualBytes);
    file.LensAndPixelGains(sensor.width, sensor.height, colour, seed);
    return file;
}

ChartRect StudioChart::GreyPatch(ChartSize requested)
{
    const ChartSize size = Even(requested);
    const uint32_t third = size.height / 3;
    const uint32_t left = size.width * 3 / 4 & ~1u;
    // The patch's own blocks, less a margin of a few blocks where the mosaic meets its neighbours.
    const uint32_t marginX = std::max<uint32_t>((size.width - left) / 8 & ~1u, 2);
    const uint32_t marginY = std::max<uint32_t>(third / 8 & ~1u, 2);
    const uint32_t top = (third + 1) & ~1u;
    return {left + marginX, top + marginY, (size.width - left - 2 * marginX) & ~1u,
            (2 * third - top - 2 * marginY) & ~1u};
}

}  // namespace rawgen
