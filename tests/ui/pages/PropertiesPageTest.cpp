// The Properties page over a fake camera's properties: the tree and what it leaves out, the
// last property per camera, one editor per type, type-5 values as dates, seconds and times of
// day in several time zones, number checks with Apply All, the list index, Apply, Revert and
// the refresh timer.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <ctime>
#include <string>
#include <vector>

#include "tests/ui/pages/PageFixture.h"
#include "tests/ui/support/FakeFolder.h"
#include "tests/ui/support/FakeProperty.h"
#include "tests/ui/support/TzScope.h"
#include "ui/controls/CNumericEdit.h"
#include "ui/pages/CCameraPropertiesCtrl.h"
#include "ui/pages/CPropertiesPage.h"
#include "ui/profile/ProfileItemManager.h"
#include "ui/resources/StringTable.h"

namespace {

using namespace TethrixUi;
using uitest::FakeProperty;
using Texts = std::vector<std::string>;
using TethrixCore::PropertyType;

constexpr int kPropertiesPage = 3;

int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return int64_t{timegm(&fields)};
}

class PropertiesPage : public uitest::PageFixture {
protected:
    PropertiesPage() {
        camera = Plug("TLX Alpha");
        camera->SetRootFolder(OrxRef<TethrixCore::AbstractFolder>(new uitest::FakeFolder("", "\\")));
    }
    OrxRef<FakeProperty> Add(const std::string& key, PropertyType type, const std::string& label = std::string()) {
        OrxRef<FakeProperty> property(new FakeProperty(key, type, label));
        camera->AddProperty(property.Get());
        return property;
    }
    OrxRef<FakeProperty> Range(const std::string& key, PropertyType type, int32_t minimum, int32_t maximum,
                               int32_t value) {
        OrxRef<FakeProperty> property = Add(key, type);
        property->minimum = minimum;
        property->maximum = maximum;
        property->cameraInt = value;
        return property;
    }
    // The usual set: two groups with one property of each kind.
    void AddTypicalProperties() {
        Add("identity", TethrixCore::kGroupProperty, "Identity");
        serial = Add("serialString", TethrixCore::kTextProperty, "Serial");
        serial->cameraText = "SN0042";
        serial->maxLength = 9;
        Add("settings", TethrixCore::kGroupProperty, "Settings");
        iso = Range("iso", TethrixCore::kIntegerProperty, 100, 3200, 400);
        flash = Add("flash", TethrixCore::kOnOffProperty);
        mode = Add("mode", TethrixCore::kListProperty);
        mode->SetList({"Auto", "Manual", "Bulb"});
        mode->cameraInt = 1;
        taken = Range("taken", TethrixCore::kRange5Property, 0, 315360001, int32_t(Utc(2024, 1, 15, 13, 5, 7)));
        interval = Range("interval", TethrixCore::kRange5Property, 10, 86400, 600);
        alarm = Range("alarm", TethrixCore::kRange5Property, 0, 86399, 47107);
    }
    static CPropertiesPage& Page(CTethrixDlg& dialog) {
        Activate(dialog, kPropertiesPage);
        return *dialog.PropertiesPage();
    }
    static void Select(CPropertiesPage& page, const std::string& label) {
        const auto found = page.Tree()->findItems(QString::fromStdString(label), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << label;
        page.Tree()->setCurrentItem(found.front());
    }
    static bool Shown(CPropertiesPage& page, int id) { return !page.GetDlgItem(id)->isHidden(); }
    // The editors that are shown, by id.
    static std::vector<int> ShownEditors(CPropertiesPage& page) {
        std::vector<int> shown;
        for (const int id : {CPropertiesPage::kYes, CPropertiesPage::kNo, CPropertiesPage::kNumber,
                             CPropertiesPage::kLimits, CPropertiesPage::kText, CPropertiesPage::kList,
                             CPropertiesPage::kDate, CPropertiesPage::kTime, CPropertiesPage::kTimeOfDay}) {
            if (Shown(page, id)) shown.push_back(id);
        }
        return shown;
    }
    static Texts TreeLines(QTreeWidget* tree) {
        Texts lines;
        for (int g = 0; g < tree->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = tree->topLevelItem(g);
            lines.push_back(group->text(0).toStdString());
            for (int i = 0; i < group->childCount(); ++i)
                lines.push_back("  " + group->child(i)->text(0).toStdString());
        }
        return lines;
    }
    static void Focus(QWidget* widget, bool in) {
        QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut);
        QCoreApplication::sendEvent(widget, &event);
    }

    OrxRef<uitest::FakeCamera> camera;
    OrxRef<FakeProperty> serial, iso, flash, mode, taken, interval, alarm;
};

TEST_F(PropertiesPage, TheTreeShowsListedPropertiesUnderTheirGroupsOnly) {
    AddTypicalProperties();
    Add("hidden", TethrixCore::kIntegerProperty)->visible = false;
    Add("opaque", TethrixCore::kNoValueProperty);
    Add("empty", TethrixCore::kGroupProperty, "Nothing Listed");
    Add("secret", TethrixCore::kTextProperty)->visible = false;
    Run([&](CTethrixDlg& dialog) {
        EXPECT_EQ(TreeLines(Page(dialog).Tree()),
                  (Texts{"Identity", "  Serial", "Settings", "  Label of iso", "  Label of flash", "  Label of mode",
                         "  Label of taken", "  Label of interval", "  Label of alarm"}));
        EXPECT_TRUE(Messages().empty());
    });
}

TEST_F(PropertiesPage, APropertyBeforeAnyGroupMakesTheListUnusable) {
    Add("loose", TethrixCore::kIntegerProperty);
    AddTypicalProperties();
    Run([&](CTethrixDlg& dialog) {
        EXPECT_EQ(Page(dialog).Tree()->topLevelItemCount(), 0);
        EXPECT_TRUE(Page(dialog).Tree()->ListUnusable());
        EXPECT_EQ(Messages(), Texts{LoadUIString(60000)});
    });
}

TEST_F(PropertiesPage, TheLastPropertyIsRememberedPerCamera) {
    AddTypicalProperties();
    ProfileItemManager().WriteString(kCameraSerialNumber, "TLX Alpha");
    ProfileItemManager().WriteString(kLastPropertyName, "mode");
    Run([&](CTethrixDlg& dialog) {
        EXPECT_EQ(Page(dialog).Tree()->GetLabel(), "Label of mode");
        Select(Page(dialog), "Label of iso");
        Click(Page(dialog), CPropertiesPage::kApply);
    });
    std::string key;
    ProfileItemManager().GetString(kLastPropertyName, key);
    EXPECT_EQ(key, "iso");
    ProfileItemManager().WriteString(kCameraSerialNumber, "TLX Other");
    Run([&](CTethrixDlg& dialog) {
        EXPECT_EQ(Page(dialog).Tree()->GetLabel(), "Serial") << "a camera seen for the first time";
    });
}

TEST_F(PropertiesPage, EachTypeHasItsEditor) {
    AddTypicalProperties();
    serial->SetTip("The camera's serial number.");
    iso->SetTip(LoadEnglishString(60003));
    flash->readOnly = true;
    Run([&](CTethrixDlg& dialog) {
        CPropertiesPage& page = Page(dialog);
        using P = CPropertiesPage;
        EXPECT_EQ(ShownEditors(page), std::vector<int>{P::kText});
        EXPECT_EQ(page.GetDlgItemText(P::kText), "SN0042");
        EXPECT_EQ(page.Item<QLineEdit>(P::kText)->maxLength(), 8);
        EXPECT_EQ(page.GetDlgItemText(P::kDescription), "The camera's serial number.");
        EXPECT_EQ(page.GetDlgItemText(P::kGroupBox), "Serial");

        Select(page, "Label of iso");
        EXPECT_EQ(ShownEditors(page), (std::vector<int>{P::kNumber, P::kLimits}));
        EXPECT_EQ(page.GetDlgItemText(P::kNumber), "400");
        EXPECT_EQ(page.GetDlgItemText(P::kLimits), "Minimum:  100,    Maximum:  3200");
        EXPECT_EQ(page.GetDlgItemText(P::kDescription), "") << "the text that says there is no tip is not shown";
        EXPECT_FALSE(Shown(page, P::kReadOnlyNote));

        Select(page, "Label of flash");
        EXPECT_EQ(ShownEditors(page), (std::vector<int>{P::kYes, P::kNo}));
        EXPECT_TRUE(Shown(page, P::kReadOnlyNote));
        EXPECT_FALSE(page.Item<QRadioButton>(P::kYes)->isEnabled()) << "only the value's radio button stays enabled";
        EXPECT_TRUE(page.Item<QRadioButton>(P::kNo)->isEnabled());
        EXPECT_TRUE(page.Item<QRadioButton>(P::kNo)->isChecked());

        Select(page, "Label of mode");
        EXPECT_EQ(ShownEditors(page), std::vector<int>{P::kList});
        EXPECT_EQ(page.Item<QComboBox>(P::kList)->count(), 3);
        EXPECT_EQ(page.Item<QComboBox>(P::kList)->currentIndex(), 1);

        Select(page, "Label of taken");
        EXPECT_EQ(ShownEditors(page), (std::vector<int>{P::kDate, P::kTime}));
        Select(page, "Label of interval");
        EXPECT_EQ(ShownEditors(page), (std::vector<int>{P::kNumber, P::kLimits}));
        EXPECT_EQ(page.GetDlgItemText(P::kLimits), "seconds.  Minimum:  10,    Maximum:  86400");
        Select(page, "Label of alarm");
        EXPECT_EQ(ShownEditors(page), std::vector<int>{P::kTimeOfDay}) << "a time value always starts clean";

        Select(page, "Settings");
        EXPECT_TRUE(ShownEditors(page).empty());
        EXPECT_FALSE(Shown(page, P::kReadOnlyNote)) << "a group is no read-only property";
    });
}

TEST_F(PropertiesPage, TimeValuesShowTheirUtcFieldsInEveryTimeZone) {
    AddTypicalProperties();
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York"}) {
        for (const int month : {1, 7}) {
            uitest::TzScope scope(zone);
            const int64_t shown = Utc(2024, month, 15, 13, 5, 7);
            taken->cameraInt = int32_t(shown);
            taken->maximum = 0x7FFFFFFF;
            taken->Refresh(1);
            alarm->Refresh(1);
            Run([&](CTethrixDlg& dialog) {
                CPropertiesPage& page = Page(dialog);
                Select(page, "Label of taken");
                auto* date = page.Item<QDateTimeEdit>(CPropertiesPage::kDate);
                auto* time = page.Item<QDateTimeEdit>(CPropertiesPage::kTime);
                EXPECT_EQ(date->date(), QDate(2024, month, 15)) << zone;
                EXPECT_EQ(time->time(), QTime(13, 5, 7)) << zone;
                time->setTime(QTime(18, 30, 0));
                EXPECT_EQ(taken->LocalInt(), int32_t(Utc(2024, month, 15, 18, 30, 0))) << zone << " " << month;

                Select(page, "Label of alarm");
                auto* timeOfDay = page.Item<QDateTimeEdit>(CPropertiesPage::kTimeOfDay);
                EXPECT_EQ(timeOfDay->time(), QTime(13, 5, 7)) << zone;
                timeOfDay->setTime(QTime(13, 5, 8));
                EXPECT_EQ(alarm->LocalInt(), 47108) << zone << " " << month;
            });
        }
    }
}

TEST_F(PropertiesPage, TheCameraClockIsAnIntegerShownAsDateAndTime) {
    AddTypicalProperties();
    OrxRef<FakeProperty> clock =
        Range("clockSec", TethrixCore::kIntegerProperty, 0, 0x7FFFFFFF, int32_t(Utc(2026, 1, 1, 12, 0, 0)));
    Run([&](CTethrixDlg& dialog) {
        CPropertiesPage& page = Page(dialog);
        using P = CPropertiesPage;
        Select(page, "Label of clockSec");
        EXPECT_EQ(ShownEditors(page), (std::vector<int>{P::kDate, P::kTime}));
        EXPECT_EQ(page.Item<QDateTimeEdit>(P::kDate)->date(), QDate(2026, 1, 1));
        EXPECT_EQ(page.Item<QDateTimeEdit>(P::kTime)->time(), QTime(12, 0, 0));
        page.Item<QDateTimeEdit>(P::kTime)->setTime(QTime(18, 30, 5));
        EXPECT_EQ(clock->LocalInt(), int32_t(Utc(2026, 1, 1, 18, 30, 5))) << "set as the integer it is";
        Select(page, "Label of iso");
        EXPECT_EQ(ShownEditors(page), (std::vector<int>{P::kNumber, P::kLimits})) << "another integer shows its number";
        Select(page, "Label of clockSec");
        EXPECT_EQ(ShownEditors(page), (std::vector<int>{P::kDate, P::kTime}));
    });
}

TEST_F(PropertiesPage, AValueWithoutCalendarFieldsIsInvalid) {
    AddTypicalProperties();
    taken->minimum = -100;
    taken->cameraInt = -1;
    Run([&](CTethrixDlg& dialog) {
        Select(Page(dialog), "Label of taken");
        EXPECT_EQ(Page(dialog).GetDlgItemText(CPropertiesPage::kErrorLine), LoadUIString(60001));
        iso->readSucceeds = false;
        Select(Page(dialog), "Label of iso");
        EXPECT_EQ(Page(dialog).GetDlgItemText(CPropertiesPage::kErrorLine), LoadUIString(60002));
    });
}

TEST_F(PropertiesPage, ANumberIsSetOnlyWhileWhatIsTypedLiesInItsRangeAndApplyWaitsForIt) {
    AddTypicalProperties();
    Run([&](CTethrixDlg& dialog) {
        CPropertiesPage& page = Page(dialog);
        Select(page, "Label of iso");
        auto* number = page.Item<CNumericEdit>(CPropertiesPage::kNumber);
        const auto applyEnabled = [&] {
            const bool apply = page.GetDlgItem(CPropertiesPage::kApply)->isEnabled();
            EXPECT_EQ(page.GetDlgItem(CPropertiesPage::kApplyAll)->isEnabled(), apply);
            return apply;
        };
        const auto type = [&](const char* keys) {
            number->clear();
            QTest::keyClicks(number, keys);
        };
        // 100..3200: on the way to 5000 the field holds 500, which the user did not ask for.
        type("5000");
        EXPECT_FALSE(number->IsValid());
        EXPECT_FALSE(applyEnabled());
        EXPECT_EQ(iso->LocalInt(), 400) << "nothing typed on the way is kept";
        EXPECT_FALSE(iso->IsModified());
        Click(page, CPropertiesPage::kApply);
        EXPECT_EQ(iso->cameraInt, 400);

        type("800");
        EXPECT_TRUE(number->IsValid());
        EXPECT_TRUE(applyEnabled());
        EXPECT_EQ(iso->LocalInt(), 800);
        EXPECT_EQ(iso->cameraInt, 400) << "nothing reaches the camera before Apply";

        // A minus sign first is the start of a number, not an error to be told about.
        type("-");
        EXPECT_TRUE(Messages().empty());
        EXPECT_FALSE(number->IsValid());
        EXPECT_FALSE(applyEnabled());
        EXPECT_FALSE(iso->IsModified()) << "the 800 no longer in the field is not applied either";

        // Another property is not held back by what the field showed.
        Select(page, "Label of flash");
        EXPECT_TRUE(applyEnabled());

        // A number of seconds is checked and set the same way.
        Select(page, "Label of interval");
        type("5");
        EXPECT_FALSE(number->IsValid());
        EXPECT_FALSE(applyEnabled());
        type("900");
        EXPECT_TRUE(applyEnabled());
        EXPECT_EQ(interval->LocalInt(), 900);
    });
}

TEST_F(PropertiesPage, AnEmptiedNumberIsFilledWithZeroBeforeAnotherEditorChanges) {
    AddTypicalProperties();
    Run([&](CTethrixDlg& dialog) {
        CPropertiesPage& page = Page(dialog);
        Select(page, "Label of flash");
        page.SetDlgItemText(CPropertiesPage::kNumber, "");
        page.Item<QRadioButton>(CPropertiesPage::kYes)->click();
        EXPECT_EQ(page.GetDlgItemText(CPropertiesPage::kNumber), "0");
        EXPECT_TRUE(Messages().empty());
        EXPECT_TRUE(flash->LocalBool());
    });
}

TEST_F(PropertiesPage, OnlyAnIndexOfTheListIsSet) {
    AddTypicalProperties();
    Run([&](CTethrixDlg& dialog) {
        CPropertiesPage& page = Page(dialog);
        Select(page, "Label of mode");
        CCameraPropertiesCtrl& tree = *page.Tree();
        EXPECT_FALSE(tree.SetListIndex(-1));
        EXPECT_FALSE(tree.SetListIndex(3)) << "one past the end is no entry";
        EXPECT_EQ(mode->LocalInt(), 1);
        Choose(page, CPropertiesPage::kList, 2);
        EXPECT_EQ(mode->LocalInt(), 2);
    });
}

TEST_F(PropertiesPage, ApplyWritesAFailedWriteShowsAtTheNextRefreshAndRevertDropsChanges) {
    AddTypicalProperties();
    Run([&](CTethrixDlg& dialog) {
        CPropertiesPage& page = Page(dialog);
        Select(page, "Label of iso");
        page.SetDlgItemText(CPropertiesPage::kNumber, "1600");
        Click(page, CPropertiesPage::kApply);
        EXPECT_EQ(iso->cameraInt, 1600);

        iso->writeSucceeds = false;
        page.SetDlgItemText(CPropertiesPage::kNumber, "3200");
        Click(page, CPropertiesPage::kApplyAll);
        EXPECT_EQ(iso->cameraInt, 1600);
        Tick();
        EXPECT_EQ(page.GetDlgItemText(CPropertiesPage::kErrorLine), LoadUIString(60006));

        Click(page, CPropertiesPage::kRevert);
        EXPECT_EQ(iso->LocalInt(), 1600);
        EXPECT_EQ(page.GetDlgItemText(CPropertiesPage::kNumber), "1600");
    });
}

TEST_F(PropertiesPage, TheValueIsRefreshedOnlyWhileThePageIsInFrontAndNoEditorHasTheFocus) {
    AddTypicalProperties();
    Run([&](CTethrixDlg& dialog) {
        CPropertiesPage& page = Page(dialog);
        Select(page, "Label of iso");
        iso->cameraInt = 1000;
        Tick();
        EXPECT_EQ(page.GetDlgItemText(CPropertiesPage::kNumber), "1000");

        Focus(page.GetDlgItem(CPropertiesPage::kNumber), true);
        EXPECT_FALSE(sandbox.timers.IsRunning(page, CPropertiesPage::kRefreshTimer));
        iso->cameraInt = 1200;
        Tick();
        EXPECT_EQ(page.GetDlgItemText(CPropertiesPage::kNumber), "1000");
        Focus(page.GetDlgItem(CPropertiesPage::kNumber), false);
        Tick();
        EXPECT_EQ(page.GetDlgItemText(CPropertiesPage::kNumber), "1200");

        Activate(dialog, 0);
        const int32_t reads = iso->reads;
        Tick();
        Tick();
        EXPECT_EQ(iso->reads, reads) << "nothing is read while another page is in front";
        EXPECT_TRUE(sandbox.timers.IsRunning(page, CPropertiesPage::kRefreshTimer));
    });
}

TEST_F(PropertiesPage, AnEmptyTreeSaysNothingOfAReadOnlyProperty) {
    AddTypicalProperties();
    flash->readOnly = true;
    OrxRef<uitest::FakeCamera> bare = Plug("TLX Beta");
    bare->SetRootFolder(OrxRef<TethrixCore::AbstractFolder>(new uitest::FakeFolder("", "\\")));
    Run([&](CTethrixDlg& dialog) {
        CPropertiesPage& page = Page(dialog);
        Select(page, "Label of flash");
        ASSERT_TRUE(Shown(page, CPropertiesPage::kReadOnlyNote));
        auto* cameras = dialog.Item<QComboBox>(CTethrixDlg::kCameraCombo);
        Choose(dialog, CTethrixDlg::kCameraCombo, cameras->findText("TLX Beta"));
        Tick();
        ASSERT_EQ(page.Tree()->topLevelItemCount(), 0);
        EXPECT_FALSE(Shown(page, CPropertiesPage::kReadOnlyNote));
    });
}

TEST_F(PropertiesPage, ACameraWithoutCardRootShowsNoProperties) {
    AddTypicalProperties();
    camera->SetRootFolder(OrxRef<TethrixCore::AbstractFolder>());
    Run([&](CTethrixDlg& dialog) {
        EXPECT_EQ(Page(dialog).Tree()->topLevelItemCount(), 0);
        EXPECT_FALSE(sandbox.timers.IsRunning(Page(dialog), CPropertiesPage::kRefreshTimer));
    });
}

}  // namespace
