// The SDK's colour front: opening, profile slots, statuses, the cache and its ids.
#include <functional>

#include "sdk_base/status/SdkStatus.h"
#include "tests/camera_sdk/colour/SdkColourFixture.h"

using namespace TethrixSdk;

namespace {

using colourtest::ColorFile;
using iccgen::Sig;
using sdkcolourtest::SdkColourTest;

const std::string kSrgb = ColorFile("TALVO_sRGB.icm");
const std::string kWide = ColorFile("ProPhotoRGB.icm");
const std::string kTlxRgb = ColorFile("TLXRGB.icm");

TEST_F(SdkColourTest, OpenCloseAndReopen) {
    uint32_t context = Open();
    EXPECT_NE(context, 0u);
    uint32_t again = 77;
    int32_t library = 77;
    EXPECT_EQ(DCTCMSOpen(&again, &library), sdk_status::kColorAlreadyOpen);
    EXPECT_EQ(again, 77u);
    EXPECT_EQ(SdkColorManager::Context(), context);

    EXPECT_EQ(DCTCMSClose(context + 1, &library), sdk_status::kColorWrongContext);
    EXPECT_EQ(library, 0);
    char text[32];
    EXPECT_EQ(DCTCMSGetErrorText(3001, text, sizeof text), sdk_status::kColorNotOpen);
    EXPECT_EQ(DCTCMSClose(context, &library), sdk_status::kColorNotOpen);
    EXPECT_EQ(SdkColorManager::Peek(), nullptr);

    uint32_t reopened = Open();
    EXPECT_NE(reopened, 0u);
    EXPECT_EQ(DCTCMSGetErrorText(3001, text, sizeof text), 0);
    EXPECT_STREQ(text, "Bad argument");
    EXPECT_EQ(DCTCMSGetErrorText(3001, nullptr, 10), 0);
    EXPECT_EQ(DCTCMSClose(reopened, &library), 0);
}

TEST_F(SdkColourTest, EveryCallFirstNeedsTheSdkOpen) {
    SdkImageDescriptor* image = AddImage(5);
    access_.driverOpen = false;
    uint32_t context = 0;
    int32_t status = 0;
    char path[DC_PATH_SIZE];
    SdkProfileRecord record;
    SdkColorCacheControl control{};
    SdkColorCacheStats stats{};
    const std::vector<std::pair<const char*, std::function<int32_t()>>> calls = {
        {"Open", [&] { return DCTCMSOpen(&context, &status); }},
        {"Close", [&] { return DCTCMSClose(1, &status); }},
        {"SetMode", [&] { return DCTCMSSetMode(image, 2); }},
        {"SetProfile", [&] { return SetProfile(image, 3, kSrgb); }},
        {"GetProfileInfo", [&] { return DCTCMSGetProfileInfo(image, 3, path, &record, nullptr); }},
        {"GetLastStatus", [&] { return DCTCMSGetLastStatus(image, &status); }},
        {"GetErrorText", [&] { return DCTCMSGetErrorText(1, path, 10); }},
        {"SetCacheControl", [&] { return DCTCMSSetCacheControl(&control); }},
        {"GetCacheControl", [&] { return DCTCMSGetCacheControl(&control); }},
        {"SenseCache", [&] { return DCTCMSSenseCache(&stats); }},
    };
    for (auto& [label, call] : calls) EXPECT_EQ(call(), sdk_status::kSdkNotOpen) << label;
    EXPECT_EQ(DCTCMSGetMode(image), 0);
}

TEST_F(SdkColourTest, TheFrameDecidesWhenNoTestStateIsInstalled) {
    SdkColorImageAccess::Install(nullptr);
    uint32_t context = 0;
    int32_t library = 0;
    EXPECT_EQ(DCTCMSOpen(&context, &library), sdk_status::kSdkNotOpen);
    SdkImageDescriptor descriptor{};
    descriptor.handle = 1;
    EXPECT_EQ(DCTCMSGetMode(&descriptor), 0);
    SdkColorImageAccess::Install(&access_);
}

TEST_F(SdkColourTest, ImageCallsCheckTheirArgumentsInOrder) {
    SdkImageDescriptor* image = AddImage(5);
    SdkImageDescriptor unknown{};
    unknown.handle = 99;
    SdkImageDescriptor negative{};
    negative.handle = -5;
    char path[DC_PATH_SIZE];
    SdkProfileRecord record;
    int32_t status = 0;
    struct Case {
        const char* label;
        bool open;
        std::function<int32_t()> call;
        SdkStatus expected;
    };
    const std::vector<Case> cases = {
        {"SetMode null descriptor", true, [&] { return DCTCMSSetMode(nullptr, 2); }, sdk_status::kNullImageDescriptor},
        {"SetMode unknown image", true, [&] { return DCTCMSSetMode(&unknown, 2); }, sdk_status::kInvalid},
        {"SetMode handle below 1", true, [&] { return DCTCMSSetMode(&negative, 2); }, sdk_status::kInvalid},
        {"SetMode mode 0", true, [&] { return DCTCMSSetMode(image, 0); }, sdk_status::kColorModeZero},
        {"SetMode closed", false, [&] { return DCTCMSSetMode(image, 2); }, sdk_status::kColorNotOpen},
        {"SetMode without input profile", true, [&] { return DCTCMSSetMode(image, 2); },
         sdk_status::kColorInputProfileMissing},
        {"SetMode mode 5 without input profile", true, [&] { return DCTCMSSetMode(image, 5); },
         sdk_status::kColorInputProfileMissing},
        {"SetMode mode 1 without input profile", true, [&] { return DCTCMSSetMode(image, 1); },
         sdk_status::kColorInputProfileMissing},
        {"SetProfile slot 8 before the descriptor", true, [&] { return SetProfile(nullptr, 8, kSrgb); },
         sdk_status::kColorBadSlot},
        {"SetProfile negative slot", true, [&] { return SetProfile(image, -1, kSrgb); }, sdk_status::kColorBadSlot},
        {"SetProfile null descriptor", true, [&] { return SetProfile(nullptr, 3, kSrgb); },
         sdk_status::kNullImageDescriptor},
        {"SetProfile unknown image", true, [&] { return SetProfile(&unknown, 3, kSrgb); }, sdk_status::kInvalid},
        {"SetProfile closed", false, [&] { return SetProfile(image, 3, kSrgb); }, sdk_status::kColorNotOpen},
        {"SetProfile slot 1", true, [&] { return SetProfile(image, 1, kSrgb); }, sdk_status::kNullImageDescriptor},
        {"SetProfile variant 5", true, [&] { return SetProfile(image, 3, kSrgb, 5); }, sdk_status::kColorBadVariant},
        {"SetProfile path of 260 bytes", true, [&] { return SetProfile(image, 3, std::string(260, 'p')); },
         sdk_status::kInvalid},
        {"GetProfileInfo null path", true, [&] { return DCTCMSGetProfileInfo(image, 3, nullptr, &record, nullptr); },
         sdk_status::kInvalid},
        {"GetProfileInfo null record", false, [&] { return DCTCMSGetProfileInfo(image, 3, path, nullptr, nullptr); },
         sdk_status::kInvalid},
        {"GetProfileInfo closed before slot", false,
         [&] { return DCTCMSGetProfileInfo(nullptr, 9, path, &record, nullptr); }, sdk_status::kColorNotOpen},
        {"GetProfileInfo slot before descriptor", true,
         [&] { return DCTCMSGetProfileInfo(nullptr, 9, path, &record, nullptr); }, sdk_status::kColorBadSlot},
        {"GetProfileInfo unknown image", true,
         [&] { return DCTCMSGetProfileInfo(&unknown, 3, path, &record, nullptr); }, sdk_status::kInvalid},
        {"GetProfileInfo slot 2", true, [&] { return DCTCMSGetProfileInfo(image, 2, path, &record, nullptr); },
         sdk_status::kNullImageDescriptor},
        {"GetLastStatus null descriptor", true, [&] { return DCTCMSGetLastStatus(nullptr, &status); },
         sdk_status::kNullImageDescriptor},
        {"GetLastStatus unknown image", true, [&] { return DCTCMSGetLastStatus(&unknown, &status); },
         sdk_status::kInvalid},
        {"SenseCache null record", true, [&] { return DCTCMSSenseCache(nullptr); }, sdk_status::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.open && !SdkColorManager::IsOpen()) Open();
        if (!c.open && SdkColorManager::IsOpen()) {
            ASSERT_EQ(DCTCMSClose(SdkColorManager::Context(), nullptr), sdk_status::kOk);
        }
        EXPECT_EQ(c.call(), c.expected);
    }
    EXPECT_EQ(access_.refreshes, 0);
}

TEST_F(SdkColourTest, ProfilesFillTheRecordAndHeaderAndAreReportedBack) {
    SdkImageDescriptor* image = AddImage(5);
    Open();
    SdkProfileRecord record;
    SdkProfileHeader header;
    ASSERT_EQ(DCTCMSSetProfile(image, 3, kSrgb.c_str(), 2, &record, &header), 0);
    EXPECT_EQ(record.zero, 0u);
    EXPECT_EQ(record.one, 1u);
    EXPECT_EQ(record.kind, 3u);
    EXPECT_EQ(record.spaceA, Sig("RGB "));
    EXPECT_EQ(record.spaceB, Sig("XYZ "));
    EXPECT_EQ(record.outputChannels, 3u);
    EXPECT_EQ(record.variant, 2u);
    EXPECT_EQ(header.words[0], 1u);
    EXPECT_EQ(header.words[3], Sig("mntr"));
    EXPECT_EQ(std::string(image->colorSpace, 4), "TEST");  // the descriptor was refreshed

    ASSERT_EQ(DCTCMSSetProfile(image, 4, kWide.c_str(), 0, &record, &header), 0);
    EXPECT_EQ(record.kind, 4u);
    EXPECT_EQ(record.spaceA, Sig("XYZ "));
    EXPECT_EQ(record.spaceB, Sig("RGB "));

    char path[DC_PATH_SIZE];
    std::memset(path, 'x', sizeof path);
    Image(5).record.lastStatus = 3011;
    ASSERT_EQ(DCTCMSGetProfileInfo(image, 3, path, &record, &header), 0);
    EXPECT_EQ(std::string(path), kSrgb);
    EXPECT_EQ(record.zero, 0u);
    EXPECT_EQ(Image(5).record.lastStatus, 0);  // the record's first word became the last status
    EXPECT_EQ(record.spaceA, Sig("RGB "));
    EXPECT_EQ(header.words[0], 1u);
    ASSERT_EQ(DCTCMSGetProfileInfo(image, 6, path, &record, nullptr), 0);
    EXPECT_EQ(path[0], '\0');
    EXPECT_EQ(record.kind, 0u);

    // A null path loads nothing and empties the slot.
    ASSERT_EQ(DCTCMSSetProfile(image, 4, nullptr, 0, &record, &header), 0);
    EXPECT_EQ(Image(5).record.ids[4], 0u);
    EXPECT_EQ(DCTCMSSetMode(image, 2), sdk_status::kColorOutputProfile2Missing);
}

TEST_F(SdkColourTest, ModeChecksTheImageAndItsSlots) {
    SdkImageDescriptor* image = AddImage(5);
    Open();
    Image(5).record.lastStatus = 42;
    EXPECT_EQ(DCTCMSGetMode(image), 1);
    EXPECT_EQ(Image(5).record.lastStatus, 0);
    Image(5).outputType = 13;
    EXPECT_EQ(DCTCMSSetMode(image, 2), sdk_status::kColorInputProfileMissing);  // the empty slot 3 is named first
    Image(5).outputType = 1;
    ASSERT_EQ(SetProfile(image, 3, kSrgb), 0);
    EXPECT_EQ(DCTCMSSetMode(image, 3), sdk_status::kColorOutputProfile3Missing);
    EXPECT_EQ(Image(5).record.lastStatus, 0);
    ASSERT_EQ(SetProfile(image, 5, kWide), 0);
    EXPECT_EQ(DCTCMSSetMode(image, 3), 0);
    EXPECT_EQ(DCTCMSGetMode(image), 3);
    EXPECT_EQ(DCTCMSSetMode(image, 4), 0);
    Image(5).outputType = 13;
    EXPECT_EQ(DCTCMSSetMode(image, 2), sdk_status::kColorModeForOutputType);
    EXPECT_EQ(DCTCMSSetMode(image, 1), 0);
    // A mode the renderer cannot serve is kept; preparing the transform refuses it.
    Image(5).outputType = 1;
    EXPECT_EQ(DCTCMSSetMode(image, 5), 0);
    EXPECT_EQ(DCTCMSGetMode(image), 5);
    EXPECT_EQ(SdkColorManager::Peek()->PrepareImageTransform(&Image(5).record), 0x6220);
    Image(5).hasColor = false;
    EXPECT_EQ(DCTCMSSetMode(image, 4), sdk_status::kColorImageWithoutColour);
    Image(5).record.lastStatus = 42;
    EXPECT_EQ(SetProfile(image, 3, kSrgb), sdk_status::kColorImageWithoutColour);
    EXPECT_EQ(Image(5).record.lastStatus, 0);
    Image(5).record.mode = 0;
    EXPECT_EQ(DCTCMSGetMode(image), 1);
    ASSERT_EQ(DCTCMSClose(SdkColorManager::Context(), nullptr), sdk_status::kOk);
    EXPECT_EQ(DCTCMSGetMode(image), 0);
}

TEST_F(SdkColourTest, AChangedProfileForgetsTheTransformsBuiltFromItsSlot) {
    SdkImageDescriptor* image = AddImage(5);
    Open();
    struct Case {
        int32_t slot;
        bool forgetsMode2, forgetsMode3;
    };
    const Case cases[] = {{3, true, true}, {4, true, false}, {5, false, true}, {6, false, true}, {7, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        Image(5).record.ids[1] = 1001;
        Image(5).record.ids[2] = 1002;
        ASSERT_EQ(SetProfile(image, c.slot, kSrgb), 0);
        EXPECT_EQ(Image(5).record.ids[1], c.forgetsMode2 ? 0u : 1001u);
        EXPECT_EQ(Image(5).record.ids[2], c.forgetsMode3 ? 0u : 1002u);
    }
}

TEST_F(SdkColourTest, OneObjectServesEveryLoadOfTheSameKindVariantAndPath) {
    SdkImageDescriptor* first = AddImage(5);
    SdkImageDescriptor* second = AddImage(6);
    Open();
    ASSERT_EQ(SetProfile(first, 3, kSrgb), 0);
    ASSERT_EQ(SetProfile(second, 3, kSrgb), 0);
    EXPECT_EQ(Image(5).record.ids[3], Image(6).record.ids[3]);
    EXPECT_EQ(SdkColorManager::Peek()->ObjectCount(), 1u);
    ASSERT_EQ(SetProfile(second, 3, kSrgb, 1), 0);
    ASSERT_EQ(SetProfile(second, 4, kSrgb), 0);
    EXPECT_EQ(SdkColorManager::Peek()->ObjectCount(), 3u);
    SdkColorCacheStats stats{};
    ASSERT_EQ(DCTCMSSenseCache(&stats), 0);
    EXPECT_EQ(stats.total, 3);
    EXPECT_EQ(stats.perKind[2], 2);
    EXPECT_EQ(stats.perKind[3], 1);
}

TEST_F(SdkColourTest, LimitsEvictTheLeastRecentlyUsedAndEvictedProfilesReload) {
    SdkImageDescriptor* first = AddImage(5);
    SdkImageDescriptor* second = AddImage(6);
    Open();
    SdkColorCacheControl control{};
    ASSERT_EQ(DCTCMSGetCacheControl(&control), 0);
    EXPECT_EQ(control.total, 12);
    EXPECT_EQ(control.perKind[4], 3);
    control.total = 1;
    control.spare[0] = 0xBEEF;
    ASSERT_EQ(DCTCMSSetCacheControl(&control), 0);
    ASSERT_EQ(SetProfile(first, 3, kSrgb), 0);
    ASSERT_EQ(SetProfile(second, 3, kTlxRgb), 0);
    SdkColorManager* manager = SdkColorManager::Peek();
    EXPECT_FALSE(manager->Find(Image(5).record.ids[3])->Loaded());
    EXPECT_TRUE(manager->Find(Image(6).record.ids[3])->Loaded());
    SdkColorCacheControl read{};
    ASSERT_EQ(DCTCMSGetCacheControl(&read), 0);
    EXPECT_EQ(read.spare[0], 0xBEEF);

    Image(5).record.mode = 4;
    EXPECT_EQ(manager->PrepareImageTransform(&Image(5).record), 0);
    EXPECT_TRUE(manager->Find(Image(5).record.ids[3])->Loaded());
    EXPECT_EQ(manager->ReleaseImageTransform(&Image(5).record), 0);
    SdkColorCacheStats stats{};
    ASSERT_EQ(DCTCMSSenseCache(&stats), 0);
    EXPECT_EQ(stats.total, 1);

    // A per-kind limit below the total: the older input profile goes.
    control.total = 12;
    control.perKind[2] = 1;
    ASSERT_EQ(DCTCMSSetCacheControl(&control), 0);
    Image(6).record.mode = 4;
    EXPECT_EQ(manager->PrepareImageTransform(&Image(6).record), 0);
    EXPECT_EQ(manager->ReleaseImageTransform(&Image(6).record), 0);
    ASSERT_EQ(DCTCMSSenseCache(&stats), 0);
    EXPECT_EQ(stats.perKind[2], 1);
    EXPECT_FALSE(manager->Find(Image(5).record.ids[3])->Loaded());
    EXPECT_TRUE(manager->Find(Image(6).record.ids[3])->Loaded());

    SdkColorCacheControl zero{};
    ASSERT_EQ(DCTCMSSetCacheControl(&zero), 0);
    ASSERT_EQ(DCTCMSSenseCache(&stats), 0);
    EXPECT_EQ(std::vector<uint16_t>({stats.total, stats.perKind[0], stats.perKind[1], stats.perKind[2],
                                     stats.perKind[3], stats.perKind[4]}),
              std::vector<uint16_t>(6, 0));
    EXPECT_EQ(manager->ObjectCount(), 0u);
}

TEST_F(SdkColourTest, AnIdKeptAcrossCloseAndReopenNeverNamesAnotherProfile) {
    SdkImageDescriptor* image = AddImage(5);
    SdkImageDescriptor* other = AddImage(6);
    Open();
    ASSERT_EQ(SetProfile(image, 3, kSrgb), 0);
    ASSERT_EQ(SetProfile(image, 4, kWide), 0);
    ASSERT_EQ(DCTCMSSetMode(image, 2), 0);
    const uint32_t kept = Image(5).record.ids[3];
    ASSERT_EQ(DCTCMSClose(SdkColorManager::Context(), nullptr), 0);

    Open();
    ASSERT_EQ(SetProfile(other, 3, kTlxRgb), 0);
    ASSERT_EQ(SetProfile(other, 4, kTlxRgb), 0);
    EXPECT_NE(Image(6).record.ids[3], kept);
    EXPECT_NE(Image(6).record.ids[4], kept);
    SdkColorManager* manager = SdkColorManager::Peek();
    EXPECT_EQ(manager->PrepareImageTransform(&Image(5).record), sdk_status::kColorInputProfileMissing);
    uint16_t plane[3] = {1, 2, 3};
    EXPECT_EQ(manager->ApplyImageTransform(&Image(5).record, reinterpret_cast<uint8_t*>(plane),
                                           reinterpret_cast<uint8_t*>(plane + 1), reinterpret_cast<uint8_t*>(plane + 2),
                                           nullptr, 1, 1, 0, 0),
              sdk_status::kColorNoTransform);
    EXPECT_EQ(plane[0], 1);
}

}  // namespace
