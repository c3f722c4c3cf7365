// A client of the exported interface and a SCSI camera, end to end: find and open the
// camera, list its card, copy every image with its sounds to the computer, take a picture,
// delete, recover an erased image and format.
#include <gtest/gtest.h>

#include "ScsiCameraFixture.h"

using namespace TethrixSdk;

namespace {

class ScsiEndToEndTest : public ScsiCameraFixture {
protected:
    std::vector<fatgen::FatFileSpec> Files() {
        fatgen::FatFileSpec erased = File("IMG00004.TIF", 70000, 4, At(4));
        erased.erased = fatgen::Erased::kFreeChain;
        fatgen::FatFileSpec fragmented = File("IMG00002.TIF", 0x39000 + 1, 2, At(2));
        fragmented.fragmented = true;
        return {File("IMG00001.TIF", 200000, 1, At(1)), Sound("IMG00001.WAV", 4000, At(1, 30)), fragmented,
                File("IMG00003.JPG", 30000, 3, At(3)),  Sound("IMG00003.WAV", 100, At(3, 10)),  erased};
    }
};

TEST_F(ScsiEndToEndTest, ListsCopiesCapturesDeletesRecoversAndFormats) {
    auto camera = CameraWithCard(Files());
    SdkSourceDescriptor& source = OpenCamera();
    EXPECT_EQ(ListedNames(source), (std::vector<std::string>{"IMG00001.TIF", "IMG00002.TIF", "IMG00003.JPG"}));

    for (int32_t number = 0; number < 3; ++number) {
        ASSERT_EQ(DCCopyImageToFolder(&source, number, host_.Path().c_str(), nullptr, 1), 0) << number;
    }
    EXPECT_EQ(host_.Names(), (std::vector<std::string>{"IMG00001.TIF", "IMG00001.WAV", "IMG00002.TIF", "IMG00003.JPG",
                                                       "IMG00003.WAV"}));
    EXPECT_EQ(host_.Read("IMG00001.TIF"), hostfix::PatternFile::Bytes(200000, 1));
    EXPECT_EQ(host_.Read("IMG00002.TIF"), hostfix::PatternFile::Bytes(0x39000 + 1, 2));
    EXPECT_EQ(host_.Read("IMG00003.JPG"), hostfix::PatternFile::Bytes(30000, 3));
    EXPECT_EQ(host_.Read("IMG00001.WAV"), hostfix::WavWriter::Build(4000, 8000, At(1, 30)));
    EXPECT_EQ(DCCopyImageToFolder(&source, 0, host_.Path().c_str(), nullptr, 1), 80) << "no copy replaces a file";

    ASSERT_EQ(DCCaptureImage(&source), 0);
    SdkPollRecord poll = Poll(source);
    EXPECT_EQ(poll.words[6], 1);
    EXPECT_EQ(poll.words[3], 1);
    ASSERT_EQ(ListedNames(source).size(), 4u);
    hostfix::FolderFixture memory;
    ASSERT_EQ(DCCopyImageToFolder(&source, 2, (memory.Path() + "/PICTURE.TIF").c_str(), nullptr, 0), 0);
    EXPECT_EQ(memory.Read("PICTURE.TIF"), camera->MemoryImages()[0]);

    ASSERT_EQ(DCDeleteImage(&source, 0, nullptr), 0);
    Poll(source);
    EXPECT_EQ(ListedNames(source), (std::vector<std::string>{"IMG00002.TIF", "", "IMG00003.JPG"}));
    EXPECT_FALSE(fatgen::FatCardChecker::ReadFile(camera->Card(), "IMG00001.WAV")) << "the sound went with its image";
    EXPECT_TRUE(fatgen::FatCardChecker::Check(camera->Card()).Clean());

    // Recovery brings back every erased picture and sound whose clusters are still free.
    ASSERT_EQ(DCRecoverCameraDisk(&source), 0);
    Poll(source);
    EXPECT_EQ(ListedNames(source),
              (std::vector<std::string>{"DMG00001.TIF", "IMG00002.TIF", "DMG00004.TIF", "", "IMG00003.JPG"}));
    const fatgen::FatCheckReport report = fatgen::FatCardChecker::Check(camera->Card());
    EXPECT_TRUE(report.Clean()) << report.Text();
    EXPECT_EQ(fatgen::FatCardChecker::ReadFile(camera->Card(), "DMG00004.TIF"), hostfix::PatternFile::Bytes(70000, 4));
    EXPECT_EQ(fatgen::FatCardChecker::ReadFile(camera->Card(), "DMG00001.TIF"), hostfix::PatternFile::Bytes(200000, 1));
    EXPECT_EQ(fatgen::FatCardChecker::ReadFile(camera->Card(), "DMG00001.WAV"),
              hostfix::WavWriter::Build(4000, 8000, At(1, 30)));

    std::vector<int32_t> states;
    DCProgressRecord progress{[](int32_t state, int32_t, int32_t, void* user) {
                                  static_cast<std::vector<int32_t>*>(user)->push_back(state);
                                  return 1;
                              },
                              &states};
    ASSERT_EQ(DCFormatCameraDiskWithProgressCB(&source, &progress), 0);
    EXPECT_EQ(states.front(), 0);
    EXPECT_EQ(states.back(), 2);
    poll = Poll(source);
    EXPECT_EQ(ListedNames(source), (std::vector<std::string>{""}));
    EXPECT_EQ(poll.words[5], 0);
    EXPECT_EQ(poll.words[7], 1);
    EXPECT_TRUE(fatgen::FatCardChecker::Check(camera->Card()).Clean());
    EXPECT_EQ(DCCloseSource(&source), 0);
}

TEST_F(ScsiEndToEndTest, ACancelledCopyLeavesNoFile) {
    CameraWithCard(Files());
    SdkSourceDescriptor& source = OpenCamera();
    DCProgressRecord progress{[](int32_t state, int32_t, int32_t, void*) { return state == 0 ? 1 : 0; }, nullptr};
    EXPECT_EQ(DCCopyImageToFolderWithProgressCB(&source, 0, host_.Path().c_str(), nullptr, 1, &progress), 0x4205);
    EXPECT_TRUE(host_.Names().empty());
}

TEST_F(ScsiEndToEndTest, ACardThatCannotBeMountedStillFormats) {
    auto camera = AddCamera();
    SdkSourceDescriptor& source = OpenCamera();
    SdkPollRecord poll = Poll(source);
    EXPECT_EQ(poll.words[7], 0);
    EXPECT_EQ(poll.words[0], 0);
    EXPECT_EQ(DCRecoverCameraDisk(&source), 0x4206);
    EXPECT_EQ(DCFormatCameraDisk(&source), 0);
    poll = Poll(source);
    EXPECT_EQ(poll.words[7], 1);
    EXPECT_EQ(poll.words[5], 0);
}

TEST_F(ScsiEndToEndTest, AnExchangedCardIsMountedAgain) {
    auto camera = CameraWithCard(Files());
    SdkSourceDescriptor& source = OpenCamera();
    auto other = std::make_shared<simscsi::SectorStore>(camera->Config().geometry);
    fatgen::FatCardImageBuilder(camera->Config().geometry).AddFile(File("OTHER001.TIF", 5000, 8, At(8))).Build(*other);
    camera->ExchangeCard(other);
    const SdkPollRecord poll = Poll(source);
    EXPECT_EQ(poll.words[8], 1);
    EXPECT_EQ(poll.words[6], 1);
    EXPECT_EQ(ListedNames(source), (std::vector<std::string>{"OTHER001.TIF"}));
    camera->RemoveCard();
    const SdkPollRecord gone = Poll(source);
    EXPECT_EQ(gone.words[7], 0);
    EXPECT_EQ(gone.words[5], -1);
    EXPECT_EQ(gone.words[1], -1);
    EXPECT_TRUE(ListedNames(source).empty());
}

}  // namespace
