// The TIFF and JPEG writers read back by our own walkers: the TIFF layout (IFD chain, T, the
// strip and thumbnail offsets, 16-bit samples high byte first, the IPTC count rounded up),
// the JPEG segment order and the Photoshop, settings, profile and preview segments, and what
// a failed export leaves behind: nothing new, and an older file at the target untouched.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

#include "camera_images/export/ExportTargetFile.h"
#include "camera_images/export/ExportWriting.h"
#include "camera_images/export/JPEGSegments.h"
#include "camera_images/export/StampFont.h"
#include "platform/testing/ScopedFsFault.h"
#include "tests/camera_images/export/ExportWriterFixture.h"
#include "tests/support/common/EntriesAsTheyAre.h"
#include "tests/support/common/FolderSnapshot.h"

using namespace PictavelCore;
using namespace exporttest;

namespace {

class ExportWritersTest : public ExportWriterFixture {};

TEST_F(ExportWritersTest, ATiffFileIsLaidOutAsItsIfdsDescribeIt) {
    struct Case {
        const char* label;
        int32_t bytes;
        bool colour;
        int32_t colorMode;
    };
    const Case cases[] = {{"8-bit RGB", 1, true, 1},
                          {"16-bit RGB", 2, true, 1},
                          {"8-bit gray", 1, true, 2},
                          {"16-bit gray of a monochrome body", 2, false, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        ExportCase c;
        c.width = 240;
        c.height = 160;
        c.bytesPerSample = k.bytes;
        c.colour = k.colour;
        c.colorMode = k.colorMode;
        const std::string path = folder_ / "out.tif";
        ExportImageArray rendered;
        ASSERT_EQ(Export(c, path, &rendered), 0);
        const auto file = ReadFile(path);
        TiffWalker walker(file);
        ASSERT_EQ(walker.Chain().size(), 2u) << "IFD0 -> IFD1 -> 0";
        const uint32_t ifd0 = walker.Chain()[0], ifd1 = walker.Chain()[1];
        const uint32_t spp = k.colour && k.colorMode != 2 ? 3 : 1;
        const uint32_t main = uint32_t(k.bytes) * spp * 240 * 160;
        const uint32_t t = walker.Number(ifd0, 273);
        EXPECT_EQ(t % 16, 0u);
        EXPECT_EQ(walker.Number(ifd0, 279), main);
        EXPECT_EQ(walker.Number(ifd0, 277), spp);
        EXPECT_EQ(walker.Number(ifd0, 262), spp == 3 ? 2u : 1u);
        EXPECT_EQ(walker.Number(ifd1, 273), t + main);
        EXPECT_EQ(walker.Number(ifd1, 256), 160u);
        EXPECT_EQ(walker.Number(ifd1, 257), 120u);
        EXPECT_EQ(file.size(), uint64_t(t) + main + walker.Number(ifd1, 279));
        const FileEntry x = walker.Find(ifd0, 282);
        EXPECT_EQ(Be32(file, x.value), 30000u);
        EXPECT_EQ(Be32(file, x.value + 4), 100u);
        // The strip is the rendering, 16-bit samples high byte first.
        for (int32_t y = 0; y < 160; ++y) {
            const auto* row = static_cast<const uint8_t*>(rendered.PixelAddress(0, y));
            ASSERT_NE(row, nullptr);
            const uint64_t rowBytes = uint64_t(k.bytes) * spp * 240;
            for (uint64_t i = 0; i < rowBytes; ++i) {
                const uint8_t expected = k.bytes == 2 ? row[i ^ 1] : row[i];
                ASSERT_EQ(file[t + y * rowBytes + i], expected) << "row " << y << " byte " << i;
            }
        }
    }
}

TEST_F(ExportWritersTest, TheIptcCountRoundsUpAndTheBlockIsZeroPadded) {
    for (int32_t length : {4096, 4097, 4099}) {
        SCOPED_TRACE(length);
        ExportCase c;
        c.iptcLength = length;
        const std::string path = folder_ / "iptc.tif";
        ASSERT_EQ(Export(c, path), 0);
        const auto file = ReadFile(path);
        TiffWalker walker(file);
        const FileEntry iptc = walker.Find(walker.Chain()[0], 33723);
        const uint8_t* block = nullptr;
        uint16_t blockLength = 0;
        ASSERT_TRUE(exporter_->GetMetadata().GetIPTCRecord().GetBlock(block, blockLength));
        EXPECT_EQ(iptc.count, uint32_t((blockLength + 3) / 4));
        length = blockLength;
        EXPECT_EQ(file[iptc.value], 0x1C) << "written unswapped";
        EXPECT_EQ(file[iptc.value + 2], 0x78);
        for (uint32_t i = uint32_t(length); i < iptc.count * 4; ++i) EXPECT_EQ(file[iptc.value + i], 0);
    }
}

// The IPTC record goes into the file whole or the export is refused with words: a JPEG's
// Photoshop segment carries the record's datasets (not the zero bytes of its buffer) up to
// what its 16-bit length allows, beside the resolution and quality resources; a TIFF carries
// every record the program holds. The record is grown as an editor grows it, so its buffer
// has doubled past what a JPEG segment holds; the export adds the source's copyright notice
// (25 bytes) to it, which may be what no longer fits. The record is checked once, with the
// copyright in it, before anything is rendered.
TEST_F(ExportWritersTest, TheIptcRecordIsWrittenWholeOrTheExportIsRefused) {
    struct Case {
        const char* label;
        int32_t format;
        uint32_t used;
        uint32_t refusedAt;  // the length the refusal names; 0 when written
    };
    const Case cases[] = {
        {"half the segment", 1, 32768, 0},
        {"the segment's most with the copyright", 1, 65429, 0},
        {"one byte more with the copyright", 1, 65430, 65455},
        {"too long with or without the copyright", 1, 65500, 65525},
        {"a TIFF holds the longest record", 0, 65533, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        ScratchFolder folder;
        const std::string target = folder / (k.format == 0 ? "iptc.tif" : "iptc.jpg");
        std::ofstream(target) << "an older picture";
        const testsupport::FolderSnapshot before = testsupport::TreeSnapshotOf(folder.Path());
        ExportCase c;
        c.format = k.format;
        c.iptcUsed = k.used;
        ASSERT_EQ(Export(c, target), k.refusedAt != 0 ? 1303 : 0);
        const auto file = ReadFile(target);
        if (k.refusedAt != 0) {
            EXPECT_EQ(std::string(file.begin(), file.end()), "an older picture");
            EXPECT_EQ(testsupport::TreeSnapshotOf(folder.Path()), before) << "the folder is as it was";
            EXPECT_TRUE(image_->Requests().empty()) << "nothing is rendered";
            ASSERT_TRUE(lastError_);
            EXPECT_EQ(lastError_->GetText(), "the IPTC record of " + std::to_string(k.refusedAt) +
                                                 " bytes does not fit in a JPEG file, which holds at most 65454 "
                                                 "(export it as TIFF); nothing was written");
            continue;
        }
        IPTCNAARecord2& record = exporter_->GetMetadata().GetIPTCRecord();
        const uint32_t used = uint32_t(record.UsedLength());
        ASSERT_GE(used, k.used);
        const uint8_t* block = nullptr;
        uint16_t capacity = 0;
        ASSERT_TRUE(record.GetBlock(block, capacity));
        if (k.format == 0) {
            TiffWalker walker(file);
            const FileEntry iptc = walker.Find(walker.Chain()[0], 33723);
            ASSERT_GE(uint64_t(iptc.count) * 4, used);
            EXPECT_TRUE(std::equal(block, block + used, file.begin() + iptc.value));
            continue;
        }
        bool found = false;
        for (const Segment& s : JpegSegments(file)) {
            if (s.marker != 0xED) continue;
            found = true;
            const uint64_t iptc = s.offset + 4 + 14;
            ASSERT_EQ(std::memcmp(&file[iptc], "8BIM\x04\x04", 6), 0);
            EXPECT_EQ(Be32(file, iptc + 8), used) << "the datasets, not the buffer";
            EXPECT_TRUE(std::equal(block, block + used, file.begin() + iptc + 12));
            const uint64_t resolution = iptc + 12 + used + (used & 1);
            EXPECT_EQ(std::memcmp(&file[resolution], "8BIM\x03\xED", 6), 0);
            EXPECT_EQ(std::memcmp(&file[resolution + 28], "8BIM\x04\x06", 6), 0);
        }
        EXPECT_TRUE(found) << "no Photoshop segment";
    }
}

// Words that hold one number where `pattern` has %N: that number, or -1 when they differ.
int64_t NumberIn(const std::string& words, const std::string& pattern) {
    const size_t at = pattern.find("%N");
    const std::string before = pattern.substr(0, at), after = pattern.substr(at + 2);
    if (words.size() <= before.size() + after.size() || words.compare(0, before.size(), before) != 0 ||
        words.compare(words.size() - after.size(), after.size(), after) != 0)
        return -1;
    const std::string number = words.substr(before.size(), words.size() - before.size() - after.size());
    if (number.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoll(number);
}

// Every part a JPEG file carries in a segment of its own goes in whole, or the export is
// refused with words that name the part's measured length and what its segment holds, and the
// target keeps its older picture; a part that the picture's settings already show too long is
// refused before anything is rendered. At the segment's most the part is written. A TIFF file
// carries every one of them. (The IPTC record has its own test above.)
TEST_F(ExportWritersTest, EveryPartTooLongForItsJpegSegmentIsRefusedWithWords) {
    const std::string fullest = RegisterProfile(ProfileOfSize("Test Output 255 Chunks", 8160000));
    const std::string tooLong = RegisterProfile(ProfileOfSize("Test Output 256 Chunks", 8160001));
    const std::string doesNotFit = " bytes does not fit in a JPEG file, which holds at most ";
    const std::string tail = " (export it as TIFF); nothing was written";
    // Exported at 120 x 80, the sizes in the text grow by three characters.
    const auto settings = [](size_t length) {
        std::string text = "Width:  1\nHeight:  1\n";
        return text + std::string(length - text.size(), 's');
    };
    struct Case {
        const char* label;
        std::function<void(ExportCase&)> set;
        std::string said;  // the refusal, %N for the measured length; empty: written
        bool ahead;        // refused before anything is rendered
        uint8_t marker;    // the segment that carries the part
        uint64_t carried;  // the part's bytes in the file, when written
    };
    const Case cases[] = {
        {"a settings text that fits once the sizes are in it", [&](ExportCase& c) { c.settingsText = settings(65495); },
         "", false, 0xE5, 65498},
        {"a settings text that the sizes make too long", [&](ExportCase& c) { c.settingsText = settings(65496); },
         "the camera settings text of %N" + doesNotFit + "65498" + tail, true, 0xE5, 0},
        {"a profile of 255 chunks",
         [&](ExportCase& c) {
             c.colorMode = 0;
             c.profileName = fullest;
         },
         "", false, 0xE2, 8160000},
        {"a profile of more than 255 chunks",
         [&](ExportCase& c) {
             c.colorMode = 0;
             c.profileName = tooLong;
         },
         "the output profile \"" + tooLong + "\" of %N" + doesNotFit + "8160000" + tail, true, 0xE2, 0},
        {"a comment that makes the Exif block too long", [](ExportCase& c) { c.comment = std::string(70000, 'c'); },
         "the Exif block with its thumbnail of %N" + doesNotFit + "65524" + tail, false, 0xE1, 0},
        // Too long for its segment at the usual quality, the preview is made at a lower one.
        {"a preview of noise",
         [](ExportCase& c) {
             c.width = c.height = 375;
             c.noise = true;
         },
         "", false, 0xE4, 1},
    };
    for (const Case& k : cases) {
        for (int32_t format : {1, 0}) {
            SCOPED_TRACE(std::string(k.label) + (format == 0 ? ", TIFF" : ", JPEG"));
            ScratchFolder folder;
            const std::string target = folder / (format == 0 ? "picture.tif" : "picture.jpg");
            std::ofstream(target) << "an older picture";
            const testsupport::FolderSnapshot before = testsupport::TreeSnapshotOf(folder.Path());
            ExportCase c;
            c.format = format;
            k.set(c);
            const bool refused = format == 1 && !k.said.empty();
            ASSERT_EQ(Export(c, target), refused ? 1303 : 0) << (lastError_ ? lastError_->GetText() : "");
            const auto file = ReadFile(target);
            const auto names = FolderNames(folder.Path());
            EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; }), 0);
            if (refused) {
                ASSERT_TRUE(lastError_);
                const int64_t measured = NumberIn(lastError_->GetText(), k.said);
                EXPECT_GT(measured, 0) << lastError_->GetText();
                if (k.ahead) {
                    EXPECT_TRUE(image_->Requests().empty()) << "nothing is rendered";
                }
                if (std::string(k.label).find("settings") != std::string::npos) {
                    EXPECT_EQ(measured, 65499) << "the text as it would be written";
                }
                if (std::string(k.label).find("profile") != std::string::npos) {
                    EXPECT_EQ(measured, 8160001);
                }
                EXPECT_EQ(std::string(file.begin(), file.end()), "an older picture");
                EXPECT_EQ(testsupport::TreeSnapshotOf(folder.Path()), before) << "the folder as it was";
                continue;
            }
            if (format == 0) {
                if (!c.profileName.empty()) {
                    TiffWalker walker(file);
                    EXPECT_EQ(walker.Find(walker.Chain()[0], 34675).count,
                              ExportWriting::ProfileBytes(c.profileName).size());
                }
                continue;
            }
            if (k.carried == 0) continue;
            uint64_t carried = 0;
            int chunks = 0;
            for (const Segment& s : JpegSegments(file)) {
                if (s.marker != k.marker) continue;
                if (k.marker == 0xE5) carried = Be32(file, s.offset + 4 + 6 + 14);  // the count of tag 1009
                if (k.marker == 0xE4) {
                    // The preview JPEG follows the segment's 18-byte header, whole.
                    const uint64_t preview = s.offset + 4 + 18;
                    EXPECT_LE(s.length - 20, JPEGSegments::kMostPreviewBytes);
                    EXPECT_EQ(Be16(file, preview), 0xFFD8);
                    EXPECT_EQ(Be16(file, s.offset + 2 + s.length - 2), 0xFFD9);
                    carried = 1;
                }
                if (k.marker == 0xE2) {
                    carried += s.length - 16;
                    ++chunks;
                    EXPECT_EQ(file[s.offset + 16], chunks);
                    EXPECT_EQ(file[s.offset + 17], 255);
                }
            }
            EXPECT_EQ(carried, k.carried);
        }
    }
}

// The main picture of a TIFF file written by the writers: its size and its 8-bit samples.
struct TiffPicture {
    uint32_t width = 0, height = 0, samples = 0;
    std::vector<uint8_t> bytes;
    const uint8_t* At(uint32_t x, uint32_t y) const { return bytes.data() + (uint64_t(y) * width + x) * samples; }
};

TiffPicture ReadTiffPicture(const std::vector<uint8_t>& file) {
    TiffWalker walker(file);
    TiffPicture p;
    if (walker.Chain().empty()) return p;
    const uint32_t ifd0 = walker.Chain()[0];
    p.width = walker.Number(ifd0, 256);
    p.height = walker.Number(ifd0, 257);
    p.samples = walker.Number(ifd0, 277);
    const uint64_t at = walker.Number(ifd0, 273), size = uint64_t(p.width) * p.height * p.samples;
    if (at + size <= file.size()) p.bytes.assign(file.begin() + int64_t(at), file.begin() + int64_t(at + size));
    return p;
}

// Where the pixel (x, y) of a picture turned by `rotation` degrees lies in the picture of
// `width` x `height` before the turn.
std::pair<int32_t, int32_t> Unturned(int32_t rotation, int32_t width, int32_t height, int32_t x, int32_t y) {
    switch (rotation) {
        case 90:
            return {y, height - 1 - x};
        case 180:
            return {width - 1 - x, height - 1 - y};
        case 270:
            return {width - 1 - y, x};
        default:
            return {x, y};
    }
}

// Every crop exports alike at every rotation: strips near the right and bottom edges of the
// turned picture, crops smaller than 8 x 8 at odd coordinates, the 7 x 7 corner and pictures
// smaller than 8 x 8, in both formats, unscaled and scaled. Each is exported byte for byte as
// from a picture that takes every crop, at the size of the crop, and unscaled its pixels are
// those of the same crop exported unturned, turned.
TEST_F(ExportWritersTest, CropsAtTheRightAndBottomEdgesAndTinyPicturesExportTheirOwnPixelsAtEveryRotation) {
    struct Case {
        const char* label;
        int32_t width, height;
        // The crop in the turned picture of `w` x `h`; empty: the whole picture.
        std::function<PTRect(int32_t w, int32_t h)> crop;
        int32_t percent;
    };
    const auto whole = [](int32_t, int32_t) { return PTRect(); };
    const Case cases[] = {
        {"the bottom rows from an odd row", 17, 13, [](int32_t w, int32_t h) { return PTRect(0, h - 6, w - 1, h - 1); },
         100},
        {"the right columns from an odd column", 17, 13,
         [](int32_t w, int32_t h) { return PTRect(w - 6, 0, w - 1, h - 1); }, 100},
        {"a corner of 3 x 3", 17, 13, [](int32_t w, int32_t h) { return PTRect(w - 4, h - 4, w - 2, h - 2); }, 100},
        {"a crop of 7 x 7 at the top left", 17, 13, [](int32_t, int32_t) { return PTRect(0, 0, 6, 6); }, 100},
        {"the last 7 columns of 1001 x 667", 1001, 667,
         [](int32_t w, int32_t h) { return PTRect(w - 7, 0, w - 1, h - 1); }, 100},
        {"the bottom rows scaled up", 17, 13, [](int32_t w, int32_t h) { return PTRect(0, h - 6, w - 1, h - 1); }, 300},
        {"a corner of 4 x 4 scaled up", 17, 13, [](int32_t w, int32_t h) { return PTRect(w - 4, h - 4, w - 1, h - 1); },
         700},
        {"a picture of 7 x 7", 7, 7, whole, 100},
        {"a picture of 7 x 5", 7, 5, whole, 100},
        {"a picture of 7 x 5 scaled up", 7, 5, whole, 300},
    };
    for (const Case& k : cases) {
        for (int32_t rotation : {0, 90, 180, 270}) {
            const bool sideways = rotation == 90 || rotation == 270;
            const int32_t w = sideways ? k.height : k.width, h = sideways ? k.width : k.height;
            const PTRect asked = k.crop(w, h);
            const PTRect view = asked.IsEmpty() ? PTRect(0, 0, w - 1, h - 1) : asked;
            for (int32_t format : {0, 1}) {
                SCOPED_TRACE(std::string(k.label) + ", turned by " + std::to_string(rotation) +
                             (format == 0 ? ", TIFF" : ", JPEG"));
                ExportCase c;
                c.format = format;
                c.width = k.width;
                c.height = k.height;
                c.rotation = float(rotation);
                c.viewCrop = asked;
                c.scaling = k.percent != 100;
                c.percent = k.percent;
                const std::string extension = format == 0 ? ".tif" : ".jpg";
                c.cameraCropRules = false;
                ASSERT_EQ(Export(c, folder_ / ("any" + extension)), 0) << (lastError_ ? lastError_->GetText() : "");
                c.cameraCropRules = true;
                ASSERT_EQ(Export(c, folder_ / ("camera" + extension)), 0) << (lastError_ ? lastError_->GetText() : "");
                const auto any = ReadFile(folder_ / ("any" + extension));
                EXPECT_FALSE(any.empty());
                EXPECT_TRUE(ReadFile(folder_ / ("camera" + extension)) == any) << "the same pixels";
                const PTRect& out = exporter_->GetOutputRect();
                EXPECT_EQ(out.Width(), view.Width() * k.percent / 100);
                EXPECT_EQ(out.Height(), view.Height() * k.percent / 100);
                if (format != 0 || k.percent != 100) continue;

                // The same crop exported unturned, then turned, is what was written.
                const TiffPicture turned = ReadTiffPicture(any);
                ASSERT_EQ(turned.width, uint32_t(view.Width()));
                ASSERT_EQ(turned.height, uint32_t(view.Height()));
                const auto [ax, ay] = Unturned(rotation, k.width, k.height, view.left, view.top);
                const auto [bx, by] = Unturned(rotation, k.width, k.height, view.right, view.bottom);
                c.rotation = 0.0f;
                c.viewCrop = PTRect(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
                ASSERT_EQ(Export(c, folder_ / "unturned.tif"), 0);
                const TiffPicture unturned = ReadTiffPicture(ReadFile(folder_ / "unturned.tif"));
                ASSERT_EQ(unturned.bytes.size(), turned.bytes.size());
                for (uint32_t y = 0; y < turned.height; ++y) {
                    for (uint32_t x = 0; x < turned.width; ++x) {
                        const auto [ux, uy] =
                            Unturned(rotation, k.width, k.height, view.left + int32_t(x), view.top + int32_t(y));
                        const uint8_t* expected =
                            unturned.At(uint32_t(ux - c.viewCrop.left), uint32_t(uy - c.viewCrop.top));
                        ASSERT_TRUE(std::equal(expected, expected + turned.samples, turned.At(x, y)))
                            << "pixel " << x << ", " << y;
                    }
                }
            }
        }
    }
}

// The imprint stands at the top-left corner of what is written, whole. Unscaled, the written
// corner of a crop at the bottom edge (a strip of fewer rows than the stamp) is the stamp, row
// for row, at every rotation. Scaled, where the filter renders a few rows and columns before the
// crop, the stamp still begins at the crop's corner and reaches as far down as its 16 rows do.
TEST_F(ExportWritersTest, TheImprintStandsAtTheCornerOfWhatIsWritten) {
    const std::string text = "Studio Nord 2026";  // the imprint of the test picture
    std::vector<uint8_t> screen(size_t(ExportImageArray::kStampWidth) * ExportImageArray::kStampHeight, 0);
    StampFont::Draw(" " + text + " ", screen.data(), ExportImageArray::kStampWidth, ExportImageArray::kStampHeight);
    const uint32_t boxWidth = uint32_t(text.size() + 2) * 8;
    struct Case {
        const char* label;
        int32_t rotation;
        PTRect crop;  // in the turned picture of 200 x 40 (40 x 200 turned sideways)
    };
    const Case edges[] = {
        {"7 rows at the bottom edge", 0, PTRect(1, 33, 190, 39)},
        {"7 rows at the bottom edge, turned by 180", 180, PTRect(3, 33, 198, 39)},
        {"11 rows at the bottom edge, turned by 90", 90, PTRect(1, 189, 39, 199)},
    };
    for (const Case& k : edges) {
        SCOPED_TRACE(k.label);
        ExportCase c;
        c.width = 200;
        c.height = 40;
        c.imprint = true;
        c.rotation = float(k.rotation);
        c.viewCrop = k.crop;
        ASSERT_EQ(Export(c, folder_ / "edge.tif"), 0) << (lastError_ ? lastError_->GetText() : "");
        const TiffPicture picture = ReadTiffPicture(ReadFile(folder_ / "edge.tif"));
        ASSERT_EQ(picture.width, uint32_t(k.crop.Width()));
        ASSERT_EQ(picture.height, uint32_t(k.crop.Height()));
        for (uint32_t y = 0; y < picture.height; ++y) {
            for (uint32_t x = 0; x < std::min(picture.width, boxWidth); ++x) {
                const uint8_t* pixel = picture.At(x, y);
                const uint8_t want = screen[size_t(y) * ExportImageArray::kStampWidth + x];
                ASSERT_TRUE(pixel[0] == want && pixel[1] == want && pixel[2] == want) << "pixel " << x << ", " << y;
            }
        }
    }
    // Scaled by 4, the stamp's 16 rows reach down to about row 64 of the written picture (the
    // filter reaches 3 rows on either side: 12 written rows); below that all is the grey.
    ExportCase c;
    c.width = 200;
    c.height = 80;
    c.flat = true;
    c.imprint = true;
    c.scaling = true;
    c.percent = 400;
    c.viewCrop = PTRect(20, 30, 179, 69);
    ASSERT_EQ(Export(c, folder_ / "scaled.tif"), 0);
    const TiffPicture scaled = ReadTiffPicture(ReadFile(folder_ / "scaled.tif"));
    ASSERT_EQ(scaled.height, 160u);
    const auto grey = [&](uint32_t y) {
        for (uint32_t x = 0; x < scaled.width; ++x)
            if (scaled.At(x, y)[0] != 0x80) return false;
        return true;
    };
    EXPECT_FALSE(grey(0));
    EXPECT_FALSE(grey(66)) << "the stamp's last rows are written";
    for (uint32_t y = 76; y < scaled.height; ++y) EXPECT_TRUE(grey(y)) << "row " << y;
}

// Pictures of odd sizes padded into boxes: every written line is the box wide and there are
// the box's lines, margins white, in both formats.
TEST_F(ExportWritersTest, OddPicturesPaddedIntoABoxFillItExactly) {
    struct Size {
        int32_t width, height, boxWidth, boxHeight;
    };
    const Size sizes[] = {
        {10, 10, 50, 51}, {10, 11, 10, 10}, {17, 16, 30, 30}, {101, 67, 64, 48}, {159, 119, 100, 100}};
    for (const Size& z : sizes) {
        for (int32_t format : {0, 1}) {
            SCOPED_TRACE(std::to_string(z.width) + "x" + std::to_string(z.height) + " into " +
                         std::to_string(z.boxWidth) + "x" + std::to_string(z.boxHeight) +
                         (format == 0 ? " TIFF" : " JPEG"));
            ExportCase c;
            c.format = format;
            c.width = z.width;
            c.height = z.height;
            c.scaling = true;
            c.scalingMode = ExportImage::kScaleToFitAndPad;
            c.boxWidth = z.boxWidth;
            c.boxHeight = z.boxHeight;
            const std::string path = folder_ / (format == 0 ? "odd.tif" : "odd.jpg");
            ASSERT_EQ(Export(c, path), 0);
            const auto file = ReadFile(path);
            const PTRect& m = exporter_->GetMargins();
            EXPECT_TRUE(m.left >= 0 && m.top >= 0 && m.right >= 0 && m.bottom >= 0);
            if (format == 1) {
                bool sofFound = false;
                for (const Segment& s : JpegSegments(file)) {
                    if (s.marker != 0xC0) continue;
                    sofFound = true;
                    EXPECT_EQ(Be16(file, s.offset + 5), z.boxHeight);
                    EXPECT_EQ(Be16(file, s.offset + 7), z.boxWidth);
                }
                EXPECT_TRUE(sofFound);
                continue;
            }
            TiffWalker walker(file);
            ASSERT_EQ(walker.Chain().size(), 2u);
            const uint32_t ifd0 = walker.Chain()[0], ifd1 = walker.Chain()[1];
            EXPECT_EQ(walker.Number(ifd0, 256), uint32_t(z.boxWidth));
            EXPECT_EQ(walker.Number(ifd0, 257), uint32_t(z.boxHeight));
            const uint32_t t = walker.Number(ifd0, 273), main = walker.Number(ifd0, 279);
            EXPECT_EQ(main, 3u * uint32_t(z.boxWidth) * uint32_t(z.boxHeight));
            EXPECT_EQ(file.size(), uint64_t(t) + main + walker.Number(ifd1, 279));
            // The corners of the box are margin wherever there is one.
            if (m.left > 0 || m.top > 0) {
                EXPECT_EQ(file[t], 0xFF);
            }
            if (m.right > 0 || m.bottom > 0) {
                EXPECT_EQ(file[uint64_t(t) + main - 1], 0xFF);
            }
        }
    }
}

TEST_F(ExportWritersTest, ThePrivateIfdCarriesTheSettingsTextAndTheColourCode) {
    ExportCase c;
    const std::string path = folder_ / "private.tif";
    ASSERT_EQ(Export(c, path), 0);
    const auto file = ReadFile(path);
    TiffWalker walker(file);
    const uint32_t priv = walker.Find(walker.Chain()[0], 33424).value;
    const auto entries = walker.Entries(priv);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].tag, 0);
    EXPECT_EQ(entries[1].tag, 1009);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[entries[1].value])), image_->GetCameraSettingsText());
    EXPECT_EQ(entries[2].tag, 3302);
    EXPECT_EQ(entries[3].tag, 3303);
    EXPECT_EQ(Be32(file, entries[3].value), 1u) << "colour mode 1";
    EXPECT_EQ(Be32(file, entries[3].value + 4), 1u);
}

TEST_F(ExportWritersTest, AJpegFileHasItsSegmentsInOrderAndNoApp0) {
    ExportCase c;
    c.format = 1;
    c.iptcLength = 4097;
    const std::string path = folder_ / "out.jpg";
    ASSERT_EQ(Export(c, path), 0);
    const auto file = ReadFile(path);
    std::vector<uint8_t> markers;
    for (const Segment& s : JpegSegments(file)) markers.push_back(s.marker);
    const std::vector<uint8_t> head{0xD8, 0xE1, 0xED, 0xE5, 0xE4, 0xDB};
    ASSERT_GE(markers.size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(markers.begin(), markers.begin() + long(head.size())), head);
    EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xE0), 0) << "no APP0";
    EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xD8), 1) << "one SOI";
    EXPECT_EQ(markers.back(), 0xD9);
}

TEST_F(ExportWritersTest, ThePreviewSegmentHoldsAJpegOfItsOwnSize) {
    ExportCase c;
    c.format = 1;
    c.width = 400;
    c.height = 300;
    const std::string path = folder_ / "preview.jpg";
    ASSERT_EQ(Export(c, path), 0);
    const auto file = ReadFile(path);
    for (const Segment& s : JpegSegments(file)) {
        if (s.marker != 0xE4) continue;
        ASSERT_EQ(std::memcmp(&file[s.offset + 4], "ZXBigTN", 7), 0);
        const uint16_t w = Be16(file, s.offset + 16), h = Be16(file, s.offset + 18);
        EXPECT_EQ(w, 375) << "the model's limit";
        EXPECT_EQ(h, 281);
        const std::vector<uint8_t> preview(file.begin() + long(s.offset + 22),
                                           file.begin() + long(s.offset + 2 + s.length));
        bool sofFound = false;
        for (const Segment& p : JpegSegments(preview)) {
            if (p.marker != 0xC0) continue;
            sofFound = true;
            EXPECT_EQ(Be16(preview, p.offset + 5), h);
            EXPECT_EQ(Be16(preview, p.offset + 7), w);
        }
        EXPECT_TRUE(sofFound);
        return;
    }
    ADD_FAILURE() << "no APP4";
}

TEST_F(ExportWritersTest, AFailedExportLeavesTheOlderFileAndNothingElse) {
    struct Case {
        const char* label;
        int32_t format;
        std::function<void(ExportTestImage&)> fault;
        int32_t code;
    };
    const Case cases[] = {
        {"TIFF, rendering fails in the second strip", 0, [](ExportTestImage& i) { i.ThrowAtStrip(1, 1707); }, 1707},
        {"JPEG, rendering fails", 1, [](ExportTestImage& i) { i.ThrowAtStrip(1, 1707); }, 1707},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const std::string target = folder_ / (k.format == 0 ? "kept.tif" : "kept.jpg");
        std::ofstream(target) << "an older picture";
        ExportCase c;
        c.format = k.format;
        OrxRef<ExportTestImage> image = Picture(c);
        k.fault(*image);
        ImageRendering rendering(OrxRef<Image>(image.Get()), Parameters(c));
        ExportImageArray output;
        std::unique_ptr<ExportImage> exporter;
        if (k.format == 0)
            exporter = std::make_unique<ExportTIFFImage>(&rendering, FilePathSpec(target), &output);
        else
            exporter = std::make_unique<ExportJPEGImage>(&rendering, FilePathSpec(target), &output);
        int32_t code = 0;
        try {
            exporter->SaveFile();
        } catch (const OrxErrp& e) {
            code = e->GetCode();
        }
        EXPECT_EQ(code, k.code);
        const auto kept = ReadFile(target);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "an older picture");
        const auto names = FolderNames(folder_.Path());
        EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; }), 0)
            << "a temporary file stayed";
    }
}

// A disk that fills while the picture is written: the export fails with words that say the disk
// is full and name the folder, whichever write the system refused (the TIFF file's header, a
// scaled row or the white rows of a padded one; the JPEG work file, or the file beside the
// target), and the folder stays as it was, the older picture at the target whole.
TEST_F(ExportWritersTest, AFullDiskSaysSoAndNamesTheFolder) {
    ExportCase scaled;
    scaled.scaling = true;
    scaled.scalingMode = ExportImage::kScaleByPercent;
    scaled.percent = 150;
    ExportCase padded;
    padded.scaling = true;
    padded.scalingMode = ExportImage::kScaleToFitAndPad;
    padded.boxWidth = 120;
    padded.boxHeight = 200;
    struct Case {
        const char* label;
        ExportCase picture;
        int32_t format;
        int skip;  // writes that pass before the disk is full
        int32_t code;
        const char* origin;
    };
    const Case cases[] = {
        {"the TIFF file's header", {}, 0, 0, ExportTargetFile::kCannotWrite, "File::Write"},
        {"a row of the scaled TIFF file", scaled, 0, 3, ExportTargetFile::kCannotWrite, "ExportTIFFImage::SaveFile"},
        {"the white rows of the padded TIFF file", padded, 0, 1, ExportTargetFile::kCannotWrite,
         "ExportTIFFImage::WriteWhiteLinesOnTopOrBottom"},
        {"the JPEG work file", {}, 1, 0, 2114, "ExportJPEGImage::SaveFile"},
        {"the JPEG file beside the target", {}, 1, 1, 2110, "ExportJPEGImage::SaveFile"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        ScratchFolder folder;
        const std::string target = folder / (k.format == 0 ? "kept.tif" : "kept.jpg");
        std::ofstream(target) << "an older picture";
        const auto before = testsupport::EntriesAsTheyAre(folder.Path());
        const testsupport::FolderSnapshot bytesBefore = testsupport::TreeSnapshotOf(folder.Path());
        ExportCase c = k.picture;
        c.format = k.format;
        int32_t code = 0;
        {
            Platform::ScopedFsFault full(Platform::FsOp::kWrite, ENOSPC, folder.Path() + "/*", 1000, k.skip);
            code = Export(c, target);
            EXPECT_EQ(full.Hits(), 1);
        }
        EXPECT_EQ(code, k.code);
        ASSERT_TRUE(lastError_);
        EXPECT_EQ(lastError_->GetOrigin(), k.origin);
        EXPECT_EQ(lastError_->GetText(), "the disk that holds the folder \"" + folder.Path() + "\" is full");
        EXPECT_EQ(testsupport::EntriesAsTheyAre(folder.Path()), before) << "the folder is as it was";
        EXPECT_EQ(testsupport::TreeSnapshotOf(folder.Path()), bytesBefore) << "every byte is as it was";
    }
}

// A target that is a symbolic link is written through: the link stays and the file it leads
// to (made when it leads nowhere yet) holds the picture. A hard-linked target gets the new
// picture under the given name only: its other name keeps the old file, as a backup made of
// hard links must. A failed export keeps the old file whole.
TEST_F(ExportWritersTest, LinksAtTheTargetAreWrittenThroughAndHardLinksAreKeptApart) {
    struct Case {
        const char* label;
        int32_t format;
        const char* link;  // "symbolic", "dangling" or "hard"
        bool fails;
    };
    const Case cases[] = {
        {"TIFF onto a symbolic link", 0, "symbolic", false},
        {"JPEG onto a dangling link", 1, "dangling", false},
        {"JPEG onto a hard link", 1, "hard", false},
        {"TIFF onto a hard link", 0, "hard", false},
        {"a failing JPEG onto a symbolic link", 1, "symbolic", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        ScratchFolder folder;
        const std::string extension = k.format == 0 ? ".tif" : ".jpg";
        const std::string name = folder / ("picture" + extension), file = folder / ("stored" + extension);
        const bool hard = std::string(k.link) == "hard";
        if (std::string(k.link) != "dangling") std::ofstream(file) << "an older picture";
        if (hard) {
            ASSERT_EQ(::link(file.c_str(), name.c_str()), 0);
        } else {
            ASSERT_EQ(::symlink(("stored" + extension).c_str(), name.c_str()), 0);
        }

        ExportCase c;
        c.format = k.format;
        if (k.fails) {
            OrxRef<ExportTestImage> image = Picture(c);
            image->ThrowAtStrip(1, 1707);
            ImageRendering rendering(OrxRef<Image>(image.Get()), Parameters(c));
            ExportImageArray output;
            ExportJPEGImage exporter(&rendering, FilePathSpec(name), &output);
            EXPECT_THROW(exporter.SaveFile(), OrxErrp);
        } else {
            ASSERT_EQ(Export(c, name), 0);
        }
        struct stat link {
        }, stored{}, named{};
        ASSERT_EQ(::lstat(name.c_str(), &link), 0);
        ASSERT_EQ(::stat(file.c_str(), &stored), 0);
        ASSERT_EQ(::stat(name.c_str(), &named), 0);
        EXPECT_EQ(S_ISLNK(link.st_mode), !hard) << "a symbolic link stays a link";
        const auto picture = ReadFile(name);
        if (k.fails) {
            EXPECT_TRUE(std::string(picture.begin(), picture.end()) == "an older picture");
        } else {
            ASSERT_GT(picture.size(), 4u);
            EXPECT_EQ(picture[0], k.format == 0 ? 'M' : 0xFF) << "the picture is under the given name";
        }
        if (hard) {
            const auto kept = ReadFile(file);
            EXPECT_EQ(std::string(kept.begin(), kept.end()), "an older picture") << "the other name keeps the old file";
            EXPECT_NE(named.st_ino, stored.st_ino);
            EXPECT_EQ(named.st_nlink, 1u);
            EXPECT_EQ(stored.st_nlink, 1u);
        } else {
            EXPECT_EQ(named.st_ino, stored.st_ino) << "the link leads to the picture";
        }
        const auto names = FolderNames(folder.Path());
        EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; }), 0)
            << "a temporary file stayed";
    }
}

// A target that is not a regular file would be replaced by the rename (a pipe, a socket, the
// last link of a loop), or would block or swallow the picture: each is refused before any
// file is made, with words that say what stands there, and the folder is left as it was.
TEST_F(ExportWritersTest, ATargetThatIsNoRegularFileIsRefusedAndLeftAsItIs) {
    struct Case {
        const char* label;
        std::function<void(const std::string& folder, const std::string& target)> make;
        std::string said;  // behind the target's path; %F stands for the folder
    };
    const Case cases[] = {
        {"a named pipe", [](const std::string&, const std::string& t) { ASSERT_EQ(::mkfifo(t.c_str(), 0644), 0); },
         "\" is a named pipe, not a regular file; nothing was written"},
        {"a folder", [](const std::string&, const std::string& t) { ASSERT_EQ(::mkdir(t.c_str(), 0755), 0); },
         "\" is a folder, not a regular file; nothing was written"},
        {"a socket",
         [](const std::string&, const std::string& t) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             ASSERT_LT(t.size(), sizeof address.sun_path);
             std::memcpy(address.sun_path, t.c_str(), t.size());
             ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         },
         "\" is a socket, not a regular file; nothing was written"},
        {"a link to a device",
         [](const std::string&, const std::string& t) { ASSERT_EQ(::symlink("/dev/null", t.c_str()), 0); },
         "\" leads to \"/dev/null\", a character device, not a regular file; nothing was written"},
        {"a link to a named pipe",
         [](const std::string& f, const std::string& t) {
             ASSERT_EQ(::mkfifo((f + "/pipe").c_str(), 0644), 0);
             ASSERT_EQ(::symlink("pipe", t.c_str()), 0);
         },
         "\" leads to \"%F/pipe\", a named pipe, not a regular file; nothing was written"},
        {"a loop of links",
         [](const std::string& f, const std::string& t) {
             ASSERT_EQ(::symlink("other", t.c_str()), 0);
             ASSERT_EQ(::symlink(t.c_str(), (f + "/other").c_str()), 0);
         },
         "\" is a symbolic link whose chain of links never ends in a file (a loop); nothing was written"},
    };
    for (const Case& k : cases) {
        for (int32_t format : {0, 1}) {
            SCOPED_TRACE(std::string(k.label) + (format == 0 ? ", TIFF" : ", JPEG"));
            ScratchFolder folder;
            const std::string target = folder / (format == 0 ? "picture.tif" : "picture.jpg");
            k.make(folder.Path(), target);
            const auto before = testsupport::EntriesAsTheyAre(folder.Path());
            ExportCase c;
            c.format = format;
            EXPECT_EQ(Export(c, target), ExportTargetFile::kCannotOpen);
            ASSERT_TRUE(lastError_);
            ASSERT_TRUE(lastError_->HasGivenText());
            std::string expected = "the target \"" + target + k.said;
            if (const size_t at = expected.find("%F"); at != std::string::npos) expected.replace(at, 2, folder.Path());
            EXPECT_EQ(lastError_->GetText(), expected);
            EXPECT_EQ(testsupport::EntriesAsTheyAre(folder.Path()), before);
        }
    }
}

// An overwritten file keeps its mode, and its owner and group where the process may give
// them (run privileged, another user's file stays theirs), also behind a link.
TEST_F(ExportWritersTest, AnOverwrittenFileKeepsItsModeAndOwner) {
    const bool privileged = ::geteuid() == 0;
    const uid_t otherUser = privileged ? 65534 : ::geteuid();
    const gid_t otherGroup = privileged ? 65534 : ::getegid();
    for (const bool throughLink : {false, true}) {
        for (int32_t format : {0, 1}) {
            SCOPED_TRACE(std::string(throughLink ? "through a link" : "the file") +
                         (format == 0 ? ", TIFF" : ", JPEG"));
            ScratchFolder folder;
            const std::string file = folder / (format == 0 ? "stored.tif" : "stored.jpg");
            const std::string target = throughLink ? folder / (format == 0 ? "link.tif" : "link.jpg") : file;
            std::ofstream(file) << "an older picture";
            ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
            ASSERT_EQ(::chown(file.c_str(), otherUser, otherGroup), 0);
            if (throughLink) {
                ASSERT_EQ(::symlink(file.c_str(), target.c_str()), 0);
            }
            struct stat before {};
            ASSERT_EQ(::stat(file.c_str(), &before), 0);
            ExportCase c;
            c.format = format;
            ASSERT_EQ(Export(c, target), 0);
            struct stat after {};
            ASSERT_EQ(::stat(file.c_str(), &after), 0);
            EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not rewritten";
            EXPECT_EQ(after.st_mode & 07777, 0640u);
            EXPECT_EQ(after.st_uid, otherUser);
            EXPECT_EQ(after.st_gid, otherGroup);
            EXPECT_GT(after.st_size, 16);
        }
    }
}

TEST_F(ExportWritersTest, AnOutputProfileNeitherGrayNorRgbIsRefusedBeforeTheTargetExists) {
    const std::string cmyk = RegisterProfile(ProfileOfSize("Test Press CMYK", 0, true));
    for (int32_t format : {0, 1}) {
        ExportCase c;
        c.format = format;
        c.colorMode = 0;
        c.profileName = cmyk;
        const std::string target = folder_ / (format == 0 ? "cmyk.tif" : "cmyk.jpg");
        EXPECT_EQ(Export(c, target), 2807);
        EXPECT_TRUE(FolderNames(folder_.Path()).size() <= 2u) << "only the Exif sources";
        EXPECT_TRUE(ReadFile(target).empty());
    }
}

TEST_F(ExportWritersTest, AnOutputProfileTheEngineDoesNotHoldIsEmbeddedNowhere) {
    for (int32_t format : {0, 1}) {
        SCOPED_TRACE(format);
        ExportCase c;
        c.format = format;
        c.colorMode = 0;
        c.profileName = "A Profile Nobody Registered";
        const std::string path = folder_ / (format == 0 ? "unknown.tif" : "unknown.jpg");
        ASSERT_EQ(Export(c, path), 0);
        const auto file = ReadFile(path);
        if (format == 0) {
            TiffWalker walker(file);
            EXPECT_FALSE(walker.Has(walker.Chain()[0], 34675));
            EXPECT_EQ(walker.Number(walker.Chain()[0], 277), 3u) << "the output keeps its format";
        } else {
            for (const Segment& s : JpegSegments(file)) EXPECT_NE(s.marker, 0xE2) << "no APP2";
        }
    }
}

// A profile is embedded only over pixels rendered through it: the linear copy and the gray
// look carry none, whatever profile the settings name.
TEST_F(ExportWritersTest, TheProfileIsEmbeddedOnlyWhenItDescribesThePixels) {
    const std::string profile = RegisterProfile(ProfileOfSize("Test Output Wide", 0));
    for (int32_t format : {0, 1}) {
        for (int32_t mode : {0, 1, 2}) {
            SCOPED_TRACE(std::string(format == 0 ? "TIFF" : "JPEG") + " colour mode " + std::to_string(mode));
            ExportCase c;
            c.format = format;
            c.colorMode = mode;
            c.profileName = profile;
            const std::string path = folder_ / (format == 0 ? "profile.tif" : "profile.jpg");
            ASSERT_EQ(Export(c, path), 0);
            const auto file = ReadFile(path);
            bool embedded = false;
            if (format == 0) {
                TiffWalker walker(file);
                embedded = walker.Has(walker.Chain()[0], 34675);
            } else {
                for (const Segment& s : JpegSegments(file)) embedded = embedded || s.marker == 0xE2;
            }
            EXPECT_EQ(embedded, mode == 0);
        }
    }
}

// Gray rendered through a gray output profile is what that profile describes: both formats
// embed it and write one sample (the JPEG one component). Its linear copy is described by
// no profile.
TEST_F(ExportWritersTest, AGrayProfileIsEmbeddedInGrayExports) {
    const std::vector<uint8_t> gray = ExportWriting::ProfileBytes("Talvo Gray");
    ASSERT_FALSE(gray.empty()) << "the gray output profile is registered by its name";
    for (int32_t format : {0, 1}) {
        for (int32_t mode : {1, 2}) {
            SCOPED_TRACE(std::string(format == 0 ? "TIFF" : "JPEG") + " colour mode " + std::to_string(mode));
            ExportCase c;
            c.format = format;
            c.colorMode = mode;
            c.profileName = "Talvo Gray";
            const std::string path = folder_ / (format == 0 ? "gray.tif" : "gray.jpg");
            ASSERT_EQ(Export(c, path), 0);
            const auto file = ReadFile(path);
            std::vector<uint8_t> embedded;
            uint32_t samples = 0;
            if (format == 0) {
                TiffWalker walker(file);
                samples = walker.Number(walker.Chain()[0], 277);
                if (walker.Has(walker.Chain()[0], 34675)) {
                    const FileEntry icc = walker.Find(walker.Chain()[0], 34675);
                    embedded.assign(file.begin() + icc.value, file.begin() + icc.value + icc.count);
                }
            } else {
                for (const Segment& s : JpegSegments(file)) {
                    if (s.marker == 0xE2)
                        embedded.assign(file.begin() + s.offset + 18, file.begin() + s.offset + 2 + s.length);
                    if (s.marker == 0xC0) samples = file[s.offset + 9];
                }
            }
            EXPECT_EQ(embedded, mode == 2 ? gray : std::vector<uint8_t>());
            if (mode == 2) {
                EXPECT_EQ(samples, 1u);
            }
            if (format == 1) {
                // Every JPEG file's IFD 0 sites its colour samples; one component gets the
                // value readers assume without the tag.
                const Segment exif = JpegSegments(file)[1];
                ASSERT_EQ(exif.marker, 0xE1);
                TiffWalker walker(file, exif.offset + 10);
                EXPECT_EQ(walker.Number(walker.Chain()[0], 531), samples == 1 ? 1u : 2u);
            }
        }
    }
}

// What the writers cannot write truthfully is refused with words before the target is
// touched, the same in both formats: colour of a monochrome picture, colour through a gray
// profile, an input profile as the output, a scale that leaves no pixel or too many, and a
// folder where no file can be made.
TEST_F(ExportWritersTest, WhatCannotBeWrittenIsRefusedWithWordsInBothFormats) {
    struct Case {
        const char* label;
        std::function<void(ExportCase&)> set;
        int32_t code;
        std::string said;    // %F stands for the folder
        const char* folder;  // a folder of the scratch folder the target goes into; "" for none
        std::function<std::unique_ptr<Platform::ScopedFsFault>(const std::string&)> fault;
    };
    const Case cases[] = {
        {"colour of a monochrome picture",
         [](ExportCase& c) {
             c.colour = false;
             c.colorMode = 0;
             c.profileName = "Talvo TLX RGB";
         },
         1727,
         "the picture is monochrome and has no colour mode 0 (colour through the output profile): export it in "
         "colour mode 1 (linear) or 2 (gray); nothing was written",
         "", nullptr},
        {"colour through a gray profile",
         [](ExportCase& c) {
             c.colorMode = 0;
             c.profileName = "Talvo Gray";
         },
         1727,
         "the output profile \"Talvo Gray\" is a gray profile, which colour mode 0 (colour) cannot render into: "
         "export in colour mode 2 (gray) with it; nothing was written",
         "", nullptr},
        {"an input profile as the output",
         [](ExportCase& c) {
             c.colorMode = 2;
             c.profileName = "Talvo TLX Portrait Look";
         },
         1728,
         "the profile \"Talvo TLX Portrait Look\" is an input profile, not an output profile; nothing was written", "",
         nullptr},
        {"no pixel left",
         [](ExportCase& c) {
             c.width = 17;
             c.height = 13;
             c.scaling = true;
             c.percent = 1;
         },
         2804, "scaling the 17 x 13 picture to 1% yields no pixel; nothing was written", "", nullptr},
        {"too many pixels",
         [](ExportCase& c) {
             c.scaling = true;
             c.percent = 1000000;
         },
         2804,
         "scaling the 120 x 80 picture to 1000000% yields 1200000 x 800000 pixels, more than 18000 on a side; "
         "nothing was written",
         "", nullptr},
        {"a crop past the picture's right edge", [](ExportCase& c) { c.crop = PTRect(100, 0, 120, 79); }, 1401,
         "the crop (100, 0) to (120, 79) does not lie in the 120 x 80 picture; nothing was written", "", nullptr},
        {"a missing folder", [](ExportCase&) {}, 1802, "the folder \"%F/missing\" does not exist; nothing was written",
         "missing", nullptr},
        {"a folder that cannot be written", [](ExportCase&) {}, 1802,
         "the folder \"%F/locked\" cannot be written (Permission denied); nothing was written", "locked",
         [](const std::string& folder) {
             return std::make_unique<Platform::ScopedFsFault>(Platform::FsOp::kOpen, EACCES, folder + "/*");
         }},
    };
    for (const Case& k : cases) {
        for (int32_t format : {0, 1}) {
            SCOPED_TRACE(std::string(k.label) + (format == 0 ? ", TIFF" : ", JPEG"));
            ScratchFolder folder;
            std::string place = folder.Path();
            if (std::string(k.folder) == "locked") place = folder.MakeFolder("locked");
            if (std::string(k.folder) == "missing") place = folder / "missing";
            const std::string target = place + (format == 0 ? "/picture.tif" : "/picture.jpg");
            if (*k.folder == '\0') std::ofstream(target) << "an older picture";
            const testsupport::FolderSnapshot before = testsupport::TreeSnapshotOf(folder.Path());
            ExportCase c;
            c.format = format;
            k.set(c);
            std::unique_ptr<Platform::ScopedFsFault> fault = k.fault ? k.fault(place) : nullptr;
            EXPECT_EQ(Export(c, target), k.code);
            fault.reset();
            EXPECT_EQ(testsupport::TreeSnapshotOf(folder.Path()), before) << "the folder is as it was";
            ASSERT_TRUE(lastError_);
            std::string said = k.said;
            if (const size_t at = said.find("%F"); at != std::string::npos) said.replace(at, 2, folder.Path());
            EXPECT_EQ(lastError_->GetText(), said);
            if (*k.folder == '\0') {
                const auto kept = ReadFile(target);
                EXPECT_EQ(std::string(kept.begin(), kept.end()), "an older picture");
                EXPECT_TRUE(image_->Requests().empty()) << "nothing is rendered";
            }
            const auto names = FolderNames(folder.Path());
            EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; }), 0);
        }
    }
}

// The error names its source file without the folders of the machine that built it: the
// TIFF writer's own name and line, the JPEG writer's file name.
TEST_F(ExportWritersTest, AnExportOver18000PixelsIsRefusedBeforeTheTargetExists) {
    for (int32_t format : {0, 1}) {
        SCOPED_TRACE(format);
        ExportCase c;
        c.format = format;
        c.scaling = true;
        c.scalingMode = 0;
        c.percent = 20000;
        const std::string target = folder_ / (format == 0 ? "huge.tif" : "huge.jpg");
        EXPECT_EQ(Export(c, target), 2804);
        EXPECT_TRUE(ReadFile(target).empty());
        ASSERT_TRUE(lastError_);
        EXPECT_EQ(lastError_->GetFile(), format == 0 ? "ExportTIFFImage" : "ExportJPEGImage.cpp");
        if (format == 0) {
            EXPECT_EQ(lastError_->GetLine(), 229);
        }
    }
}

// --- segments ------------------------------------------------------------------------------

TEST(JPEGSegmentsTest, PhotoshopSegmentLengthsAndThePadAfterAnOddIptcResource) {
    std::vector<uint8_t> fresh(4096, 0);
    const auto a = JPEGSegments::Photoshop(fresh.data(), 4096, 300, 0, 0);
    EXPECT_EQ(Be16(a, 2), 4172);
    EXPECT_EQ(a.size(), 4174u);
    std::vector<uint8_t> odd(7, 0x41);
    const auto b = JPEGSegments::Photoshop(odd.data(), 7, 300, 0, 0);
    EXPECT_EQ(Be32(b, 18 + 8), 7u) << "the resource keeps its real size";
    EXPECT_EQ(b[18 + 12 + 7], 0) << "one pad byte";
    EXPECT_EQ(std::memcmp(&b[18 + 12 + 8], "8BIM", 4), 0) << "the next resource where readers look";
    EXPECT_EQ(Be16(b, 2), b.size() - 2);
    const auto none = JPEGSegments::Photoshop(nullptr, 0, 300, 0, 1);
    EXPECT_EQ(Be16(none, 2), 64);
    EXPECT_EQ(Be16(none, none.size() - 8), 8) << "quality value of kind 1";
    std::vector<uint8_t> huge(0xFFFD, 0);
    EXPECT_TRUE(JPEGSegments::Photoshop(huge.data(), 0xFFF0, 300, 0, 0).empty()) << "too long: left out";
}

TEST(JPEGSegmentsTest, ResolutionInfoPerInchAndPerCentimetre) {
    EXPECT_EQ(JPEGSegments::ResolutionInfo(300, 0),
              (std::vector<uint8_t>{0x01, 0x2C, 0, 0, 0, 1, 0, 1, 0x01, 0x2C, 0, 0, 0, 1, 0, 1}));
    const auto cm = JPEGSegments::ResolutionInfo(300, 1);
    EXPECT_EQ(Be32(cm, 0), 49938432u);
    EXPECT_EQ(Be16(cm, 4), 2);
    EXPECT_EQ(Be16(cm, 14), 2);
    EXPECT_EQ(JPEGSegments::QualityValue(0), 10);
    EXPECT_EQ(JPEGSegments::QualityValue(1), 8);
    EXPECT_EQ(JPEGSegments::QualityValue(2), 6);
    EXPECT_EQ(JPEGSegments::QualityValue(7), 8);
}

TEST(JPEGSegmentsTest, TheSettingsSegmentEndsEvenAndLeavesOutWhatCannotFit) {
    const auto even = JPEGSegments::CameraSettings("ab");
    EXPECT_EQ(Be16(even, 2), 38);
    EXPECT_EQ(even.size(), 40u);
    EXPECT_EQ(even.back(), 0);
    const auto odd = JPEGSegments::CameraSettings("abc");
    EXPECT_EQ(Be16(odd, 2), 40);
    EXPECT_EQ(std::vector<uint8_t>(odd.end() - 3, odd.end()), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(Be32(odd, 10 + 14), 3u) << "the count holds no NUL";
    EXPECT_TRUE(JPEGSegments::CameraSettings(std::string(65500, 'x')).empty());
    EXPECT_TRUE(JPEGSegments::CameraSettings("").empty());
}

TEST(JPEGSegmentsTest, ProfilesGoInChunksOf32000AndNotBeyond255) {
    struct Case {
        uint64_t size;
        size_t chunks;
    };
    for (const Case& c :
         {Case{64000, 2}, Case{64001, 3}, Case{1, 1}, Case{255ull * 32000, 255}, Case{255ull * 32000 + 1, 0}}) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> profile(c.size, 0x5A);
        const auto bytes = JPEGSegments::IccProfile(profile.data(), profile.size());
        EXPECT_EQ(bytes.size(), c.size * (c.chunks ? 1 : 0) + 18 * c.chunks);
        if (c.chunks == 0) continue;
        EXPECT_EQ(bytes[16], 1);
        EXPECT_EQ(bytes[17], c.chunks);
        const uint64_t last = c.size - (c.chunks - 1) * 32000;
        EXPECT_EQ(Be16(bytes, bytes.size() - last - 18 + 2), last + 16);
    }
}

TEST(JPEGSegmentsTest, EachSizeNumberIsReplacedWhenItDiffers) {
    const std::string text = "Camera:  TLX\nWidth:  3000\nHeight:  2000";
    struct Case {
        int32_t w, h;
        const char* expected;
    };
    const Case cases[] = {
        {1500, 1000, "Camera:  TLX\nWidth:  1500\nHeight:  1000"},
        {3000, 1000, "Camera:  TLX\nWidth:  3000\nHeight:  1000"},
        {10000, 7000, "Camera:  TLX\nWidth:  10000\nHeight:  7000"},
        {3000, 2000, "Camera:  TLX\nWidth:  3000\nHeight:  2000"},
    };
    for (const Case& c : cases) EXPECT_EQ(JPEGSegments::ReplaceImageSizeInText(text, c.w, c.h), c.expected);
    EXPECT_EQ(JPEGSegments::ReplaceImageSizeInText("Width: none", 5, 6), "Width: none");
    EXPECT_EQ(JPEGSegments::ReplaceImageSizeInText("Height: 10 Width: 20", 5, 6), "Height: 6 Width: 5");
}

}  // namespace
