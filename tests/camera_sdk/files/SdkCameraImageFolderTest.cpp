// Which sound files belong to which image, and how an open image serves them.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "FolderSourceFixture.h"
#include "WavWriter.h"
#include "camera_sdk/files/SdkCameraImageFolder.h"
#include "camera_sdk/files/SdkFileSource.h"
#include "platform/LastError.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

class SdkCameraImageFolderTest : public FolderSourceFixture {
protected:
    // Opens the folder as a source object of the test's own (not through the C interface).
    SdkFileSource& Source() {
        source_ = std::make_unique<SdkFileSource>(folder_.Path(), FolderDescriptor(folder_.Path()));
        SdkSourceDescriptor descriptor = FolderDescriptor(folder_.Path());
        EXPECT_EQ(source_->Open(&descriptor), 0);
        return *source_;
    }

    static std::vector<std::string> SoundsOf(SdkFileSource& source, int32_t index) {
        SdkCameraImageFolder sounds(&source, index, "wav");
        std::vector<std::string> names;
        SdkSoundInfo info{};
        for (int32_t i = 0; sounds.GetInfo(i, &info) == 0; ++i) names.push_back(info.name);
        EXPECT_EQ(names.size(), sounds.GetCount());
        return names;
    }

    void TearDown() override {
        if (source_) {
            EXPECT_EQ(source_->Close(), sdk_status::kOk);
        }
        FolderSourceFixture::TearDown();
    }

    std::unique_ptr<SdkFileSource> source_;
};

using Names = std::vector<std::string>;

TEST_F(SdkCameraImageFolderTest, ASoundBelongsToTheImageTakenLastBeforeIt) {
    folder_.AddPattern("A.TIF", 10, At(10, 0));
    folder_.AddPattern("B.TIF", 10, At(10, 5));
    folder_.AddWav("EARLY.WAV", 10, At(9, 58));
    folder_.AddWav("MIDDLE.WAV", 10, At(10, 2));
    folder_.AddWav("LATE.WAV", 10, At(10, 7));
    folder_.AddWav("ATB.WAV", 10, At(10, 5));  // taken with B
    SdkFileSource& source = Source();
    EXPECT_EQ(SoundsOf(source, 0), (Names{"EARLY.WAV", "MIDDLE.WAV"}));
    EXPECT_EQ(SoundsOf(source, 1), (Names{"ATB.WAV", "LATE.WAV"}));
}

TEST_F(SdkCameraImageFolderTest, ASoundOlderThanEveryImageBelongsToTheFirst) {
    folder_.AddPattern("A.TIF", 10, At(10, 0));
    folder_.AddPattern("B.TIF", 10, At(10, 5));
    folder_.AddWav("X.WAV", 10, At(9, 0));
    SdkFileSource& source = Source();
    EXPECT_EQ(SoundsOf(source, 0), (Names{"X.WAV"}));
    EXPECT_EQ(SoundsOf(source, 1), Names{});
}

TEST_F(SdkCameraImageFolderTest, ImagesOfOneSecondShareTheirSoundsByName) {
    folder_.AddPattern("IMG00010.TIF", 10, At(10, 0));
    folder_.AddPattern("IMG00011.TIF", 10, At(10, 0));
    folder_.AddPattern("IMG00012.TIF", 10, At(10, 0));
    folder_.AddWav("IMG00011.WAV", 10, At(10, 0));
    folder_.AddWav("img00012.wav", 10, At(10, 0));
    folder_.AddWav("IMG0010.WAV", 10, At(10, 0));    // 11 characters: never by name
    folder_.AddWav("IMG000100.WAV", 10, At(10, 0));  // 13 characters: never by name
    SdkFileSource& source = Source();
    EXPECT_EQ(SoundsOf(source, 0), Names{});
    EXPECT_EQ(SoundsOf(source, 1), (Names{"IMG00011.WAV"}));
    // The last of the tie: its own name, and the nameless ones that no earlier image claims.
    EXPECT_EQ(SoundsOf(source, 2), (Names{"IMG000100.WAV", "IMG0010.WAV", "img00012.wav"}));
}

TEST_F(SdkCameraImageFolderTest, ASourceOpensTheSoundListOfAnImageByItsName) {
    folder_.AddPattern("A001.TIF", 10, At(10, 0));
    folder_.AddWav("A001.WAV", 10, At(10, 1));
    folder_.AddPattern("B001.TIF", 10, At(10, 5));
    SdkFileSource closed(folder_.Path(), FolderDescriptor(folder_.Path()));
    EXPECT_EQ(closed.OpenCompanionsByName("wav", "A001.TIF"), nullptr);  // no list yet

    SdkFileSource& source = Source();
    SdkSoundInfo info{};
    const std::unique_ptr<SdkCompanionList> sounds = source.OpenCompanionsByName("wav", "a001.tif");
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(sounds->SoundFlag(), 1);
    ASSERT_EQ(sounds->GetSoundInfo(0, &info), 0);
    EXPECT_STREQ(info.name, "A001.WAV");
    // A name that is not listed selects no image: an empty list, not the sounds of another.
    const std::unique_ptr<SdkCompanionList> none = source.OpenCompanionsByName("wav", "C001.TIF");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->SoundFlag(), 0);
    EXPECT_EQ(none->GetSoundInfo(0, &info), sdk_status::kNoSuchSound);
}

TEST(SdkCameraImageFolderNames, MatchOnlyTwelveCharacterNamesByTheirFirstEight) {
    EXPECT_TRUE(SdkCameraImageFolder::NameMatches("IMG00011.WAV", "img00011.tif"));
    EXPECT_FALSE(SdkCameraImageFolder::NameMatches("IMG00012.WAV", "IMG00011.TIF"));
    EXPECT_FALSE(SdkCameraImageFolder::NameMatches("IMG0011.WAV", "IMG0011.TIF"));
    EXPECT_FALSE(SdkCameraImageFolder::NameMatches("IMG000110.WAV", "IMG000110.TIF"));
    EXPECT_FALSE(SdkCameraImageFolder::NameMatches("IMG00011.WAV", ""));
}

// A model of the membership rules, written from their description, against seeded layouts.
Names ModelSoundsOf(const std::vector<std::pair<std::string, uint32_t>>& images,
                    const std::vector<std::pair<std::string, uint32_t>>& sounds, size_t n) {
    const uint32_t c = images[n].second;
    const uint32_t upper = n + 1 < images.size() ? images[n + 1].second : 0xFFFFFFFFu;
    const uint32_t lower = n > 0 ? images[n - 1].second : 0;
    Names owned;
    for (const auto& [name, f] : sounds) {
        bool belongs;
        if (c < f && f < upper) {
            belongs = true;
        } else if (c == upper) {
            belongs = SdkCameraImageFolder::NameMatches(name, images[n].first);
        } else if (f == c) {
            belongs = true;
            if (c == lower && !SdkCameraImageFolder::NameMatches(name, images[n].first)) {
                for (size_t back = 1; back <= 19 && back <= n; ++back) {
                    if (SdkCameraImageFolder::NameMatches(name, images[n - back].first)) {
                        belongs = false;
                        break;
                    }
                }
            }
        } else if (f > c) {
            belongs = upper == 0xFFFFFFFFu;
        } else {
            belongs = lower == 0;
        }
        if (belongs) owned.push_back(name);
    }
    return owned;
}

TEST_F(SdkCameraImageFolderTest, SeededLayoutsFollowTheModel) {
    std::mt19937 random(20011);
    for (int layout = 0; layout < 200; ++layout) {
        hostfix::FolderFixture folder;
        std::vector<std::pair<std::string, uint32_t>> images, sounds;
        // Every fourth layout crowds up to 24 images into one second, so that a tie reaches past
        // the nineteen names the look-back may read.
        const bool crowded = layout % 4 == 0;
        const int imageCount = 1 + int(random() % (crowded ? 24 : 5));
        const int imageMinutes = crowded ? 1 : 4;
        const int soundMinutes = crowded ? 2 : 8;
        const int soundCount = int(random() % 6);
        auto keyOf = [](int64_t time) {
            struct tm local {};
            const time_t t = time;
            localtime_r(&t, &local);
            return uint32_t(((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday)) << 16 |
                   uint32_t(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
        };
        for (int i = 0; i < imageCount; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG%05d.TIF", i);
            const int64_t time = At(10, int(random() % imageMinutes) * 2);
            folder.AddPattern(name, 10, time);
            images.push_back({name, keyOf(time)});
        }
        for (int i = 0; i < soundCount; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, random() % 2 ? "IMG%05d.WAV" : "S%d.WAV", int(random() % imageCount));
            if (folder.Exists(name)) continue;
            const int64_t time = At(10, int(random() % soundMinutes));
            folder.AddWav(name, 10, time);
            sounds.push_back({name, keyOf(time)});
        }
        std::stable_sort(images.begin(), images.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second < b.second : a.first < b.first;
        });
        std::sort(sounds.begin(), sounds.end());
        SdkFileSource source(folder.Path(), FolderDescriptor(folder.Path()));
        SdkSourceDescriptor descriptor = FolderDescriptor(folder.Path());
        ASSERT_EQ(source.Open(&descriptor), 0);
        for (size_t n = 0; n < images.size(); ++n) {
            EXPECT_EQ(SoundsOf(source, int32_t(n)), ModelSoundsOf(images, sounds, n)) << "layout " << layout;
        }
        EXPECT_EQ(source.Close(), sdk_status::kOk);
    }
}

TEST_F(SdkCameraImageFolderTest, AnOpenImageServesItsSoundsThroughTheInterface) {
    folder_.AddPattern("A001.TIF", 9000, At(10, 0));
    folder_.AddWav("A001.WAV", 300, At(10, 1));
    folder_.AddWav("A001B.WAV", 5, At(10, 2));
    SdkSourceDescriptor& source = OpenFolder();
    SdkImageDescriptor& image = OpenImage(source, 0);

    SdkSoundInfo info{};
    ASSERT_EQ(DCGetSoundInfo(&image, 1, &info), 0);
    EXPECT_STREQ(info.name, "A001B.WAV");
    EXPECT_EQ(info.index, 1);
    EXPECT_EQ(info.reserved, 0u);
    EXPECT_EQ(info.size, hostfix::WavWriter::kHeaderBytes + 10);
    EXPECT_EQ(DCGetSoundInfo(&image, 2, &info), sdk_status::kNoSuchSound);

    ASSERT_EQ(DCGetSoundInfo(&image, 0, &info), 0);
    std::vector<uint8_t> data(info.size);
    ASSERT_EQ(DCGetSound(&image, &info, data.data()), 0);
    EXPECT_EQ(data, folder_.Read("A001.WAV"));
    // A caller that announces less room than the file needs gets nothing written.
    info.size -= 1;
    EXPECT_EQ(DCGetSound(&image, &info, data.data()), DC_STATUS_INVALID);
    info.size += 1;
    EXPECT_EQ(DCGetSound(&image, &info, nullptr), DC_STATUS_INVALID);
    // A sound file that shrank since it was listed is not passed off as whole.
    folder_.AddWav("A001.WAV", 10, At(10, 1));
    EXPECT_EQ(DCGetSound(&image, &info, data.data()), Platform::kErrorHandleEof);
}

TEST_F(SdkCameraImageFolderTest, DownloadingNamesSoundsAfterThePictureAndIsAllOrNothing) {
    folder_.AddPattern("A001.TIF", 10, At(10, 0));
    folder_.AddWav("A001.WAV", 10, At(10, 1));
    folder_.AddWav("NOTE.wav", 10, At(10, 2));
    const std::string out = folder_.AddFolder("out");
    SdkFileSource& source = Source();
    SdkCameraImageFolder sounds(&source, 0, "wav");
    ASSERT_EQ(sounds.GetCount(), 2);
    EXPECT_EQ(sounds.BuildStatus(), 0);

    // Beside the picture, under its name: the first sound, then numbered ones.
    ASSERT_EQ(sounds.DownloadAll(out, "IMG_0007.TIF"), 0);
    EXPECT_EQ(folder_.Read("out/IMG_0007.WAV"), folder_.Read("A001.WAV"));
    EXPECT_EQ(folder_.Read("out/IMG_0007_2.wav"), folder_.Read("NOTE.wav"));

    // An existing file stops the walk and is never touched.
    folder_.AddWav("out/A001.WAV", 3, At(8, 0));
    EXPECT_EQ(sounds.DownloadAll(out, "A001.TIF"), 80);
    EXPECT_EQ(folder_.Read("out/A001.WAV"), hostfix::WavWriter::Build(3));
    EXPECT_FALSE(folder_.Exists("out/A001_2.wav"));

    // A read that fails takes back the sounds that this walk wrote before it.
    folder_.Remove("out/A001.WAV");
    folder_.Remove("NOTE.wav");  // vanished after the listing: its read fails
    EXPECT_EQ(sounds.DownloadAll(out, "A001.TIF"), 2);
    EXPECT_FALSE(folder_.Exists("out/A001.WAV"));
    EXPECT_FALSE(folder_.Exists("out/A001_2.wav"));
}

TEST_F(SdkCameraImageFolderTest, DownloadingWritesOnlyPlainNames) {
    folder_.AddPattern("A001.TIF", 10, At(10, 0));
    folder_.AddWav("A:01.WAV", 10, At(10, 1));
    folder_.AddWav("A\\02.WAV", 10, At(10, 2));
    const std::string out = folder_.AddFolder("out");
    SdkFileSource& source = Source();
    SdkCameraImageFolder sounds(&source, 0, "wav");
    ASSERT_EQ(sounds.GetCount(), 2);
    EXPECT_EQ(sounds.DownloadAll(out, "A001.TIF"), sdk_status::kBadEntryName);
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

}  // namespace
