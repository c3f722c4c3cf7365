// An IPTC record or a resolution written into a camera JPEG file of a folder grows or shrinks the
// file: the new file is written beside the picture and put in its place whole. Whatever stops the
// write (a full disk, a flush or a rename refused, a kill at any moment) leaves the picture byte
// for byte as it was, or the new one whole; and the image follows its file, so that the same
// write, tried again, gives the file a clean write gives.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "platform/testing/ScopedFsFault.h"
#include "platform/testing/ScopedFsRoom.h"
#include "sim/rawgen/CameraJpegBuilder.h"
#include "sim/rawgen/Irb8bimBuilder.h"
#include "tests/support/camera_sdk/KilledCopies.h"
#include "tests/support/common/FolderSnapshot.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Platform::FsOp;
using Platform::ScopedFsFault;

constexpr const char* kName = "EDIT.JPG";

Bytes CameraJpeg(bool withApp13)
{
    rawgen::CameraJpegOptions o;
    o.width = 320;
    o.height = 200;
    o.jfif = true;
    o.app8 = rawgen::App8Form::IForm;
    if (withApp13)
        o.app13 = rawgen::Irb8bimBuilder().AddIptc(rawgen::IptcRecords({{5, "Pier"}})).AddResolutionInfo(300).Build();
    return rawgen::CameraJpegBuilder(o).Build();
}

// A write into an open image of the file: its answer.
struct JpegWrite {
    const char* what;
    bool withApp13;
    std::function<int32_t(SdkImageDescriptor&)> write;
};

const Bytes& LongRecord()
{
    static const Bytes record =
        rawgen::IptcRecords({{5, "Lighthouse"}, {120, std::string(20000, 'c')}, {25, "evening"}});
    return record;
}

int32_t WriteIptc(SdkImageDescriptor& image)
{
    return DCSetExtension(&image, 26, LongRecord().size(), reinterpret_cast<uintptr_t>(LongRecord().data()), 0, 0, 0);
}

int32_t WriteResolution(SdkImageDescriptor& image)
{
    const int32_t set = DCSetExtension(&image, 29, 200, 1, 0, 0, 0);
    return set != 0 ? set : DCSaveProcessParameters(&image);
}

const JpegWrite kWrites[] = {
    {"an IPTC record into a file without an APP13 segment", false, WriteIptc},
    {"an IPTC record of another size into a file with one", true, WriteIptc},
    {"a resolution into a file without an APP13 segment", false, WriteResolution},
};

class CameraJpegRewrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        const SdkVersionRecord version{2, 1, 2, 0, 28};
        ASSERT_EQ(DCOpenDriver(&version, DC_OPEN_WITHOUT_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);
    }
    void TearDown() override
    {
        Close();
        while (DCCloseDriver() == 0) {
        }
    }

    // The picture in a folder of its own, opened as an image of a folder source.
    void Open()
    {
        std::memset(&source_, 0, sizeof source_);
        source_.type = DC_DESCRIPTOR_FOLDER;
        std::snprintf(source_.location.path, sizeof source_.location.path, "%s", folder_.Path().c_str());
        ASSERT_EQ(DCOpenSource(&source_), 0);
        ASSERT_EQ(DCOpenImage(&source_, -1, kName, &image_), 0);
    }
    void Close()
    {
        if (image_.handle != 0) {
            EXPECT_EQ(DCCloseImage(&image_), 0);
        }
        if (source_.handle != 0) {
            EXPECT_EQ(DCCloseSource(&source_), 0);
        }
        image_ = {};
        source_ = {};
    }
    void Lay(const Bytes& picture)
    {
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
            std::filesystem::remove_all(entry.path());
        folder_.Write(kName, std::string(picture.begin(), picture.end()));
    }
    Bytes Picture() const
    {
        const std::string bytes = ScratchFolder::Read(folder_ / kName);
        return Bytes(bytes.begin(), bytes.end());
    }
    // The file the write gives when nothing stops it.
    Bytes WrittenCleanly(const JpegWrite& w, const Bytes& picture)
    {
        Lay(picture);
        Open();
        EXPECT_EQ(w.write(image_), 0);
        Close();
        return Picture();
    }

    ScratchFolder folder_;
    SdkSourceDescriptor source_{};
    SdkImageDescriptor image_{};
};

TEST_F(CameraJpegRewrite, AWriteThatCannotFinishLeavesThePictureByteForByte)
{
    struct Stop {
        const char* what;
        FsOp op;
        int err;
        int32_t answer;
    };
    const Stop stops[] = {
        {"the disk is full", FsOp::kWrite, ENOSPC, 112},
        {"the flush fails", FsOp::kSync, EIO, 31},
        {"the placing is refused", FsOp::kRename, EIO, 31},
    };
    for (const JpegWrite& w : kWrites) {
        const Bytes picture = CameraJpeg(w.withApp13);
        const Bytes written = WrittenCleanly(w, picture);
        ASSERT_NE(written, picture);
        for (const Stop& stop : stops) {
            // Each call of the kind in turn, until the write meets none left to stop it.
            for (int skip = 0;; ++skip) {
                SCOPED_TRACE(std::string(w.what) + ", " + stop.what + " at call " + std::to_string(skip + 1));
                Lay(picture);
                Open();
                const testsupport::FolderSnapshot before = testsupport::SnapshotOf(folder_.Path());
                int hits = 0;
                int32_t answer = 0;
                {
                    const ScopedFsFault fault(stop.op, stop.err, {}, 1, skip);
                    answer = w.write(image_);
                    hits = fault.Hits();
                }
                if (hits == 0) {
                    EXPECT_EQ(answer, 0);
                    Close();
                    EXPECT_EQ(Picture(), written);
                    break;
                }
                EXPECT_EQ(answer, stop.answer);
                // The picture as it was, nothing added; only a folder that cannot be flushed once
                // the new file took the old one's place leaves the new one, whole.
                const testsupport::FolderSnapshot after = testsupport::SnapshotOf(folder_.Path());
                const testsupport::FolderSnapshot landed{{kName, testsupport::DigestOf(written)}};
                EXPECT_TRUE(after == before || (stop.op == FsOp::kSync && after == landed));
                // The image follows its file: the same write now gives what a clean write gives.
                EXPECT_EQ(w.write(image_), 0);
                Close();
                EXPECT_EQ(Picture(), written);
            }
        }
    }
}

// A disk with room for half the picture: the write answers that the disk is full (112) and
// the picture stays byte for byte, never cut off where the room ran out.
TEST_F(CameraJpegRewrite, ADiskThatFillsUpHalfWayKeepsThePictureByteForByte)
{
    for (const JpegWrite& w : kWrites) {
        SCOPED_TRACE(w.what);
        const Bytes picture = CameraJpeg(w.withApp13);
        const Bytes written = WrittenCleanly(w, picture);
        Lay(picture);
        Open();
        const testsupport::FolderSnapshot before = testsupport::SnapshotOf(folder_.Path());
        {
            const Platform::ScopedFsRoom room(folder_ / "*", picture.size() / 2);
            EXPECT_EQ(w.write(image_), 112);
            EXPECT_EQ(room.Left(), 0u);
        }
        EXPECT_EQ(testsupport::SnapshotOf(folder_.Path()), before);
        EXPECT_EQ(w.write(image_), 0);
        Close();
        EXPECT_EQ(Picture(), written);
    }
}

// A client killed at every moment of the write in turn: the picture's name holds the old file
// byte for byte or the new one whole, never a file cut off half way.
TEST_F(CameraJpegRewrite, AKilledWriteLeavesTheOldPictureOrTheNewOneWhole)
{
    for (const JpegWrite& w : kWrites) {
        SCOPED_TRACE(w.what);
        const Bytes picture = CameraJpeg(w.withApp13);
        const Bytes written = WrittenCleanly(w, picture);
        Lay(picture);
        const auto write = [&] {
            Open();
            w.write(image_);
            Close();
        };
        const int kills = sdktest::KillAtEveryMoment(write, [&](const std::string& moment) {
            SCOPED_TRACE(moment);
            const Bytes now = Picture();
            EXPECT_TRUE(now == picture || now == written) << "a picture of " << now.size() << " bytes";
            Lay(picture);
        });
        // The new file's write and the four steps of putting it in the old one's place.
        EXPECT_EQ(kills, 5);
    }
}

}  // namespace
