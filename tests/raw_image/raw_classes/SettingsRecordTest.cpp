// The settings record of tag 1021: what each record gives an opening image (white balance by
// version, type, rotation, window, tone curve, sharpening, exposure, noise), the defaults of a
// broken record, and saving it back: nothing for an unchanged image, the 58 bytes otherwise, the
// user values, and writes the card answers busy.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/Clock.h"
#include "platform/testing/FakeClock.h"
#include "raw_image/pipeline/SdkPipelineV21.h"
#include "raw_image/raw_classes/SdkImageV21.h"
#include "sim/rawgen/SavedSettingsBuilder.h"
#include "tests/raw_image/raw_classes/V21Fixture.h"

using namespace TethrixSdk;

namespace {

using rawgen::RawFileOptions;
using rawgen::SavedSettingsBuilder;
using v21test::File;

class SettingsRecord : public v21test::RawClassTest {
protected:
    // The record a 48 x 32 file with an active area of 40 x 24 carries when nothing was changed.
    static SavedSettingsBuilder Unchanged()
    {
        SavedSettingsBuilder b;
        b.window = {4, 4, 40, 24};
        b.activeWidth = 40;
        b.activeHeight = 24;
        return b;
    }

    rawiotest::Opened OpenWith(const SavedSettingsBuilder& record)
    {
        return OpenV21(File([&](RawFileOptions& o) { o.develop.savedSettings = record.Build(); }));
    }
};

TEST_F(SettingsRecord, ARecordGivesTheImageItsSettings)
{
    SavedSettingsBuilder b = Unchanged();
    b.outputType = 6;
    b.preset = 1;
    b.rotation = 90;
    b.window = {8, 6, 24, 16};
    b.toneChoice = 1;
    b.sharpenMode = 1;
    b.sharpenLevel = 50;
    b.exposure = 10000;
    b.noiseLevel = 100;
    const rawiotest::Opened opened = OpenWith(b);
    ASSERT_EQ(opened.status, 0u);
    SdkImageV21& image = V21(opened);
    const PipelineParams& p = Pipeline(opened).Params();
    EXPECT_EQ(opened.descriptor.outputType, 6);
    EXPECT_EQ(p.Rotation, 90.0f);
    EXPECT_EQ(image.OutputWindowValue().x, 8);
    EXPECT_EQ(image.OutputWindowValue().height, 16);
    EXPECT_EQ(image.ToneChoice(), 1);
    EXPECT_EQ(p.SharpenAmount, 16) << "level 50 of the model's leading values 32, 16, 8";
    SdkExposureExtension exposure{};
    ASSERT_EQ(image.GetExtension(25, &exposure), 0);
    EXPECT_FLOAT_EQ(exposure.value, 1.0f);
    EXPECT_EQ(p.NoiseLevel, 4096) << "noise level 100 switches the filter on";
    EXPECT_EQ(image.CurrentBalance().preset, 1);
    EXPECT_EQ(opened.descriptor.capabilities & 0x02u, 0x02u);
}

TEST_F(SettingsRecord, WhiteBalanceOfEveryVersionAndBrokenRecords)
{
    struct Case {
        const char* name;
        std::function<void(SavedSettingsBuilder&)> change;
        bool valid;
        int32_t illuminant, preset, valuesMode;
    };
    const auto record = [](uint8_t version, uint8_t preset, std::array<uint16_t, 3> values = {0x7FFF, 0x7FFF, 0x7FFF}) {
        return [=](SavedSettingsBuilder& b) {
            b.version = version;
            b.preset = preset;
            b.values = values;
        };
    };
    const Case cases[] = {
        {"version 3, preset 2", record(3, 2), true, 1, 2, 0},
        {"version 3, no illuminant", record(3, 9, {1000, 2000, 1500}), true, 0, 4, 1},
        {"version 3, preset byte 10", record(3, 10), false, 1, 4, 0},
        {"version 2, explicit values", record(2, 0, {900, 2000, 1700}), true, 1, 0, 1},
        {"version 1, byte 2: preset 1", record(1, 2), true, 1, 1, 0},
        {"version 1, byte 6: preset 4 with ones", record(1, 6), true, 1, 4, 1},
        {"version 1, byte 7: preset 4", record(1, 7), true, 1, 4, 0},
        {"version 1, byte 5: the class of the values", record(1, 5, {100, 100, 200}), true, 1, 0, 0},
        {"version 1, byte 8", record(1, 8), false, 1, 4, 0},
        {"version 4", record(4, 2), false, 1, 4, 0},
        {"a bad checksum", [](SavedSettingsBuilder& b) { b.preset = 1, b.badChecksum = true; }, false, 1, 4, 0},
        {"output type 17", [](SavedSettingsBuilder& b) { b.preset = 1, b.outputType = 17; }, false, 1, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavedSettingsBuilder b = Unchanged();
        b.rotation = 180;
        c.change(b);
        const rawiotest::Opened opened = OpenWith(b);
        ASSERT_EQ(opened.status, 0u);
        SdkImageV21& image = V21(opened);
        EXPECT_EQ(opened.descriptor.capabilities & 0x02u, c.valid ? 0x02u : 0u);
        const WhiteBalanceRecord& r = image.CurrentBalance();
        EXPECT_EQ(r.illuminant, c.illuminant);
        if (c.illuminant == 1) {
            EXPECT_EQ(r.preset, c.preset);
        }
        EXPECT_EQ(r.valuesMode, c.valuesMode);
        EXPECT_EQ(Pipeline(opened).Params().Rotation, c.valid ? 180.0f : 0.0f) << "a broken record resets the rotation";
        EXPECT_EQ(opened.descriptor.outputType, 4);
    }
}

TEST_F(SettingsRecord, ValuesOutsideTheirRangesAreLeftOut)
{
    struct Case {
        const char* name;
        std::function<void(SavedSettingsBuilder&)> change;
        float rotation;
        uint16_t windowX;
        float exposure;
        int32_t toneChoice;
    };
    const Case cases[] = {
        {"rotation 400", [](SavedSettingsBuilder& b) { b.rotation = 400; }, 0.0f, 4, 0.0f, 0},
        {"rotation 45", [](SavedSettingsBuilder& b) { b.rotation = 45; }, 0.0f, 4, 0.0f, 0},
        {"an odd window",
         [](SavedSettingsBuilder& b) {
             b.window = {5, 4, 24, 16};
         },
         0.0f, 4, 0.0f, 0},
        {"a window left of the margin",
         [](SavedSettingsBuilder& b) {
             b.window = {2, 4, 24, 16};
         },
         0.0f, 4, 0.0f, 0},
        {"a window of width 6",
         [](SavedSettingsBuilder& b) {
             b.window = {6, 4, 6, 16};
         },
         0.0f, 4, 0.0f, 0},
        {"a window past the active area",
         [](SavedSettingsBuilder& b) {
             b.window = {30, 4, 16, 16};
         },
         0.0f, 4, 0.0f, 0},
        {"a window at the active area's edge",
         [](SavedSettingsBuilder& b) {
             b.window = {28, 4, 16, 16};
         },
         0.0f, 28, 0.0f, 0},
        {"exposure 20500", [](SavedSettingsBuilder& b) { b.exposure = 20500; }, 0.0f, 4, 2.0f, 0},
        {"exposure -20500", [](SavedSettingsBuilder& b) { b.exposure = -20500; }, 0.0f, 4, -2.0f, 0},
        {"exposure 20600", [](SavedSettingsBuilder& b) { b.exposure = 20600; }, 0.0f, 4, 0.0f, 0},
        {"tone choice 11", [](SavedSettingsBuilder& b) { b.toneChoice = 11; }, 0.0f, 4, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavedSettingsBuilder b = Unchanged();
        c.change(b);
        const rawiotest::Opened opened = OpenWith(b);
        ASSERT_EQ(opened.status, 0u);
        SdkImageV21& image = V21(opened);
        EXPECT_EQ(Pipeline(opened).Params().Rotation, c.rotation);
        EXPECT_EQ(image.OutputWindowValue().x, c.windowX);
        SdkExposureExtension exposure{};
        ASSERT_EQ(sdk_status::kOk, image.GetExtension(25, &exposure));
        EXPECT_FLOAT_EQ(exposure.value, c.exposure);
        EXPECT_EQ(image.ToneChoice(), c.toneChoice);
    }
}

TEST_F(SettingsRecord, SavingWritesOnlyWhatChanged)
{
    const rawiotest::Opened unchanged = OpenWith(Unchanged());
    ASSERT_EQ(unchanged.status, 0u);
    EXPECT_EQ(V21(unchanged).SaveProcessParameters(), 0);
    EXPECT_EQ(source_->WriteCount(), 0) << "an unchanged image writes nothing";

    ASSERT_EQ(V21(unchanged).SetRotateType(90.0f), 0);
    int32_t user = 77;
    ASSERT_EQ(V21(unchanged).SetHidden(18, &user), 0);
    ASSERT_EQ(V21(unchanged).SetExtension(38, 4, 5, 6, 0, 0), 0);
    ASSERT_EQ(V21(unchanged).SaveProcessParameters(), 0);
    ASSERT_EQ(source_->WriteCount(), 1);
    EXPECT_EQ(source_->Writes()[0].length, 58u);
    ASSERT_EQ(V21(unchanged).SaveProcessParameters(), 0);
    EXPECT_EQ(source_->WriteCount(), 1) << "saved once, unchanged since";

    // The file as written opens with what was saved.
    const rawiotest::Opened again = Open(*source_, entry_);
    ASSERT_EQ(again.status, 0u);
    EXPECT_EQ(again.image->Pipeline()->Get<PipelineParam::Rotation>(), 90.0f);
    int32_t readUser = 0;
    ASSERT_EQ(V21(again).GetHidden(18, &readUser), 0);
    EXPECT_EQ(readUser, 77);
    int32_t triple[3] = {};
    ASSERT_EQ(V21(again).GetExtension(38, triple), 0);
    EXPECT_EQ(triple[2], 6);
    EXPECT_EQ(again.descriptor.capabilities & 0x02u, 0x02u);

    // Without a record in the file a changed image cannot save.
    const rawiotest::Opened none = OpenV21(File());
    ASSERT_EQ(none.status, 0u);
    EXPECT_EQ(V21(none).SaveProcessParameters(), 0x600A);
}

TEST_F(SettingsRecord, BusyCardsAreAskedAgainFiftyTimes)
{
    Platform::FakeClock clock;
    Platform::ScopedClock scoped(clock);
    struct Case {
        int32_t busy;
        SdkStatus status;
        int32_t attempts;
    };
    for (const Case& c : {Case{49, sdk_status::kOk, 50}, Case{50, SdkStatus{0x1F0000}, 50}}) {
        SCOPED_TRACE(c.busy);
        const rawiotest::Opened opened = OpenWith(Unchanged());
        ASSERT_EQ(opened.status, 0u);
        ASSERT_EQ(V21(opened).SetRotateType(270.0f), 0);
        source_->AnswerBusy(entry_, c.busy);
        const uint64_t start = clock.NowMs();
        EXPECT_EQ(V21(opened).SaveProcessParameters(), c.status);
        EXPECT_EQ(clock.NowMs() - start, 49u * 200u) << "49 waits of 200 ms between 50 attempts";
        // A failed save keeps the old copies: the next one writes again.
        const int before = source_->WriteCount();
        EXPECT_EQ(V21(opened).SaveProcessParameters(), 0);
        EXPECT_EQ(source_->WriteCount() - before, c.status == 0 ? 0 : 1);
    }
}

}  // namespace
