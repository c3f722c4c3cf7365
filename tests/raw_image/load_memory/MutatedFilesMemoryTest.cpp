// Damaged and crafted files of every image class: each count and value field of every directory
// entry of a good file is set in turn to a value a broken or hostile file carries (zero, one, 64 K,
// sizes just below 1 GiB, the 32-bit limits, one past the file's end, the field's own value grown).
// Each file is opened and, when it opens, loaded, rendered, its thumbnail drawn and a click
// balance measured. The memory the library holds at the peak, beyond the caller's buffers, stays
// within a fixed slack and twice the raster the good file holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <tethrix_sdk.h>
#include "raw_image/image/SdkImageBase.h"
#include "sdk_base/source/SdkDriverSettings.h"
#include "sdk_base/source/SdkImageEntry.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/rawgen/CameraJpegBuilder.h"
#include "sim/rawgen/RawFileBuilder.h"
#include "tests/raw_image/sdk/AllocationMeter.h"
#include "tests/support/raw_image/FakeSdkSource.h"
#include "tests/support/raw_image/RawFileVariants.h"
#include "tests/support/raw_image/TestHandleLookup.h"

using namespace TethrixSdk;

namespace {

using Bytes = std::vector<uint8_t>;
using rawgen::CameraJpegBuilder;
using rawgen::RawFileBuilder;

constexpr uint64_t kMemorySlack = uint64_t{64} << 20;
// The caller's buffers of one file stay below this; a file whose output would need more is
// opened and loaded, not rendered.
constexpr uint64_t kLargestCallerBuffer = uint64_t{64} << 20;
constexpr uint32_t kRenderRows = 64;

// A good file of one class: its bytes, where its directories lie and the raster it holds.
struct ClassFile {
    std::string name;
    Bytes bytes;
    int32_t kind = 0;            // of the folder entry: 0 TIFF, 1 JPEG
    uint32_t tiffStart = 0;      // the TIFF structure's first byte
    std::vector<uint32_t> ifds;  // directory offsets from the TIFF's start
    uint64_t raster = 0;         // bytes of the raster the file holds (a JPEG: its decoded pixels)
};

ClassFile FromRaw(const std::string& name, RawFileBuilder builder, uint64_t raster)
{
    ClassFile file{name, builder.Build(), 0, 0, {}, raster};
    for (int i = 0; i < builder.Tiff().IfdCount(); ++i) file.ifds.push_back(builder.Tiff().IfdOffset(i));
    return file;
}

ClassFile FromJpeg(const std::string& name, bool grey)
{
    CameraJpegBuilder builder;
    builder.Options().grey = grey;
    ClassFile file{name, builder.Build(), 1, 0, {}, 0};
    file.tiffStart = builder.JpegOffset();
    for (int i = 0; i < builder.Tiff().IfdCount(); ++i) file.ifds.push_back(builder.Tiff().IfdOffset(i));
    file.raster = uint64_t{builder.Options().width} * builder.Options().height * (grey ? 1 : 3);
    return file;
}

RawFileBuilder V21WithCalibration(bool lossless)
{
    RawFileBuilder builder = rawvariants::V21WithGains(lossless);
    builder.Options().develop.darkRows.assign(48, 20);
    builder.Options().develop.darkColumns.assign(64, 20);
    return builder;
}

constexpr uint64_t kMosaic = 64 * 48;

// The good files, one of each class the factory opens, with the name of their test case and
// the number of tests their mutations are shared among (a test each for the slowest classes,
// so that tests run side by side share them out).
struct ClassSpec {
    const char* id;
    ClassFile (*make)();
    size_t parts = 1;
};

const ClassSpec kClasses[] = {
    {"Family0Grey", [] { return FromRaw("family 0, grey", rawvariants::Family0(false), kMosaic); }, 4},
    {"Family0Colour", [] { return FromRaw("family 0, colour", rawvariants::Family0(true), kMosaic); }, 4},
    {"V21Plain", [] { return FromRaw("V21, plain", V21WithCalibration(false), 2 * kMosaic); }},
    {"V21Lossless", [] { return FromRaw("V21, lossless", V21WithCalibration(true), 2 * kMosaic); }},
    {"V23Version1", [] { return FromRaw("V23, version 1", RawFileBuilder::RawV23(0x01000000), 2 * kMosaic); }, 2},
    {"V23Version2", [] { return FromRaw("V23, version 2", RawFileBuilder::RawV23(0x02020000), 2 * kMosaic); }, 2},
    {"V30Plain", [] { return FromRaw("V30, plain", rawvariants::V30WithDefects(false), 2 * kMosaic); }, 2},
    {"V30Lossless", [] { return FromRaw("V30, lossless", rawvariants::V30WithDefects(true), 2 * kMosaic); }, 2},
    {"Mode3", [] { return FromRaw("Mode3", RawFileBuilder::Mode3Tiff(), 640 * 8 * 3); }},
    {"CameraJpegColour", [] { return FromJpeg("camera JPEG, colour", false); }},
    {"CameraJpegGrey", [] { return FromJpeg("camera JPEG, grey", true); }},
};

// ---- mutations ----------------------------------------------------------------------------------

struct Mutation {
    std::string name;
    Bytes bytes;
};

bool BigEndian(const ClassFile& file) { return file.bytes[file.tiffStart] == 'M'; }

uint32_t Read(const ClassFile& file, size_t at, size_t width)
{
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i) {
        const uint32_t byte = file.bytes[at + (BigEndian(file) ? i : width - 1 - i)];
        value = (value << 8) | byte;
    }
    return value;
}

void Write(const ClassFile& file, Bytes& bytes, size_t at, size_t width, uint32_t value)
{
    for (size_t i = 0; i < width; ++i) {
        const size_t shift = 8 * (BigEndian(file) ? width - 1 - i : i);
        bytes[at + i] = static_cast<uint8_t>(value >> shift);
    }
}

std::string Hex(uint32_t value)
{
    std::ostringstream text;
    text << "0x" << std::hex << std::uppercase << value;
    return text.str();
}

// The values a field is set to: its own grown by one and sixteen-fold, and the sizes of
// damaged and hostile files.
std::vector<uint32_t> ValuesFor(const ClassFile& file, uint32_t own)
{
    const auto past = static_cast<uint32_t>(file.bytes.size() - file.tiffStart + 1);
    return {0, 1, own + 1, own * 16, 0xFFFF, 0x10000, past, 0x3FFC0000, 0x3FFFFFFF, 0x7FFFFFFF, 0xFFFFFFFF};
}

struct Entry {
    size_t ifd;  // the directory's index
    size_t at;   // the entry's first byte in the file
    uint32_t tag;
    uint32_t type;
    uint32_t count;
};

std::vector<Entry> Entries(const ClassFile& file)
{
    std::vector<Entry> entries;
    for (size_t d = 0; d < file.ifds.size(); ++d) {
        const size_t ifd = file.tiffStart + file.ifds[d];
        const uint32_t count = Read(file, ifd, 2);
        for (uint32_t e = 0; e < count; ++e) {
            const size_t at = ifd + 2 + 12 * size_t{e};
            entries.push_back({d, at, Read(file, at, 2), Read(file, at + 2, 2), Read(file, at + 4, 4)});
        }
    }
    return entries;
}

// Where the frame header (SOF0 to SOF2) of a JPEG file starts; 0 for a TIFF file.
size_t StartOfFrame(const Bytes& bytes)
{
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return 0;
    for (size_t at = 2; at + 4 <= bytes.size() && bytes[at] == 0xFF;) {
        const uint8_t marker = bytes[at + 1];
        if (marker >= 0xC0 && marker <= 0xC2) return at;
        at += 2 + ((size_t{bytes[at + 2]} << 8) | bytes[at + 3]);
    }
    return 0;
}

// A one-value SHORT stands in the first two bytes of its value field.
size_t ValueWidth(const Entry& e) { return (e.type == 3 || e.type == 8) && e.count == 1 ? 2 : 4; }

std::string Where(const Entry& e) { return "IFD " + std::to_string(e.ifd) + ", tag " + std::to_string(e.tag); }

std::vector<Mutation> Mutations(const ClassFile& file)
{
    std::vector<Mutation> mutations;
    const std::vector<Entry> entries = Entries(file);
    for (const Entry& e : entries) {
        for (uint32_t value : ValuesFor(file, e.count)) {
            mutations.push_back({Where(e) + " count " + Hex(value), file.bytes});
            Write(file, mutations.back().bytes, e.at + 4, 4, value);
        }
        const size_t width = ValueWidth(e);
        for (uint32_t value : ValuesFor(file, Read(file, e.at + 8, width))) {
            if (width == 2) value = std::min<uint32_t>(value, 0xFFFF);
            mutations.push_back({Where(e) + " value " + Hex(value), file.bytes});
            Write(file, mutations.back().bytes, e.at + 8, width, value);
        }
    }
    // Both sides of a directory's frame at once: a large raster that each side alone would not
    // claim, just below 1 GiB a byte a pixel, and the largest each field holds. A JPEG stream
    // claims the frame as well, so that it passes for the frame and ends early.
    const std::pair<uint32_t, uint32_t> frames[] = {
        {16384, 65523}, {32767, 32767}, {65535, 65535}, {4096, 4096}, {10000, 10000}};
    const size_t frameHeader = StartOfFrame(file.bytes);
    for (const Entry& width : entries) {
        for (const Entry& height : entries) {
            if (width.ifd != height.ifd || width.tag != 256 || height.tag != 257) continue;
            for (const auto& [w, h] : frames) {
                mutations.push_back(
                    {Where(width) + "/257 frame " + std::to_string(w) + " x " + std::to_string(h), file.bytes});
                Bytes& bytes = mutations.back().bytes;
                Write(file, bytes, width.at + 8, ValueWidth(width), w);
                Write(file, bytes, height.at + 8, ValueWidth(height), h);
                if (frameHeader == 0) continue;
                bytes[frameHeader + 5] = static_cast<uint8_t>(h >> 8), bytes[frameHeader + 6] = static_cast<uint8_t>(h);
                bytes[frameHeader + 7] = static_cast<uint8_t>(w >> 8), bytes[frameHeader + 8] = static_cast<uint8_t>(w);
            }
        }
    }
    return mutations;
}

// ---- the library's use of one file -----------------------------------------------------------------

void* SameBuffer(void* buffer, uint32_t, void*) { return buffer; }

// A damaged file may fail at any step of its use: the probe measures the memory it takes, whatever the
// step answers.
constexpr std::string_view kOnlyMemoryCounts = "a damaged file may fail here: only its memory counts";

class MemoryProbe {
public:
    // Opens the bytes and uses the image as a client would; the bytes held at the peak beyond what
    // was held before and beyond the caller's buffers.
    uint64_t PeakOf(const Bytes& bytes, int32_t kind)
    {
        const uint64_t before = allocation_meter::HeldNow();
        allocation_meter::RestartPeak();
        std::unique_ptr<SdkImageBase> image;
        SdkImageDescriptor descriptor{};
        FakeSdkSource source(FakeSdkSource::Role::Folder);
        const int32_t entry = source.AddEntry(kind == 1 ? "IMG_0001.JPG" : "IMG_0001.TIF", bytes, kind);
        SdkImageEntry record{};
        record.kind = kind;
        record.size = static_cast<uint32_t>(bytes.size());
        const SdkStatus opened = SdkImageBase::CreateForFile(source, entry, kind, &descriptor, &settings_,
                                                             source.Descriptor(), image, record);
        uint64_t peak = allocation_meter::Peak() - before;
        if (opened == sdk_status::kOk && image) peak = std::max(peak, Use(*image, before));
        image.reset();
        return peak;
    }

private:
    uint64_t Use(SdkImageBase& image, uint64_t before)
    {
        int32_t done = 0;
        sdk_status::Ignore(image.LoadCache(nullptr, 0, &done), kOnlyMemoryCounts);
        sdk_status::Ignore(image.CleanupCache(), kOnlyMemoryCounts);
        const uint64_t loading = allocation_meter::Peak() - before;

        SdkOutputGeometry g{};
        sdk_status::Ignore(image.UpdateDescriptorGeometry(&g), kOnlyMemoryCounts);
        const uint64_t rowBytes = uint64_t{g.outputWidth} * g.bytesPerSample * g.channels + 16;
        const uint64_t rows = std::min<uint64_t>(std::max<uint32_t>(g.outputHeight, 1), kRenderRows);
        const uint64_t thumbnailBytes = g.thumbnailBytes;
        if (rowBytes * rows > kLargestCallerBuffer || thumbnailBytes > kLargestCallerBuffer) return loading;
        const uint64_t withoutBuffers = allocation_meter::HeldNow();
        Bytes out(static_cast<size_t>(rowBytes * rows));
        Bytes thumbnail(static_cast<size_t>(thumbnailBytes));
        const uint64_t callerBytes = allocation_meter::HeldNow() - withoutBuffers;
        allocation_meter::RestartPeak();

        SdkImageBuffer buffer{out.data(), static_cast<uint32_t>(out.size()), 0, out.data(), &SameBuffer};
        sdk_status::Ignore(image.GetImage(&buffer, nullptr), kOnlyMemoryCounts);
        sdk_status::Ignore(image.GetThumbnail(thumbnail.data()), kOnlyMemoryCounts);
        const SdkRect16 window = image.OutputWindowValue();
        const SdkRect16 rect{window.x, window.y, 8, 8};
        uint16_t values[3] = {};
        sdk_status::Ignore(image.CalculateWhiteBalance(&rect, values), kOnlyMemoryCounts);
        int32_t onThumbnail = 1;
        sdk_status::Ignore(image.SetHidden(9, &onThumbnail), kOnlyMemoryCounts);
        sdk_status::Ignore(image.CalculateWhiteBalance(&rect, values), kOnlyMemoryCounts);
        return std::max(loading, allocation_meter::Peak() - before - callerBytes);
    }

    static SdkDriverSettings BuiltInSettings()
    {
        SdkDriverSettings settings{};
        settings.SetBuiltInConstants();
        return settings;
    }

    SdkDriverSettings settings_ = BuiltInSettings();
};

// One test's share of a class: every `parts`-th mutation from the `part`-th on.
struct Share {
    size_t fileClass;
    size_t part;
};

std::vector<Share> Shares()
{
    std::vector<Share> shares;
    for (size_t fileClass = 0; fileClass < std::size(kClasses); ++fileClass)
        for (size_t part = 0; part < kClasses[fileClass].parts; ++part) shares.push_back({fileClass, part});
    return shares;
}

class MutatedFiles : public ::testing::TestWithParam<Share> {
protected:
    TestHandleLookup handles_;
};

struct Worst {
    uint64_t peak;
    std::string name;
};

std::string Megabytes(uint64_t bytes)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << static_cast<double>(bytes) / (1 << 20) << " MB";
    return text.str();
}

TEST_P(MutatedFiles, HoldNoMoreThanASlackAndTwiceTheirRaster)
{
    const ClassSpec& fileClass = kClasses[GetParam().fileClass];
    const ClassFile file = fileClass.make();
    SCOPED_TRACE(file.name);
    const uint64_t bound = kMemorySlack + 2 * file.raster;
    MemoryProbe probe;
    const uint64_t good = probe.PeakOf(file.bytes, file.kind);
    EXPECT_GE(good, file.raster) << "the good file's raster is loaded, and the meter sees it";
    EXPECT_LT(good, bound);
    std::vector<Worst> worst;
    const std::vector<Mutation> mutations = Mutations(file);
    for (size_t i = GetParam().part; i < mutations.size(); i += fileClass.parts) {
        const Mutation& m = mutations[i];
        const uint64_t peak = probe.PeakOf(m.bytes, file.kind);
        EXPECT_LT(peak, bound) << m.name << ": " << Megabytes(peak);
        worst.push_back({peak, m.name});
        std::sort(worst.begin(), worst.end(), [](const Worst& a, const Worst& b) { return a.peak > b.peak; });
        if (worst.size() > 5) worst.pop_back();
    }
    std::cout << "The largest peaks of " << file.name << " (the good file: " << Megabytes(good) << "):\n";
    for (const Worst& w : worst) std::cout << "  " << Megabytes(w.peak) << "  " << w.name << "\n";
}

std::string ClassName(const ::testing::TestParamInfo<Share>& info)
{
    const ClassSpec& fileClass = kClasses[info.param.fileClass];
    if (fileClass.parts == 1) return fileClass.id;
    return std::string(fileClass.id) + "Part" + std::to_string(info.param.part + 1) + "Of" +
           std::to_string(fileClass.parts);
}

INSTANTIATE_TEST_SUITE_P(Classes, MutatedFiles, ::testing::ValuesIn(Shares()), ClassName);

}  // namespace
