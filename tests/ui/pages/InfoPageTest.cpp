// The About Your Camera page over a fake camera: the model picture rules, the firmware notice,
// the camera clock's text, Synchronize With Computer in several time zones, the hidden
// capture-performance block and the refresh timer.
#include <gtest/gtest.h>
#include <QLabel>
#include <QTest>

#include <ctime>
#include <string>

#include "tests/camera_core/support/RecordingProperty.h"
#include "tests/ui/pages/PageFixture.h"
#include "tests/ui/support/FakeFolder.h"
#include "tests/ui/support/TzScope.h"
#include "ui/pages/CInfoPage.h"
#include "ui/resources/StringTable.h"

namespace {

using namespace TethrixUi;

constexpr int kInfoPage = 4;

TEST(ModelPicture, TheFirstMatchingRuleChoosesThePicture) {
    const std::pair<const char*, int> cases[] = {
        {"OMNIBACK6 Mk II", 149},
        {"omniback6", 149},
        {"OmniBack", 147},
        {"TLXA1", 139},
        {"tlxb2c", 140},
        {"TLXC9", 138},
        {"TLXD7", 138},
        {"TLX PRO THETA/C", 156},
        {"tlx pro theta/c", 156},
        {"TLX PRO THETA/CX", 153},
        {"TLX Pro Zeta", 153},
        {"TLX PROZETA", 0},
        {"TLXE3", 0},
        {"", 0},
    };
    for (const auto& [model, picture] : cases) EXPECT_EQ(ModelPictureFor(model), picture) << model;
}

TEST(CameraClock, TheUtcFieldsInTheCLocale) {
    std::string text = "before";
    ASSERT_TRUE(CameraClockText(0, text));
    EXPECT_EQ(text, "Thursday, January 01, 1970  12:00:00 AM");
    ASSERT_TRUE(CameraClockText(47107, text));
    EXPECT_EQ(text, "Thursday, January 01, 1970  01:05:07 PM");
    text = "kept";
    EXPECT_FALSE(CameraClockText(-1, text));
    EXPECT_EQ(text, "kept");
}

class InfoPage : public uitest::PageFixture {
protected:
    InfoPage() {
        camera = Plug("TLX Alpha");
        camera->modelName = "TLXB2C";
        camera->firmwareVersion = "3.02";
        clock = new coretest::RecordingProperty("clockSec", TethrixCore::kIntegerProperty);
        clock->minimum = 0;
        clock->maximum = 0x7FFFFFFF;
        camera->AddProperty(clock.Get());
    }
    static CInfoPage& Page(CTethrixDlg& dialog) {
        Activate(dialog, kInfoPage);
        return *dialog.InfoPage();
    }

    OrxRef<uitest::FakeCamera> camera;
    OrxRef<coretest::RecordingProperty> clock;
};

TEST_F(InfoPage, ShowsModelFirmwareAndClockAndRefreshesOnlyInFront) {
    Run([&](CTethrixDlg& dialog) {
        CInfoPage& page = Page(dialog);
        EXPECT_EQ(page.GetDlgItemText(CInfoPage::kModel), "TLXB2C");
        EXPECT_EQ(page.PictureId(), 140);
        EXPECT_EQ(page.GetDlgItemText(CInfoPage::kFirmware), "3.02");
        EXPECT_EQ(page.GetDlgItemText(CInfoPage::kClock), "Thursday, January 01, 1970  12:00:00 AM");
        EXPECT_TRUE(page.GetDlgItem(CInfoPage::kNotice)->isHidden());

        clock->cameraInt = 86400 + 3600;
        camera->firmwareRecommended = true;
        camera->modelName = "TLXE3";
        Tick();
        EXPECT_EQ(page.GetDlgItemText(CInfoPage::kClock), "Friday, January 02, 1970  01:00:00 AM");
        EXPECT_FALSE(page.GetDlgItem(CInfoPage::kNotice)->isHidden());
        EXPECT_EQ(page.GetDlgItemText(CInfoPage::kNotice), LoadEnglishString(60087));
        EXPECT_EQ(page.PictureId(), 140) << "a model no rule knows keeps the picture";

        clock->cameraInt = -5;
        Tick();
        EXPECT_EQ(page.GetDlgItemText(CInfoPage::kClock), "Friday, January 02, 1970  01:00:00 AM");

        Activate(dialog, 0);
        const int32_t reads = clock->reads;
        Tick();
        EXPECT_EQ(clock->reads, reads);
        EXPECT_TRUE(sandbox.timers.IsRunning(page, CInfoPage::kRefreshTimer));
    });
}

TEST_F(InfoPage, SynchronizeWritesTheComputersLocalFieldsCountedAsUtc) {
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York"}) {
        for (const int64_t now : {int64_t{1705323907}, int64_t{1721048707}}) {
            uitest::TzScope scope(zone);
            sandbox.clock.SetWallSeconds(now);
            Run([&](CTethrixDlg& dialog) {
                Click(Page(dialog), CInfoPage::kSynchronize);
                EXPECT_TRUE(Page(dialog).GetDlgItem(CInfoPage::kSynchronize)->isEnabled());
            });
            const std::time_t value = now;
            std::tm local{};
            localtime_r(&value, &local);
            EXPECT_EQ(clock->cameraInt, int32_t(timegm(&local))) << zone << " " << now;
        }
    }
}

TEST_F(InfoPage, ACtrlClickOnThePictureRevealsThePerformanceFigures) {
    core.copies = 3;
    Run([&](CTethrixDlg& dialog) {
        CInfoPage& page = Page(dialog);
        QWidget* picture = page.GetDlgItem(CInfoPage::kPicture);
        QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        EXPECT_TRUE(page.GetDlgItem(CInfoPage::kReset)->isHidden());
        QTest::mouseClick(picture, Qt::LeftButton, Qt::ControlModifier, QPoint(10, 10));
        EXPECT_FALSE(page.GetDlgItem(CInfoPage::kReset)->isHidden());
        EXPECT_FALSE(page.GetDlgItem(CInfoPage::kPerformanceGroup)->isHidden());
        EXPECT_EQ(page.GetDlgItemText(CInfoPage::kFilesCopied), "3");
        EXPECT_EQ(page.GetDlgItemText(CInfoPage::kExplanation), LoadEnglishString(60056));
        core.copies = 0;
        Click(page, CInfoPage::kReset);
        EXPECT_EQ(page.GetDlgItemText(CInfoPage::kFilesCopied), "0");
        Click(page, CInfoPage::kDownload);
    });
    EXPECT_EQ(core.CallCount("ResetTransferStatistics"), 1u);
    EXPECT_EQ(sandbox.shell.urls, std::vector<std::string>{"https://www.example.com/tethrix/firmware"});
}

TEST_F(InfoPage, ACameraErrorKeepsTheTexts) {
    Run([&](CTethrixDlg& dialog) {
        CInfoPage& page = Page(dialog);
        clock->readSucceeds = false;
        Tick();
        EXPECT_EQ(page.GetDlgItemText(CInfoPage::kClock), "Thursday, January 01, 1970  12:00:00 AM");
        EXPECT_TRUE(sandbox.timers.IsRunning(page, CInfoPage::kRefreshTimer));
    });
}

}  // namespace
