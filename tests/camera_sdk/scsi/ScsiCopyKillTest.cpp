// A client killed while DCCopyImageToFolder copies a picture of the SCSI camera's card with its
// sound note, at every moment of the copy in turn: the picture's name and the note's hold
// nothing or the whole file, never a part a client could take for the copy, and the next copy
// saves what is missing (taking away what the killed one left) or, where the picture is whole,
// replaces nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScsiCameraFixture.h"
#include "tests/support/camera_sdk/KilledCopies.h"

using namespace TethrixSdk;

namespace {

class ScsiCopyKillTest : public ScsiCameraFixture {};

TEST_F(ScsiCopyKillTest, AKilledCopyLeavesNoPartOfAPictureOrNoteUnderItsName) {
    constexpr uint32_t kPictureSize = 3 * 0x39000 + 5;  // four chunks of the card's copy
    CameraWithCard({File("IMG00001.TIF", kPictureSize, 1, At(1)), Sound("IMG00001.WAV", 4000, At(1, 30))});
    SdkSourceDescriptor& source = OpenCamera();
    const sdktest::SavedFile picture{"IMG00001.TIF", hostfix::PatternFile::Bytes(kPictureSize, 1)};
    const sdktest::SavedFile note{"IMG00001.WAV", hostfix::WavWriter::Build(4000, 8000, At(1, 30))};
    const auto copy = [&] { return DCCopyImageToFolder(&source, 0, host_.Path().c_str(), nullptr, 1); };
    const int kills = sdktest::KillAtEveryMoment([&] { copy(); },
                                                 [&](const std::string& moment) {
                                                     SCOPED_TRACE(moment);
                                                     sdktest::ExpectNoPartLeft(host_.Path(), picture, note, copy);
                                                 });
    // At each of four chunks and the note written, and each of the two files at every step of
    // its placing.
    EXPECT_EQ(kills, 15);
}

}  // namespace
