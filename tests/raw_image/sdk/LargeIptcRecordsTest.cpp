// IPTC records of camera JPEG files written through the C interface, of every size a Photoshop
// segment holds: a write that is accepted leaves a file that opens again, from its folder and
// by its path, with the record and the picture as they were written; a record the segment
// cannot hold is refused and the file keeps every byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sim/rawgen/CameraJpegBuilder.h"
#include "sim/rawgen/Irb8bimBuilder.h"
#include "tests/support/camera_sdk/FolderImageTest.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kIptcExtension = 26;
constexpr uint32_t kLargestIptcRecord = 64436;  // the Photoshop segment's 16-bit length holds no more

struct StoredIptcRecord {
    uint32_t length, zero, flags, padding;
    const uint8_t* data;
};

// An IPTC record of exactly `size` bytes (at least 20): keywords of up to 1000 bytes each.
Bytes IptcOfSize(uint32_t size)
{
    std::vector<std::pair<uint8_t, std::string>> keywords;
    constexpr uint32_t kDatasetHead = 5;
    uint32_t left = size - static_cast<uint32_t>(rawgen::IptcRecords({}).size());
    while (left > 0) {
        // No remainder too small for a dataset of its own.
        const uint32_t text = left <= kDatasetHead + 1000                   ? left - kDatasetHead
                              : left - (kDatasetHead + 1000) < kDatasetHead ? 500
                                                                            : 1000;
        keywords.emplace_back(25, std::string(text, static_cast<char>('a' + keywords.size() % 26)));
        left -= kDatasetHead + text;
    }
    return rawgen::IptcRecords(keywords);
}

// Where the Exif block starts in a JPEG file.
size_t ExifPosition(const std::string& file)
{
    const size_t exif = file.find(std::string("Exif\0\0", 6));
    return exif == std::string::npos ? 0 : exif - 4;
}

class LargeIptcRecords : public FolderImageTest {
protected:
    static int32_t SetIptc(SdkImageDescriptor& image, const Bytes& iptc)
    {
        return DCSetExtension(&image, kIptcExtension, iptc.size(), reinterpret_cast<uintptr_t>(iptc.data()), 0, 0, 0);
    }

    static Bytes StoredIptc(SdkImageDescriptor& image)
    {
        StoredIptcRecord record{};
        EXPECT_EQ(DCGetExtension(&image, kIptcExtension, &record), 0);
        return record.data != nullptr ? Bytes(record.data, record.data + record.length) : Bytes{};
    }

    // The record as stored: its bytes, then zeros up to a multiple of four.
    static Bytes Padded(Bytes iptc)
    {
        iptc.resize((iptc.size() + 3) / 4 * 4, 0);
        return iptc;
    }
};

// With a JFIF segment in front, without one (the Photoshop segment is then the file's first),
// with an older Photoshop segment that the new one replaces, and in a file of a camera line
// whose TIFF structure carries no header length (its header is what the first bytes hold).
TEST_F(LargeIptcRecords, EveryAcceptedWriteOpensAgainWithItsRecordAndPicture)
{
    struct Case {
        const char* name;
        uint32_t size;
        bool jfif;
        bool olderRecord;
        bool noHeaderLength;
    };
    const Case cases[] = {
        {"A7000.JPG", 7000, true, false, false},
        {"B7200.JPG", 7200, false, false, false},
        {"C7300.JPG", 7300, true, true, false},
        {"D8192.JPG", 8192, false, true, false},
        {"E20000.JPG", 20000, true, false, false},
        {"F64436.JPG", kLargestIptcRecord, false, false, false},
        {"G64436.JPG", kLargestIptcRecord, true, true, false},
        {"H7100.JPG", 7100, true, false, true},
        {"I30000.JPG", 30000, false, true, true},
    };
    for (const Case& c : cases) {
        rawgen::CameraJpegOptions o;
        o.width = 48;
        o.height = 32;
        o.jfif = c.jfif;
        if (c.noHeaderLength) {
            o.model = "TLXE3";
            o.headerLengthWord = false;
        }
        if (c.olderRecord)
            o.app13 =
                rawgen::Irb8bimBuilder().AddIptc(rawgen::IptcRecords({{5, "Pier"}})).AddResolutionInfo(300).Build();
        folder_.Write(c.name, AsText(rawgen::CameraJpegBuilder(o).Build()));
    }
    ASSERT_EQ(DCOpenSource(&source_), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes iptc = IptcOfSize(c.size);
        ASSERT_EQ(iptc.size(), c.size);
        SdkImageDescriptor image{};
        ASSERT_EQ(DCOpenImage(&source_, -1, c.name, &image), 0);
        const Bytes picture = RenderWholeImage(image);
        ASSERT_EQ(SetIptc(image, iptc), 0);
        EXPECT_EQ(DCCloseImage(&image), 0);
        const std::string file = ScratchFolder::Read(folder_ / c.name);
        if (c.size >= 7200) {
            EXPECT_GT(ExifPosition(file), 8192u) << "the record pushes the Exif block past 8 KiB";
        }

        // Listed by the folder as a JPEG file, and opened alone by its path.
        SdkImageDescriptor listed{}, byPath{};
        ASSERT_EQ(DCOpenImage(&source_, -1, c.name, &listed), 0);
        EXPECT_EQ(listed.entryKind, 1);
        EXPECT_EQ(StoredIptc(listed), Padded(iptc));
        EXPECT_EQ(RenderWholeImage(listed), picture);
        EXPECT_EQ(DCCloseImage(&listed), 0);
        ASSERT_EQ(DCOpenImageFile((folder_ / c.name).c_str(), &byPath), 0);
        EXPECT_EQ(StoredIptc(byPath), Padded(iptc));
        EXPECT_EQ(DCCloseImage(&byPath), 0);
    }
}

TEST_F(LargeIptcRecords, ARecordTheSegmentCannotHoldIsRefusedAndTheFileKeepsEveryByte)
{
    rawgen::CameraJpegOptions o;
    o.jfif = true;
    o.app13 = rawgen::Irb8bimBuilder().AddIptc(IptcOfSize(9000)).AddResolutionInfo(300).Build();
    const std::string path = folder_.Write("KEPT.JPG", AsText(rawgen::CameraJpegBuilder(o).Build()));
    const std::string before = ScratchFolder::Read(path);
    ASSERT_EQ(DCOpenSource(&source_), 0);
    SdkImageDescriptor image{};
    ASSERT_EQ(DCOpenImage(&source_, -1, "KEPT.JPG", &image), 0);
    const Bytes stored = StoredIptc(image);
    for (uint32_t size : {kLargestIptcRecord + 1, 65536u, 200000u}) {
        SCOPED_TRACE(size);
        const Bytes iptc = IptcOfSize(size);
        EXPECT_EQ(SetIptc(image, iptc), 0x6F1E);
        EXPECT_EQ(StoredIptc(image), stored) << "the image keeps the record of its file";
        EXPECT_TRUE(ScratchFolder::Read(path) == before) << "not a byte of the file changed";
    }
    EXPECT_EQ(DCCloseImage(&image), 0);
    EXPECT_TRUE(ScratchFolder::Read(path) == before);
    SdkImageDescriptor again{};
    ASSERT_EQ(DCOpenImageFile(path.c_str(), &again), 0);
    EXPECT_EQ(StoredIptc(again), stored);
    EXPECT_EQ(DCCloseImage(&again), 0);
}

}  // namespace
