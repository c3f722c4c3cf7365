// The studio's SCSI cameras as a client of the exported functions meets them,
// with TETHRIX_SIMULATE naming a scene file (each suite a process of its own,
// since the SDK puts the studio in place once per process):
// - the camera clock runs: pictures taken 4 s apart carry times 4 s apart;
// - a picture of every sensor and colour copies to the computer and develops,
//   to a window of its grey patch and to a JPEG file of that window, neutral
//   for every sensor; the largest sensor's through the flat field of the body's
//   calibration file, which the studio put beside the pictures, to the
//   reference model's pixels, and flat: its charts carry the fall-off the file
//   takes out, so a grey toward a corner develops as toward the middle; the
//   thumbnail of every picture shows the same grey, neutral and unclipped.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/testing/WaitDrivenClock.h"
#include "raw_image/formats/SdkJpegErrorManager.h"
#include "sim/rawgen/CalFileBuilder.h"
#include "sim/rawgen/StudioChart.h"
#include "sim/scsi/ScsiCalibrationFile.h"
#include "tests/support/camera_sdk/ChartThumbnail.h"
#include "tests/support/camera_sdk/StripSink.h"
#include "tests/support/common/ScratchFolder.h"
#include "tests/support/raw_image/Family0Develop.h"
#include "tests/support/raw_image/RefModels.h"

namespace {

constexpr SdkVersionRecord kDriverVersion = {2, 1, 2, 0, 28};

// The driver open on the scene `text`, closed again at the end.
class StudioSession {
public:
    StudioSession(const ScratchFolder& folder, const std::string& text) {
        setenv("TETHRIX_SIMULATE", folder.Write("studio.scene", text).c_str(), 1);
        opened_ = DCOpenDriver(&kDriverVersion, DC_OPEN_WITHOUT_FIRE_MANAGER);
    }
    ~StudioSession() {
        while (DCCloseDriver() == 0) {
        }
        unsetenv("TETHRIX_SIMULATE");
    }
    StudioSession(const StudioSession&) = delete;
    StudioSession& operator=(const StudioSession&) = delete;
    int32_t Opened() const { return opened_; }

    // Every SCSI camera of the studio, as the search finds them.
    static std::vector<SdkSourceDescriptor> Cameras() {
        std::vector<SdkSourceDescriptor> cameras;
        SdkSourceDescriptor camera;
        std::memset(&camera, 0, sizeof camera);
        camera.type = DC_DESCRIPTOR_CAMERA;
        camera.kind = DC_CAMERA_KIND_SCSI;
        for (int32_t status = DCFindFirstCamera(&camera); status == 0; status = DCFindNextCamera(&camera))
            cameras.push_back(camera);
        return cameras;
    }

private:
    int32_t opened_ = 0;
};

}  // namespace

namespace {

// Seconds since 1970 of a file's modification time, which a copy takes from the
// camera's entry.
int64_t ModifiedSeconds(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_mtime) : -1;
}

// The camera clock read through the SDK, as seconds since 1970 of its calendar.
int64_t ClockSeconds(SdkSourceDescriptor& camera) {
    SdkScsiConfig config{};
    if (DCGetConfig(&camera, &config) != 0) return -1;
    struct tm broken {};
    broken.tm_year = config.year;
    broken.tm_mon = config.month;
    broken.tm_mday = config.day;
    broken.tm_hour = config.hour;
    broken.tm_min = config.minute;
    broken.tm_sec = config.second;
    return static_cast<int64_t>(timegm(&broken));
}

}  // namespace

TEST(ScsiStudioClock, PicturesTakenFourSecondsApartCarryTimesFourSecondsApart) {
    Platform::WaitDrivenClock clock;
    const Platform::ScopedClock installed(clock);
    const ScratchFolder work;
    const StudioSession session(work, "scsi capture=card charts=0 sounds=0\n");
    ASSERT_EQ(session.Opened(), DC_STATUS_OPENED_WITH_DEFAULTS);
    std::vector<SdkSourceDescriptor> cameras = StudioSession::Cameras();
    ASSERT_EQ(cameras.size(), 1u);
    SdkSourceDescriptor& camera = cameras[0];
    ASSERT_EQ(DCOpenSource(&camera), 0);

    // Each call takes the same time on the clock, so calls started 4 s apart meet
    // the camera 4 s apart.
    const uint64_t read = clock.NowMs();
    const int64_t before = ClockSeconds(camera);
    clock.RunUntil(read + 4000);
    EXPECT_EQ(ClockSeconds(camera) - before, 4) << "the camera clock runs";

    const uint64_t shot = clock.NowMs();
    ASSERT_EQ(DCCaptureImage(&camera), 0);
    clock.RunUntil(shot + 4000);
    ASSERT_EQ(DCCaptureImage(&camera), 0);

    SdkPollRecord poll{};
    ASSERT_EQ(DCPollImages(&camera, &poll), 0);
    ASSERT_EQ(poll.words[0], 2);
    for (int32_t number = 0; number < 2; ++number)
        ASSERT_EQ(DCCopyImageToFolder(&camera, number, work.Path().c_str(), nullptr, 0), 0);
    EXPECT_EQ(ModifiedSeconds(work / "IMG00002.TIF") - ModifiedSeconds(work / "IMG00001.TIF"), 4);
    EXPECT_EQ(DCCloseSource(&camera), 0);
}

namespace {

SdkSourceDescriptor FolderSource(const std::string& path) {
    SdkSourceDescriptor folder;
    std::memset(&folder, 0, sizeof folder);
    folder.type = DC_DESCRIPTOR_FOLDER;
    std::snprintf(folder.location.path, sizeof folder.location.path, "%s", path.c_str());
    return folder;
}

struct SensorCase {
    uint8_t sensor;
    bool colour;
    const char* model;
    uint8_t target;
};

const SensorCase kSensors[] = {
    {0, false, "TLXE3", 0}, {0, true, "TLXE3", 1},  {1, false, "TLXE3", 2},
    {1, true, "TLXE3", 3},  {2, false, "TLXE4", 4}, {2, true, "TLXE3", 5},
};

std::string PictureName(const SensorCase& c) {
    return "S" + std::to_string(c.sensor) + (c.colour ? "C" : "M") + ".TIF";
}

// A JPEG file's pixels, decoded; false for bytes that are no whole JPEG. `out` is the caller's:
// the library's errors jump back here, where only trivially destructible locals live.
struct DecodedJpeg {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 0;
    std::vector<uint8_t> pixels;
};
bool DecodeJpeg(const std::string& bytes, DecodedJpeg* out) {
    TethrixSdk::SdkJpegErrorManager manager;
    jpeg_decompress_struct info{};
    info.err = TethrixSdk::SdkJpegInstallErrorManager(&manager);
    if (setjmp(manager.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    out->width = info.output_width;
    out->height = info.output_height;
    out->channels = static_cast<uint32_t>(info.output_components);
    const size_t row = size_t(out->width) * out->channels;
    out->pixels.resize(row * out->height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW line = out->pixels.data() + row * info.output_scanline;
        jpeg_read_scanlines(&info, &line, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// The mean of each channel of the pixels (a grey picture's three the same).
std::array<double, 3> MeanOf(const std::vector<uint8_t>& pixels, size_t channels) {
    std::array<double, 3> sum{};
    const size_t count = pixels.size() / channels;
    for (size_t i = 0; i < count; ++i) {
        for (size_t c = 0; c < 3; ++c) sum[c] += pixels[channels * i + (channels == 3 ? c : 0)];
    }
    for (double& value : sum) value /= double(std::max<size_t>(count, 1));
    return sum;
}

constexpr uint32_t kWindow = 32;
// Codes of 8 bits: a pixel of the JPEG against the developed window, and their mean difference
// (the largest sensor's window carries the grain of its pixels' own gains, which the compression
// smooths), and a channel of the patch's mean against another.
constexpr int kJpegLargest = 8;
constexpr double kJpegMean = 1.5;
constexpr double kNeutralTolerance = 3.0;
// Codes of 8 bits any value of the grey window may lie from its channel's mean.
constexpr double kEvenTolerance = 8.0;
// The net frame starts behind a margin of 6 pixels.
constexpr uint16_t kMargin = 6;

// A 32 x 32 window in the middle of the chart's grey patch, in the net frame.
SdkRect16 GreyWindow(const SensorCase& c) {
    const rawgen::ChartRect patch = rawgen::StudioChart::GreyPatch(rawgen::StudioChart::Family0Size(c.sensor));
    return {static_cast<uint16_t>((patch.left + patch.width / 2) & ~7u),
            static_cast<uint16_t>((patch.top + patch.height / 2) & ~7u), kWindow, kWindow};
}

// The largest sensor's first chart, as its camera makes it, and its grey window as the reference
// model of the plain develop (written from the formats, not from the SDK's code) develops it at
// the file's own balance, through the flat field of a calibration file.
class LargestSensorChart {
public:
    explicit LargestSensorChart(const SensorCase& c) {
        rawgen::RawFileBuilder builder =
            rawgen::StudioChart::Family0Builder(c.model, 1, static_cast<uint8_t>(c.sensor | (c.colour ? 0x80 : 0)));
        raster_ = family0::Raster(builder.Build(), builder);
        family0::Render render;
        render.type = c.colour ? 4 : 2;
        const std::vector<uint8_t>& stored = builder.Options().processBlock;
        for (size_t k = 0; k < 3; ++k) render.whiteBalance[k] = Platform::LoadLittle16(&stored[2 + 2 * k]);
        params_ = family0::Params(builder, render);
        const SdkRect16 window = GreyWindow(c);
        params_.windowX = kMargin + window.x;
        params_.windowY = kMargin + window.y;
        params_.windowWidth = window.width;
        params_.windowHeight = window.height;
    }

    std::vector<uint8_t> ModelWindow(const std::vector<uint8_t>& cal) const {
        refmodels::DevelopParams params = params_;
        params.calFile = cal;
        const refmodels::DevelopResult model = refmodels::RefDevelopBase(raster_, params, 1u << 20, 0);
        EXPECT_EQ(model.status, 0u);
        return model.image;
    }

private:
    refmodels::DevelopRaster raster_;
    refmodels::DevelopParams params_;
};

// The pixels of a window of the net frame, developed.
std::vector<uint8_t> DevelopWindow(SdkImageDescriptor& image, const SdkRect16& window) {
    EXPECT_EQ(DCSetOutputWindow(&image, &window), 0);
    StripSink sink(image.geometry.outputBytes);
    SdkImageBuffer strips = sink.Record();
    EXPECT_EQ(DCGetImage(&image, &strips, nullptr), 0);
    return sink.Joined();
}

// Develops the window of the chart's grey patch, then the same window to a JPEG file: the two
// calls a client develops a picture with. The JPEG's pixels are the window's (within its
// compression); the window's pixels are returned.
std::vector<uint8_t> Develop(SdkImageDescriptor& image, const SensorCase& c, const std::string& jpeg) {
    const bool colour = image.colorFlag != 0;
    const size_t channels = colour ? 3 : 1;
    EXPECT_EQ(DCSetImageType(&image, colour ? 4 : 2), 0);
    const std::vector<uint8_t> pixels = DevelopWindow(image, GreyWindow(c));
    EXPECT_EQ(pixels.size(), kWindow * kWindow * channels);

    std::vector<uint8_t> rows(image.geometry.outputBytes);
    SdkImageBuffer buffer{rows.data(), static_cast<uint32_t>(rows.size()), 0, nullptr, nullptr};
    const uint32_t options[5] = {0, 0, 0, 1, 0};
    EXPECT_EQ(DCConvertToJPEG(&image, jpeg.c_str(), &buffer, nullptr, options), 0);
    DecodedJpeg decoded;
    EXPECT_TRUE(DecodeJpeg(ScratchFolder::Read(jpeg), &decoded)) << "a JPEG file";
    EXPECT_EQ(decoded.width, kWindow);
    EXPECT_EQ(decoded.height, kWindow);
    EXPECT_EQ(decoded.channels, channels);
    if (decoded.pixels.size() == pixels.size()) {
        int largest = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            largest = std::max(largest, std::abs(int(decoded.pixels[i]) - int(pixels[i])));
        EXPECT_LE(largest, kJpegLargest) << "the JPEG holds the developed window";
        double sum = 0;
        for (size_t i = 0; i < pixels.size(); ++i) sum += std::abs(int(decoded.pixels[i]) - int(pixels[i]));
        EXPECT_LE(sum / double(pixels.size()), kJpegMean) << "the JPEG holds the developed window";
    }
    return pixels;
}

// Codes of 8 bits a channel of one grey's mean may differ by between toward the sensor's middle
// and toward its corner: the raw samples and thumbnail codes that carry the fall-off are rounded
// to the file's curve (up to 1.0 for the grey patch, whose samples have no noise to spread the
// rounding). With the fall-off left in (no flat field) the corner is 3.5 to 8.5 codes darker, and
// with it taken out twice (a chart made without it) 3.5 to 9.5 codes brighter.
constexpr double kFlatTolerance = 1.5;

// Places of one grey of the largest sensor's chart, in raster pixels: the first toward the
// sensor's middle, the second toward a corner, where its lens lets through some 7 to 10 % less
// light.
struct SameGrey {
    const char* what;
    std::array<uint32_t, 2> middle;
    std::array<uint32_t, 2> corner;
};

std::vector<SameGrey> SameGreys() {
    const rawgen::ChartSize sensor = rawgen::StudioChart::Family0Size(rawgen::StudioChart::kCalibratedSensor);
    const rawgen::ChartRect patch = rawgen::StudioChart::GreyPatch(sensor);
    // The grey ramp fills the chart's top third, one grey a column.
    const uint32_t rampFoot = sensor.height / 3 - kWindow - 16;
    return {
        {"the grey patch: its edge toward the middle, its far corner",
         {patch.left + 8, patch.top + patch.height / 2 - kWindow / 2},
         {patch.left + patch.width - kWindow - 8, patch.top + 8}},
        {"a column of the grey ramp: its foot, and by the sensor's top left corner", {400, rampFoot}, {400, 14}},
    };
}

// A window of the net frame at raster pixel (x, y), on the grid of 8 the windows keep.
SdkRect16 WindowAt(const std::array<uint32_t, 2>& at) {
    return {static_cast<uint16_t>((at[0] - kMargin) & ~7u), static_cast<uint16_t>((at[1] - kMargin) & ~7u), kWindow,
            kWindow};
}

// The mean of each channel of a block of 4 x 4 developed thumbnail pixels around the one the camera
// read at raster pixel (x, y): thumbnail pixel (tx, ty) comes from about (16 tx + 3, 16 ty + 4).
std::array<double, 3> ThumbnailGrey(const std::vector<uint8_t>& thumbnail, const SdkImageDescriptor& image,
                                    size_t channels, const std::array<uint32_t, 2>& at) {
    constexpr uint32_t kReduction = 16, kBlock = 4;
    const uint32_t left = at[0] / kReduction, top = at[1] / kReduction;
    std::vector<uint8_t> block;
    for (uint32_t y = top; y < top + kBlock && y < image.geometry.thumbnailHeight; ++y) {
        const size_t from = (size_t(y) * image.geometry.thumbnailWidth + left) * channels;
        const size_t to = std::min(from + kBlock * channels, thumbnail.size());
        if (from < to)
            block.insert(block.end(), thumbnail.begin() + ptrdiff_t(from), thumbnail.begin() + ptrdiff_t(to));
    }
    EXPECT_EQ(block.size(), kBlock * kBlock * channels);
    return MeanOf(block, channels);
}

// The largest sensor's chart develops flat through its body's flat field, its raw data and its
// thumbnail: a grey toward a corner of the sensor as the same grey toward its middle.
void ExpectFlat(SdkImageDescriptor& image) {
    const size_t channels = image.colorFlag != 0 ? 3 : 1;
    std::vector<uint8_t> thumbnail(image.geometry.thumbnailBytes);
    EXPECT_EQ(DCGetThumbnail(&image, thumbnail.data()), 0);
    for (const SameGrey& grey : SameGreys()) {
        SCOPED_TRACE(grey.what);
        const std::array<double, 3> middle = MeanOf(DevelopWindow(image, WindowAt(grey.middle)), channels);
        const std::array<double, 3> corner = MeanOf(DevelopWindow(image, WindowAt(grey.corner)), channels);
        const std::array<double, 3> thumbnailMiddle = ThumbnailGrey(thumbnail, image, channels, grey.middle);
        const std::array<double, 3> thumbnailCorner = ThumbnailGrey(thumbnail, image, channels, grey.corner);
        for (size_t k = 0; k < channels; ++k) {
            EXPECT_NEAR(corner[k], middle[k], kFlatTolerance) << "channel " << k << " of the picture";
            EXPECT_NEAR(thumbnailCorner[k], thumbnailMiddle[k], kFlatTolerance)
                << "channel " << k << " of the thumbnail";
        }
    }
}

// Codes of 8 bits a channel of the developed thumbnail's grey patch may lie from the same channel
// of the picture's: the thumbnail is the sensor's reading in the file's 8-bit codes and develops
// through the picture's balance, tone and colour (about 1.6 apart on the largest sensor, whose
// codes carry the fall-off). A thumbnail stored balanced, as a finished picture, is balanced again
// and clips (red and blue 255 for a colour sensor); one stored toned reads 7 to 10 codes too bright.
constexpr double kThumbnailTolerance = 3.0;

// The grey patch of a developed thumbnail: each channel's mean over the thumbnail pixels whose
// part of the sensor lies in the chart's grey patch, and how many of their values are 255.
struct ThumbnailPatch {
    std::array<double, 3> mean{};
    size_t clipped = 0;
};

ThumbnailPatch DevelopThumbnailPatch(SdkImageDescriptor& image, const SensorCase& c) {
    const rawgen::ChartSize sensor = rawgen::StudioChart::Family0Size(c.sensor);
    const size_t channels = image.colorFlag != 0 ? 3 : 1;
    const std::vector<uint8_t> pixels = ThumbnailPixelsIn(image, sensor, rawgen::StudioChart::GreyPatch(sensor));
    EXPECT_GE(pixels.size(), 16 * channels) << "the grey patch covers thumbnail pixels";
    return {MeanOf(pixels, channels), size_t(std::count(pixels.begin(), pixels.end(), uint8_t{255}))};
}

}  // namespace

// Every chart's grey patch develops neutral and even (a monochrome sensor's without a mosaic),
// and so does its thumbnail, which the camera stores as its sensor read the chart, unbalanced: it
// shows the picture's grey, unclipped. The largest sensor's picture develops through the flat
// field of its body's own gains, pixel for pixel as the reference model develops it. Those gains
// show in the window, so a develop that skipped the flat field, or took the gains of other rows or
// columns, gives other pixels (with gains of 1.0 it gave the same). And the largest sensor's
// chart, which its camera records behind the lens, develops flat, picture and thumbnail.
TEST(ScsiStudioDevelop, APictureOfEverySensorAndColourCopiesAndDevelops) {
    const ScratchFolder work;
    const std::string pictures = work.MakeFolder("pictures");
    std::string scene;
    for (const SensorCase& c : kSensors) {
        scene += std::string("scsi model=") + c.model + " target=" + std::to_string(c.target) +
                 " charts=1 sounds=0 sensor=" + std::to_string(c.sensor) + " colour=" + (c.colour ? "1" : "0") +
                 " calibration=\"" + pictures + "\"\n";
    }
    const StudioSession session(work, scene);
    ASSERT_EQ(session.Opened(), DC_STATUS_OPENED_WITH_DEFAULTS);
    std::vector<SdkSourceDescriptor> cameras = StudioSession::Cameras();
    ASSERT_EQ(cameras.size(), std::size(kSensors));
    for (size_t i = 0; i < cameras.size(); ++i) {
        const SensorCase& c = kSensors[i];
        SCOPED_TRACE(PictureName(c));
        SdkSourceDescriptor& camera = cameras[i];
        ASSERT_EQ(camera.location.scsi.target, c.target);
        ASSERT_EQ(DCOpenSource(&camera), 0);
        EXPECT_EQ(DCCopyImageToFolder(&camera, 0, (pictures + "/" + PictureName(c)).c_str(), nullptr, 0), 0);
        EXPECT_EQ(DCCloseSource(&camera), 0);

        SdkSourceDescriptor folder = FolderSource(pictures);
        ASSERT_EQ(DCOpenSource(&folder), 0);
        SdkImageDescriptor image;
        std::memset(&image, 0, sizeof image);
        ASSERT_EQ(DCOpenImage(&folder, -1, PictureName(c).c_str(), &image), 0);
        const rawgen::ChartSize sensor = rawgen::StudioChart::Family0Size(c.sensor);
        EXPECT_EQ(image.geometry.width + 2 * kMargin, sensor.width) << "the sensor's size, within its margins";
        const std::vector<uint8_t> pixels = Develop(image, c, pictures + "/" + PictureName(c) + ".jpg");
        if (c.sensor == rawgen::StudioChart::kCalibratedSensor) ExpectFlat(image);
        const ThumbnailPatch thumbnail = DevelopThumbnailPatch(image, c);
        EXPECT_EQ(DCCloseImage(&image), 0);
        EXPECT_EQ(DCCloseSource(&folder), 0);

        const std::array<double, 3> grey = MeanOf(pixels, c.colour ? 3 : 1);
        EXPECT_NEAR(grey[0], grey[1], kNeutralTolerance) << "neutral";
        EXPECT_NEAR(grey[2], grey[1], kNeutralTolerance) << "neutral";
        EXPECT_GT(grey[1], 40.0);
        EXPECT_LT(grey[1], 215.0);
        // Every pixel of the window is the patch's grey (within the grain of the largest sensor's
        // pixels): a monochrome sensor has no colour filters to draw a mosaic into it.
        double farthest = 0;
        for (size_t k = 0; k < pixels.size(); ++k)
            farthest = std::max(farthest, std::abs(pixels[k] - grey[k % (c.colour ? 3 : 1)]));
        EXPECT_LE(farthest, kEvenTolerance) << "an even grey";
        // The thumbnail shows the same grey, neutral and unclipped.
        EXPECT_NEAR(thumbnail.mean[0], thumbnail.mean[1], kNeutralTolerance) << "a neutral thumbnail";
        EXPECT_NEAR(thumbnail.mean[2], thumbnail.mean[1], kNeutralTolerance) << "a neutral thumbnail";
        EXPECT_EQ(thumbnail.clipped, 0u) << "the thumbnail's grey patch clips";
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(thumbnail.mean[k], grey[k], kThumbnailTolerance) << "channel " << k << ": the picture's grey";
        if (c.sensor != simscsi::ScsiCalibrationFile::kSensorCode) continue;
        // The studio put the body's calibration file beside the pictures, under the very name the
        // SDK looks for, covering the sensor in the layout its develop reads.
        const std::string text = ScratchFolder::Read(pictures + "/" + c.model + " bo.cal");
        const std::vector<uint8_t> cal(text.begin(), text.end());
        EXPECT_EQ(cal.size(), c.colour ? rawgen::CalFileBuilder::MosaicFileBytes(sensor.height)
                                       : rawgen::CalFileBuilder::kUsualBytes);
        const LargestSensorChart chart(c);
        EXPECT_TRUE(pixels == chart.ModelWindow(cal)) << "the window as the reference model develops it";
        const std::vector<uint8_t> unit = rawgen::CalFileBuilder(static_cast<uint32_t>(cal.size())).Build();
        EXPECT_FALSE(pixels == chart.ModelWindow(unit)) << "the gains show in the window";
    }
}
