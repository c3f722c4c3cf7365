// Every page and dialog, in each of the ten languages of the translation file, shows every
// text whole: no label, button, check box, radio, group title, tab or combo item is wider (or
// taller) than the room its control gives it, measured with the font's metrics and the style's
// own margins; a push button keeps the style's margin free on both sides of its text, and a
// wrapped label keeps each of its own lines on one line. The pages are seen with what they
// show at work: the preview's lists filled for a capture, each editor of the Properties page,
// the message boxes of the longest texts, and those of a picture and of a camera's setting,
// whose lines break between words only. The German and Japanese windows are grabbed into
// <build>/artifacts/.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTreeWidget>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "camera_core/CaptureManager.h"
#include "foundation/FilePathSpec.h"
#include "foundation/TranslationTable.h"
#include "platform/folders/SystemFolders.h"
#include "tests/ui/pages/PageFixture.h"
#include "tests/ui/support/FakeFolder.h"
#include "tests/ui/support/FakeProperty.h"
#include "tests/ui/support/ImageCapture.h"
#include "tests/ui/support/LookImage.h"
#include "tests/ui/support/WrappedLines.h"
#include "ui/dialogs/CAbout.h"
#include "ui/dialogs/CFileSaveDialog.h"
#include "ui/dialogs/CModelessMsgBox.h"
#include "ui/dialogs/CProgressDlg.h"
#include "ui/dialogs/CReplaceSaveAsDontSaveMsgDlg.h"
#include "ui/dialogs/CSaveDontSaveCancelMsgDlg.h"
#include "ui/dialogs/CSaveMsgDlg.h"
#include "ui/dialogs/CTethrixPrefs.h"
#include "ui/dialogs/CYesNoMsgDlg.h"
#include "ui/mfc/MessageBoxes.h"
#include "ui/pages/CCameraPropertiesCtrl.h"
#include "ui/pages/CCapturePage.h"
#include "ui/pages/CCapturePreviewPage.h"
#include "ui/pages/CPropertiesPage.h"
#include "ui/pages/CameraSetting.h"
#include "ui/resources/StringTable.h"
#include "ui/resources/TextFormat.h"

namespace {

using namespace TethrixUi;

struct Language {
    int32_t column;
    const char* tag;
    bool grabbed;
};

void PrintTo(const Language& language, std::ostream* out) { *out << language.tag; }

constexpr Language kLanguages[] = {
    {3, "English", false},  {4, "Chinese", false},
    {5, "French", false},   {6, "German", true},
    {7, "Italian", false},  {8, "Japanese", true},
    {9, "Korean", false},   {10, "Portuguese", false},
    {11, "Spanish", false}, {12, "TraditionalChinese", false},
};

constexpr int kFirmwareWarning = 60087;
constexpr int kSearching = 59507;
constexpr int kBuildingTree = 59508;
constexpr int kFileExists = 60018;
constexpr int kPathNotValid = 60019;
constexpr int kDestinationDiskFull = 60132;
constexpr int kPreviewPage = 2;
constexpr int kPropertiesPage = 3;
// The message boxes of the longest texts and of those of several lines.
constexpr int kBoxTexts[] = {60006, 60010, 60023, 60025, 60030, 60042, 60047, 60055, 60056, 60077, 60089, 60091};
// The locale the language writes its dates in (the camera clock) and loads Qt's texts for.
constexpr int kLocaleName = 60126;

// The messages of a picture and of a camera's setting (60119 to 60136) as the program words
// them, with a picture's, a camera's and the Save Images modes' names.
std::vector<std::pair<int, std::string>> PictureAndSettingMessages() {
    const std::string picture = "TLX_0001.DCR";
    const std::string camera = "TLX Zeta";
    const auto with = [](int id, const std::string& name) {
        return FormatText(LoadUIString(id).c_str(), name.c_str());
    };
    const auto modes = [&](int id, int first, int second) {
        return FormatText(LoadUIString(id).c_str(), camera.c_str(), LoadUIString(first).c_str(),
                          LoadUIString(second).c_str());
    };
    return {{60119, with(60119, picture)},
            {60120, with(60120, picture)},
            {60121, modes(60121, 50009, 50008)},
            {60122, with(60122, camera)},
            {60123, with(60123, camera)},
            {60124, LoadUIString(60124)},
            {60125, LoadUIString(60125)},
            {60127, SaveModeRefusedText(camera, 1, 0, false)},
            {60128, SaveModeTakenUpText(camera, 1)},
            {60129, SaveModeTakenUpText(camera, 0)},
            {60130, LoadUIString(60130)},
            {60131, with(60131, picture)},
            {60135, with(60135, picture)},
            {60136, LoadUIString(60136)}};
}

std::string Describe(const QWidget& control, const QString& text) {
    return control.metaObject()->className() + std::string(" ") + control.objectName().toStdString() + " \"" +
           text.toStdString() + "\"";
}

QSize TextSize(const QWidget& control, const QString& text) {
    return control.fontMetrics().size(Qt::TextShowMnemonic, text);
}

// Where the text of a button, check box or radio may go: a push button keeps the style's
// button margin free on both sides of it.
QRect ButtonTextRoom(const QAbstractButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    if (auto* push = qobject_cast<const QPushButton*>(&button)) {
        if (push->autoDefault() || push->isDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
        const QRect contents = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
        const int margin = button.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, &button);
        return contents.adjusted(margin, 0, -margin, 0);
    }
    const auto element =
        qobject_cast<const QRadioButton*>(&button) ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents;
    return button.style()->subElementRect(element, &option, &button);
}

// Whether `line` stays on one line when the label lays it out at its width, as it paints it.
bool StaysOnOneLine(const QLabel& label, const QString& line) {
    const QFontMetrics& metrics = label.fontMetrics();
    const int width = label.contentsRect().width() - 2 * label.margin();
    const int wrapped = metrics.boundingRect(QRect(0, 0, width, 10000), int(Qt::TextWordWrap), line).height();
    return wrapped <= metrics.boundingRect(QRect(0, 0, 100000, 10000), 0, line).height();
}

class ClipFinder {
public:
    // `keepLines`: a wrapped label keeps each of its own lines on one line (the program's
    // windows); a message box may wrap a long line, as long as the whole text shows.
    void Check(QWidget& window, const std::string& where, bool keepLines = true) {
        where_ = where;
        keepLines_ = keepLines;
        for (QWidget* control : window.findChildren<QWidget*>()) {
            if (control->window() != &window || control->width() <= 0) continue;
            if (auto* label = qobject_cast<QLabel*>(control)) CheckLabel(*label);
            if (auto* button = qobject_cast<QAbstractButton*>(control)) CheckButton(*button);
            if (auto* group = qobject_cast<QGroupBox*>(control)) CheckGroup(*group);
            if (auto* combo = qobject_cast<QComboBox*>(control)) CheckCombo(*combo);
            if (auto* tabs = qobject_cast<QTabBar*>(control)) CheckTabs(*tabs);
        }
    }
    const std::vector<std::string>& Clipped() const { return clipped_; }

private:
    void Report(const QWidget& control, const QString& text, QSize need, QSize room) {
        clipped_.push_back(where_ + ": " + Describe(control, text) + " needs " + std::to_string(need.width()) + "x" +
                           std::to_string(need.height()) + ", has " + std::to_string(room.width()) + "x" +
                           std::to_string(room.height()));
    }
    void Expect(const QWidget& control, const QString& text, QSize need, QSize room) {
        if (need.width() > room.width() || need.height() > room.height()) Report(control, text, need, room);
    }

    void CheckLabel(const QLabel& label) {
        const QString text = label.text();
        if (text.isEmpty() || Qt::mightBeRichText(text)) return;
        const QRect room = label.contentsRect();
        if (!label.wordWrap()) {
            Expect(label, text, TextSize(label, text), room.size());
            return;
        }
        // A wrapped text keeps each of its own lines whole and fits in the height.
        const QStringList lines = text.split('\n');
        for (const QString& line : lines) {
            if (keepLines_ && lines.size() > 1 && !StaysOnOneLine(label, line)) {
                Report(label, line, QSize(label.fontMetrics().horizontalAdvance(line), 0), room.size());
            }
        }
        Expect(label, text, QSize(0, label.heightForWidth(label.width())), label.size());
    }

    void CheckButton(const QAbstractButton& button) {
        if (button.text().isEmpty()) return;
        Expect(button, button.text(), TextSize(button, button.text()), ButtonTextRoom(button).size());
    }

    void CheckGroup(const QGroupBox& group) {
        if (group.title().isEmpty()) return;
        QStyleOptionGroupBox option;
        option.initFrom(&group);
        option.text = group.title();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect title =
            group.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &group);
        const int need = TextSize(group, group.title()).width();
        if (title.left() < 0 || title.left() + need > group.width() - title.left()) {
            Report(group, group.title(), QSize(title.left() * 2 + need, 0), group.size());
        }
    }

    void CheckCombo(const QComboBox& combo) {
        QStyleOptionComboBox option;
        option.initFrom(&combo);
        option.editable = combo.isEditable();
        const QRect field =
            combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
        // An item's text stays the style's button margin clear of the arrow.
        const int margin = combo.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, &combo);
        for (int i = 0; i < combo.count(); ++i) {
            const QSize text = TextSize(combo, combo.itemText(i));
            Expect(combo, combo.itemText(i), QSize(text.width() + margin, text.height()), field.size());
        }
    }

    void CheckTabs(const QTabBar& tabs) {
        for (int i = 0; i < tabs.count(); ++i) {
            const QString text = tabs.tabText(i);
            const QRect rect = tabs.tabRect(i);
            if (rect.right() >= tabs.width()) Report(tabs, text, rect.size(), tabs.size());
            Expect(tabs, text, QSize(TextSize(tabs, text).width(), 0), rect.size());
        }
    }

    std::string where_;
    bool keepLines_ = true;
    std::vector<std::string> clipped_;
};

std::string ArtifactsFolder() { return Platform::ProgramFolder() + "/../artifacts"; }

// A capture session that takes no picture: the preview page shows the captures it is given.
class IdleCaptureManager final : public TethrixCore::CaptureManager {
public:
    using CaptureManager::CaptureManager;
    void TakePicture() override {}
};

class TextFit : public uitest::PageFixture, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        const std::string file = Platform::ProgramFolder() + "/TethrixUIStrings.u16";
        ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(file))) << file;
        PictavelCore::LoadStringTable(PictavelCore::FilePathSpec(file), GetParam().column);
        QDir().mkpath(QString::fromStdString(ArtifactsFolder()));
    }

    // Checks the window as it is shown, and grabs it in the languages that are looked at.
    void Inspect(QWidget& window, const std::string& name, bool grab = true, bool keepLines = true) {
        window.show();
        QCoreApplication::processEvents();
        finder.Check(window, name, keepLines);
        if (!grab || !GetParam().grabbed) return;
        const std::string path = ArtifactsFolder() + "/fit-" + GetParam().tag + "-" + name + ".png";
        EXPECT_TRUE(window.grab().save(QString::fromStdString(path), "PNG")) << path;
    }
    template <class Dialog>
    void InspectDialog(Dialog& dialog, const std::string& name) {
        dialog.EnsureWindow();
        Inspect(dialog, name);
        dialog.hide();
    }

    // One property of each kind the Properties page has an editor for, with the widest limits.
    static void AddPropertyOfEachKind(uitest::FakeCamera& camera) {
        using TethrixCore::PropertyType;
        const auto add = [&](const std::string& key, PropertyType type, int32_t minimum, int32_t maximum) {
            OrxRef<uitest::FakeProperty> property(new uitest::FakeProperty(key, type, key));
            property->minimum = minimum;
            property->maximum = maximum;
            property->cameraInt = minimum;
            camera.AddProperty(property.Get());
            return property;
        };
        add("Settings", TethrixCore::kGroupProperty, 0, 0);
        add("Owner", TethrixCore::kTextProperty, 0, 0)->cameraText = "Studio";
        add("Exposure", TethrixCore::kIntegerProperty, -2147483647, 2147483647);
        add("Beep", TethrixCore::kOnOffProperty, 0, 0);
        add("Mode", TethrixCore::kListProperty, 0, 0)->SetList({"Auto", "Manual"});
        add("Taken", TethrixCore::kRange5Property, 0, 315360001);
        add("Interval", TethrixCore::kRange5Property, 10, 86400);
        add("Alarm", TethrixCore::kRange5Property, 0, 86399);
        add("Serial", TethrixCore::kTextProperty, 0, 0)->readOnly = true;
    }

    ClipFinder finder;
};

TEST_P(TextFit, EveryPageAndDialogShowsEveryTextWhole) {
    OrxRef<uitest::FakeCamera> camera = Plug("TLX Alpha");
    camera->captureManager = true;
    camera->SetRootFolder(OrxRef<TethrixCore::AbstractFolder>(new uitest::FakeFolder("", "\\")));
    camera->sessionManager =
        OrxRef<TethrixCore::CaptureManager>(new IdleCaptureManager(OrxRef<TethrixCore::Camera>(camera.Get())));
    AddPropertyOfEachKind(*camera);
    modal.On<CFileSaveDialog>([&](CFileSaveDialog& dialog) {
        Inspect(dialog, "destination");
        return 2;
    });
    modal.On<CTethrixPrefs>([&](CTethrixPrefs& dialog) {
        Inspect(dialog, "preferences");
        return 2;
    });
    modal.On<CAbout>([&](CAbout& dialog) {
        Inspect(dialog, "about");
        return 2;
    });
    const char* pageNames[] = {"folders", "session", "preview", "properties", "camera"};
    Run([&](CTethrixDlg& dialog) {
        for (int page = 0; page < 5; ++page) {
            Activate(dialog, page);
            Inspect(dialog, std::string("page-") + pageNames[page]);
        }
        // The preview's lists filled for a capture.
        Activate(dialog, kPreviewPage);
        CCapturePreviewPage& preview = *dialog.PreviewPage();
        OrxRef<uitest::ImageCapture> capture =
            uitest::ShowCapture(preview, OrxRef<PictavelCore::Image>(new uitest::LookImage), *camera);
        for (int id : {CCapturePreviewPage::kBalanceCombo, CCapturePreviewPage::kLightingCombo,
                       CCapturePreviewPage::kLookCombo}) {
            EXPECT_GT(preview.Item<QComboBox>(id)->count(), 1) << id;
        }
        Inspect(dialog, "page-preview-capture");
        preview.OnNewCapture(OrxRef<TethrixCore::Capture>());
        // Each editor of the Properties page.
        Activate(dialog, kPropertiesPage);
        CCameraPropertiesCtrl* tree = dialog.PropertiesPage()->Tree();
        for (const char* key : {"Owner", "Exposure", "Beep", "Mode", "Taken", "Interval", "Alarm", "Serial"}) {
            const auto found = tree->findItems(key, Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(found.size(), 1) << key;
            tree->setCurrentItem(found.front());
            Inspect(dialog, std::string("page-properties-") + key, std::string(key) == "Interval");
        }
        Activate(dialog, 1);
        Click(*dialog.CapturePage(), CCapturePage::kSetUp);
        Click(dialog, CTethrixDlg::kPreferences);
        dialog.OnSysCommand(16);
    });

    CYesNoMsgDlg firmware;
    firmware.SetText(LoadUIString(kFirmwareWarning));
    InspectDialog(firmware, "firmware");
    CModelessMsgBox searching(kSearching);
    InspectDialog(searching, "searching");
    CModelessMsgBox building(kBuildingTree);
    InspectDialog(building, "building-tree");
    CProgressDlg progress;
    InspectDialog(progress, "progress");
    const std::string question = FormatText(LoadUIString(kFileExists).c_str(), "TLX_0001.DCR");
    CSaveMsgDlg copyQuestion;
    copyQuestion.SetText(question);
    InspectDialog(copyQuestion, "copy-exists");
    CReplaceSaveAsDontSaveMsgDlg captureQuestion;
    captureQuestion.SetText(question);
    InspectDialog(captureQuestion, "capture-exists");
    CSaveDontSaveCancelMsgDlg unsaved;
    unsaved.SetFileName("TLX_0001.DCR");
    InspectDialog(unsaved, "unsaved-capture");

    for (int id : kBoxTexts) {
        const std::unique_ptr<QMessageBox> box =
            MakeMessageBox(AppTitle(), LoadUIString(id), MessageIcon::kNone, nullptr);
        Inspect(*box, "message-" + std::to_string(id), id == 60089, false);
    }
    // A message wraps its lines between words only, in every language; Chinese and Japanese
    // write their own quotes and commas.
    const int32_t column = GetParam().column;
    const bool fullWidth = column == 4 || column == 8 || column == 12;
    for (const auto& [id, text] : PictureAndSettingMessages()) {
        if (fullWidth) {
            EXPECT_EQ(LoadUIString(id).find_first_of("\"'"), std::string::npos) << id << " has an ASCII quote";
            EXPECT_EQ(LoadUIString(id).find(", "), std::string::npos) << id << " has an ASCII comma";
        }
        const std::unique_ptr<QMessageBox> box = MakeMessageBox(AppTitle(), text, MessageIcon::kNone, nullptr);
        Inspect(*box, "message-" + std::to_string(id), id == 60121, false);
        const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        for (const std::string& line : uitest::WrappedLines(*label)) {
            EXPECT_TRUE(uitest::EndsBetweenWords(line)) << id << " breaks a word at the end of \"" << line << "\"";
        }
    }
    const QLocale locale(QString::fromStdString(LoadUIString(kLocaleName)));
    EXPECT_EQ(locale.name().toStdString(), LoadUIString(kLocaleName)) << "a locale Qt knows";
    EXPECT_EQ(locale.language() == QLocale::English, column == 3) << "the language's own";

    const std::string path = "/home/studio/" + std::string(120, 'p') + "/shots";
    for (const int id : {kPathNotValid, kDestinationDiskFull}) {
        const std::unique_ptr<QMessageBox> pathBox =
            MakeMessageBox(AppTitle(), FormatText(LoadUIString(id).c_str(), path.c_str()), MessageIcon::kNone, nullptr);
        Inspect(*pathBox, id == kPathNotValid ? "message-path" : "message-full-destination", false, false);
    }

    // The camera hands out the session, which holds the camera.
    camera->sessionManager = OrxRef<TethrixCore::CaptureManager>();
    EXPECT_EQ(modal.runs.size(), 4u);
    for (const std::string& clipped : finder.Clipped()) ADD_FAILURE() << clipped;
}

INSTANTIATE_TEST_SUITE_P(TenLanguages, TextFit, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.tag); });

}  // namespace
