#include "ui/pages/CPropertiesPage.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTimeEdit>

#include <ctime>
#include <limits>

#include "foundation/EndedError.h"
#include "ui/controls/CNumericEdit.h"
#include "ui/mfc/CDialog.h"
#include "ui/mfc/DataExchange.h"
#include "ui/mfc/ErrorBoundary.h"
#include "ui/mfc/MessageBoxes.h"
#include "ui/mfc/TemplateFit.h"
#include "ui/pages/CCameraPropertiesCtrl.h"
#include "ui/pages/PageSession.h"
#include "ui/resources/StringTable.h"
#include "ui/resources/TextFormat.h"

namespace TethrixUi {

using TethrixCore::PropertyType;

namespace {

constexpr int kLimitsFormat = 59500;
constexpr int kSecondsLimitsFormat = 59501;
constexpr int kNumberFormat = 59502;
constexpr int kFirmwareTooOld = 60000;
constexpr int kInvalidValue = 60001;
constexpr int kCannotRead = 60002;
constexpr int kNoTip = 60003;
constexpr int kNotAllSet = 60004;
constexpr int kApplyFailed = 60006;
constexpr int kNotAllSetAll = 60026;
constexpr int kYearsToTimeOfDay = 11;
// The platform's own limit of an edit field without a limit.
constexpr int kUnlimitedText = 32767;
constexpr const char* kPickerDate = "M/d/yyyy";

void MakeRed(QWidget* label) {
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, QColor(255, 0, 0));
    label->setPalette(colours);
}

}  // namespace

bool TimeFieldsOf(int32_t seconds, bool timeOfDay, QDateTime& fields) {
    if (seconds < 0) return false;
    const std::time_t value = seconds;
    std::tm utc{};
    if (gmtime_r(&value, &utc) == nullptr) return false;
    const int year = utc.tm_year + 1900 + (timeOfDay ? kYearsToTimeOfDay : 0);
    fields = QDateTime(QDate(year, utc.tm_mon + 1, utc.tm_mday), QTime(utc.tm_hour, utc.tm_min, utc.tm_sec), Qt::UTC);
    return fields.isValid();
}

int64_t SecondsOfFields(const QDate& date, const QTime& time) {
    std::tm fields{};
    fields.tm_year = date.year() - 1900;
    fields.tm_mon = date.month() - 1;
    fields.tm_mday = date.day();
    fields.tm_hour = time.hour();
    fields.tm_min = time.minute();
    fields.tm_sec = time.second();
    return int64_t{timegm(&fields)};
}

int32_t SecondsOfTimeOfDay(const QTime& time) { return time.hour() * 3600 + time.minute() * 60 + time.second(); }

CPropertiesPage::CPropertiesPage(PageSession& dialog)
    : CPropertyPage(kTemplate, kTitle),
      dialog_(dialog),
      numberFormat_(LoadUIString(kNumberFormat)),
      limitsFormat_(LoadUIString(kLimitsFormat)),
      secondsLimitsFormat_(LoadUIString(kSecondsLimitsFormat)) {}

CPropertiesPage::~CPropertiesPage() = default;

void CPropertiesPage::BuildControls() {
    tree_ = new CCameraPropertiesCtrl(dialog_, this);
    tree_->setGeometry(DluX(8), DluY(8), DluX(150), DluY(224));
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this] { Guarded("ShowPropertyEditor", [&] { ShowPropertyEditor(); }); });
    RegisterItem(kTree, tree_);

    auto* group = new QGroupBox(this);
    group->setGeometry(DluX(168), DluY(8), DluX(246), DluY(92));
    RegisterItem(kGroupBox, group);
    const int left = DluX(180);

    auto* yes = new QRadioButton("Yes", this);
    yes->setGeometry(left, DluY(24), DluX(60), DluY(12));
    auto* no = new QRadioButton("No", this);
    no->setGeometry(left, DluY(40), DluX(60), DluY(12));
    for (QRadioButton* radio : {yes, no}) {
        connect(radio, &QRadioButton::clicked, this, [this] { Guarded("OnYesNoClicked", [&] { OnYesNoClicked(); }); });
    }
    RegisterItem(kYes, yes);
    RegisterItem(kNo, no);

    auto* number = new CNumericEdit(this);
    number->setAlignment(Qt::AlignRight);
    number->setGeometry(left, DluY(24), DluX(80), DluY(13));
    connect(number, &QLineEdit::textChanged, this, [this] { Guarded("OnNumberChanged", [&] { OnNumberChanged(); }); });
    RegisterItem(kNumber, number);
    auto* limits = new QLabel(this);
    limits->setGeometry(left, DluY(42), DluX(220), DluY(10));
    RegisterItem(kLimits, limits);

    auto* text = new QLineEdit(this);
    text->setGeometry(left, DluY(24), DluX(220), DluY(13));
    connect(text, &QLineEdit::textChanged, this, [this] { Guarded("OnTextChanged", [&] { OnTextChanged(); }); });
    RegisterItem(kText, text);

    auto* list = new QComboBox(this);
    list->setGeometry(left, DluY(24), DluX(160), DluY(14));
    connect(list, &QComboBox::activated, this, [this](int) { Guarded("OnListChanged", [&] { OnListChanged(); }); });
    RegisterItem(kList, list);

    auto* dateLabel = new QLabel("Date:", this);
    dateLabel->setGeometry(left, DluY(26), DluX(30), DluY(10));
    RegisterItem(kDateLabel, dateLabel);
    auto* date = new QDateEdit(this);
    date->setDisplayFormat(kPickerDate);
    date->setTimeSpec(Qt::UTC);
    date->setGeometry(left, DluY(24), DluX(80), DluY(13));
    connect(date, &QDateTimeEdit::dateTimeChanged, this,
            [this] { Guarded("OnDateTimeChanged", [&] { OnDateTimeChanged(); }); });
    RegisterItem(kDate, date);
    auto* timeLabel = new QLabel("Time:", this);
    timeLabel->setGeometry(left, DluY(44), DluX(30), DluY(10));
    RegisterItem(kTimeLabel, timeLabel);
    for (const int id : {kTime, kTimeOfDay}) {
        auto* picker = new QTimeEdit(this);
        picker->setTimeSpec(Qt::UTC);
        picker->setGeometry(left, DluY(id == kTime ? 42 : 24), DluX(80), DluY(13));
        if (id == kTime) {
            connect(picker, &QDateTimeEdit::dateTimeChanged, this,
                    [this] { Guarded("OnDateTimeChanged", [&] { OnDateTimeChanged(); }); });
        } else {
            connect(picker, &QDateTimeEdit::dateTimeChanged, this,
                    [this] { Guarded("OnTimeOfDayChanged", [&] { OnTimeOfDayChanged(); }); });
        }
        RegisterItem(id, picker);
    }

    auto* readOnly = new QLabel("This property cannot be modified.", this);
    readOnly->setGeometry(left, DluY(76), DluX(220), DluY(10));
    MakeRed(readOnly);
    RegisterItem(kReadOnlyNote, readOnly);
    auto* description = new QLabel(this);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description->setGeometry(DluX(168), DluY(106), DluX(246), DluY(70));
    RegisterItem(kDescription, description);
    auto* error = new QLabel(this);
    error->setWordWrap(true);
    error->setGeometry(DluX(168), DluY(180), DluX(246), DluY(24));
    MakeRed(error);
    RegisterItem(kErrorLine, error);

    struct Button {
        int id;
        const char* text;
        int x;
        void (CPropertiesPage::*handler)();
    };
    const Button buttons[] = {
        {kApplyAll, "Apply All", 168, &CPropertiesPage::OnApplyAll},
        {kApply, "Apply", 230, &CPropertiesPage::OnApply},
        {kRevertAll, "Revert All", 292, &CPropertiesPage::OnRevertAll},
        {kRevert, "Revert", 354, &CPropertiesPage::OnRevert},
    };
    for (const Button& b : buttons) {
        auto* button = new QPushButton(b.text, this);
        button->setAutoDefault(false);
        button->setGeometry(DluX(b.x), DluY(212), DluX(58), DluY(14));
        const auto handler = b.handler;
        connect(button, &QPushButton::clicked, this,
                [this, handler] { Guarded("button", [&] { (this->*handler)(); }); });
        RegisterItem(b.id, button);
    }
    for (const int id : {kNumber, kText, kList, kDate, kTime, kTimeOfDay}) GetDlgItem(id)->installEventFilter(this);
}

bool CPropertiesPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        Guarded("OnEditorFocus", [&] { OnEditorFocus(event->type() == QEvent::FocusIn); });
    }
    return CPropertyPage::eventFilter(watched, event);
}

void CPropertiesPage::resizeEvent(QResizeEvent* event) {
    CPropertyPage::resizeEvent(event);
    if (HasWindow()) resizer_.Resize(this);
}

void CPropertiesPage::DoDataExchange(CDataExchange& dx) {
    DdxText(dx, kText, text_);
    DdxRadio(dx, {kYes, kNo}, yesNo_);
    DdxCbIndex(dx, kList, listIndex_);
    DdxInt(dx, kNumber, number_);
}

bool CPropertiesPage::OnInitDialog() {
    TranslateWindowTexts(this);
    // The limits a property shows later get their room with the template: the widest a range
    // can give, in the language's characters.
    if (QWidget* limits = GetDlgItem(kLimits)) {
        constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
        constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();
        SetLaterTexts(*limits, {QString::fromStdString(FormatText(limitsFormat_.c_str(), kLowest, kHighest)),
                                QString::fromStdString(FormatText(secondsLimitsFormat_.c_str(), kLowest, kHighest))});
    }
    HideEditors();
    try {
        const OrxRef<TethrixCore::Camera>& camera = dialog_.CurrentCamera();
        if (!camera || !camera->GetRootFolder()) return true;
        cameraName_ = camera->GetName();
        if (!tree_->LoadProperties()) AfxMessageBox(LoadUIString(kFirmwareTooOld), MessageIcon::kWarning);
    } catch (...) {
        PictavelCore::LogEndedError("CPropertiesPage::OnInitDialog", "a page without properties");
        return true;
    }
    StartTimer();
    resizer_.Add(tree_, kResizeLeft | kResizeTop | kResizeBottom);
    return true;
}

bool CPropertiesPage::OnSetActive() {
    if (tree_ != nullptr && dialog_.GetCameraCount() > 0) {
        try {
            ShowPropertyEditor();
        } catch (...) {
            PictavelCore::LogEndedError("CPropertiesPage::OnSetActive", "the next refresh reads the camera again");
        }
    }
    return CPropertyPage::OnSetActive();
}

void CPropertiesPage::OnCameraChanged() {
    if (!HasWindow()) return;
    KillTimer(kRefreshTimer);
    try {
        const OrxRef<TethrixCore::Camera>& camera = dialog_.CurrentCamera();
        cameraName_ = camera ? camera->GetName() : std::string();
        WaitCursor wait;
        tree_->ReleaseItems();
        tree_->setCurrentItem(nullptr);
        tree_->clear();
        if (!tree_->LoadProperties()) AfxMessageBox(LoadUIString(kFirmwareTooOld), MessageIcon::kWarning);
        FillEmptyNumber();
    } catch (...) {
        PictavelCore::LogEndedError("CPropertiesPage::OnCameraChanged", "the tree keeps what was loaded");
    }
    StartTimer();
}

void CPropertiesPage::OnTimer(uint32_t id) {
    if (id != kRefreshTimer || dialog_.GetCameraCount() < 1) return;
    if (!dialog_.IsInFront(*this)) return;
    ShowPropertyEditor();
}

void CPropertiesPage::HideEditors() {
    for (const int id :
         {kNo, kYes, kTimeLabel, kLimits, kDateLabel, kReadOnlyNote, kTime, kTimeOfDay, kDate, kText, kNumber, kList}) {
        ShowDlgItem(id, false);
    }
    for (const int id : {kGroupBox, kErrorLine, kDescription}) SetDlgItemText(id, std::string());
}

void CPropertiesPage::ShowApplyState() {
    SetDlgItemText(kErrorLine, tree_->NeedsApply() ? LoadUIString(kApplyFailed) : std::string());
}

void CPropertiesPage::FillEmptyNumber() {
    // A field left without a number ("" or "-") would stop every other editor's exchange.
    int32_t number = 0;
    if (tree_ != nullptr && !ParseWholeInt(GetDlgItemText(kNumber), number)) SetDlgItemText(kNumber, "0");
}

void CPropertiesPage::SetError(int id) { SetDlgItemText(kErrorLine, LoadUIString(id)); }

void CPropertiesPage::SetNumberText(int32_t value) {
    SetDlgItemText(kNumber, FormatText(numberFormat_.c_str(), value));
}

void CPropertiesPage::ShowEditor(int id, bool readOnly) {
    ShowDlgItem(id, true);
    EnableDlgItem(id, !readOnly);
}

CPropertiesPage::TimeShape CPropertiesPage::ShapeOf(int32_t maximum) {
    if (maximum > kTenYears) return TimeShape::kDateTime;
    if (maximum > kDayMaximum) return TimeShape::kSeconds;
    return TimeShape::kTimeOfDay;
}

bool CPropertiesPage::IsSecondsEditor() const {
    return tree_->GetType() == TethrixCore::kRange5Property && ShapeOf(maximum_) == TimeShape::kSeconds;
}

void CPropertiesPage::ShowPropertyEditor() {
    if (tree_ == nullptr) return;
    const bool readOnly = tree_->IsReadOnly();
    const PropertyType type = tree_->GetType();
    const std::string label = tree_->GetLabel();
    const bool clock = tree_->IsClock();
    const bool unchanged = GetDlgItemText(kGroupBox) == label && type == lastType_ && clock == lastClock_;
    if (!unchanged) {
        // A time value has three presentations: it always starts from a clean editor.
        if (type != lastType_ || type == TethrixCore::kRange5Property || clock || lastClock_) HideEditors();
        lastType_ = type;
        lastClock_ = clock;
        SetDlgItemText(kGroupBox, label);
        const std::string tip = tree_->GetTip();
        SetDlgItemText(kDescription, tip == LoadUIString(kNoTip) ? std::string() : tip);
        const bool property = tree_->Selected() && type != TethrixCore::kGroupProperty;
        ShowDlgItem(kReadOnlyNote, readOnly && property);
        SetDlgItemText(kErrorLine, std::string());
        // What the number field held for the previous property does not hold this one back.
        ShowNumberValidity(true);
    }
    ShowValue(type, !unchanged, readOnly);
}

void CPropertiesPage::ShowValue(PropertyType type, bool full, bool readOnly) {
    bool shown = false;
    switch (type) {
        case TethrixCore::kOnOffProperty:
            shown = ShowOnOff(readOnly);
            break;
        case TethrixCore::kIntegerProperty:
            shown = tree_->IsClock() ? ShowClock(full, readOnly) : ShowInteger(full, readOnly);
            break;
        case TethrixCore::kTextProperty:
            shown = ShowText(full, readOnly);
            break;
        case TethrixCore::kListProperty:
            shown = ShowList(full, readOnly);
            break;
        case TethrixCore::kRange5Property:
            shown = ShowTime(full, readOnly);
            break;
        default:
            break;
    }
    if (shown) ShowApplyState();
}

bool CPropertiesPage::ShowOnOff(bool readOnly) {
    bool value = false;
    if (!tree_->GetBool(value)) {
        SetError(kCannotRead);
        return false;
    }
    yesNo_ = value ? 0 : 1;
    UpdateData(false);
    ShowDlgItem(kYes, true);
    ShowDlgItem(kNo, true);
    EnableDlgItem(kYes, !readOnly || value);
    EnableDlgItem(kNo, !readOnly || !value);
    return true;
}

bool CPropertiesPage::ShowInteger(bool full, bool readOnly) {
    if (full) {
        tree_->GetIntRange(minimum_, maximum_);
        SetDlgItemText(kLimits, FormatText(limitsFormat_.c_str(), minimum_, maximum_));
        ShowDlgItem(kLimits, true);
    }
    int32_t value = 0;
    if (!tree_->GetInt(value)) {
        SetError(kCannotRead);
        if (!full) SetDlgItemText(kNumber, std::string());
        return false;
    }
    SetNumberText(value);
    if (full) ShowEditor(kNumber, readOnly);
    return true;
}

bool CPropertiesPage::ShowText(bool full, bool readOnly) {
    auto* field = Item<QLineEdit>(kText);
    if (full) {
        const int32_t limit = tree_->GetMaxTextLength();
        field->setMaxLength(limit > 0 ? limit : kUnlimitedText);
    }
    std::string value;
    if (!tree_->GetString(value)) {
        SetError(kCannotRead);
        if (!full) field->clear();
        return false;
    }
    if (field->text().toStdString() != value) field->setText(QString::fromStdString(value));
    if (full) ShowEditor(kText, readOnly);
    return true;
}

bool CPropertiesPage::ShowList(bool full, bool readOnly) {
    auto* list = Item<QComboBox>(kList);
    if (full) {
        list->clear();
        tree_->FillList(*list);
        ShowEditor(kList, readOnly);
        return true;
    }
    int32_t index = -1;
    if (!tree_->GetListIndex(index)) {
        SetError(kCannotRead);
        return false;
    }
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
    return true;
}

void CPropertiesPage::SetPickers(int dateId, int timeId, const QDateTime& fields) {
    if (auto* date = Item<QDateTimeEdit>(dateId)) {
        const QSignalBlocker quiet(date);
        date->setDateTime(fields);
    }
    if (auto* time = Item<QDateTimeEdit>(timeId)) {
        const QSignalBlocker quiet(time);
        time->setDateTime(fields);
    }
}

bool CPropertiesPage::ShowTime(bool full, bool readOnly) {
    int32_t value = 0;
    if (!tree_->GetTime(value)) {
        SetError(kCannotRead);
        return false;
    }
    tree_->GetTimeRange(minimum_, maximum_);
    switch (ShapeOf(maximum_)) {
        case TimeShape::kDateTime:
            return ShowDateTime(value, full, readOnly);
        case TimeShape::kSeconds:
            if (full) {
                SetDlgItemText(kLimits, FormatText(secondsLimitsFormat_.c_str(), minimum_, maximum_));
                ShowDlgItem(kLimits, true);
            }
            SetNumberText(value);
            if (full) ShowEditor(kNumber, readOnly);
            return true;
        case TimeShape::kTimeOfDay: {
            QDateTime fields;
            if (!TimeFieldsOf(value, true, fields)) {
                SetError(kInvalidValue);
                return false;
            }
            SetPickers(0, kTimeOfDay, fields);
            if (full) ShowEditor(kTimeOfDay, readOnly);
            return true;
        }
    }
    return false;
}

// The camera clock stays an integer for the camera; the page shows its date and time.
bool CPropertiesPage::ShowClock(bool full, bool readOnly) {
    int32_t value = 0;
    if (!tree_->GetInt(value)) {
        SetError(kCannotRead);
        return false;
    }
    tree_->GetIntRange(minimum_, maximum_);
    return ShowDateTime(value, full, readOnly);
}

bool CPropertiesPage::ShowDateTime(int32_t value, bool full, bool readOnly) {
    QDateTime fields;
    if (!TimeFieldsOf(value, false, fields)) {
        SetError(kInvalidValue);
        return false;
    }
    SetPickers(kDate, kTime, fields);
    if (full) {
        ShowEditor(kDate, readOnly);
        ShowEditor(kTime, readOnly);
    }
    return true;
}

void CPropertiesPage::OnNumberChanged() {
    if (tree_ == nullptr) return;
    const bool seconds = IsSecondsEditor();
    int32_t current = 0;
    if (seconds ? !tree_->GetTime(current) : !tree_->GetInt(current)) return;
    // The field is read quietly: while it holds no number yet ("", "-") or one outside the
    // range, it is shown invalid and nothing can be applied; the property drops what an
    // earlier keystroke set, so that only a number the user finished typing is ever written.
    int32_t typed = 0;
    const bool valid = ParseWholeInt(GetDlgItemText(kNumber), typed) && minimum_ <= typed && typed <= maximum_;
    ShowNumberValidity(valid);
    if (!valid) {
        tree_->DropChange();
        return;
    }
    number_ = typed;
    if (seconds) {
        tree_->SetTime(number_);
    } else {
        tree_->SetInt(number_);
    }
}

void CPropertiesPage::ShowNumberValidity(bool valid) {
    if (auto* number = Item<CNumericEdit>(kNumber)) number->SetValid(valid);
    EnableDlgItem(kApplyAll, valid);
    EnableDlgItem(kApply, valid);
}

void CPropertiesPage::OnTextChanged() {
    FillEmptyNumber();
    if (tree_ == nullptr || tree_->GetType() != TethrixCore::kTextProperty) return;
    if (!UpdateData(true)) return;
    tree_->SetString(text_);
}

void CPropertiesPage::OnYesNoClicked() {
    FillEmptyNumber();
    if (tree_ == nullptr || tree_->GetType() != TethrixCore::kOnOffProperty) return;
    if (!UpdateData(true)) return;
    tree_->SetBool(yesNo_ == 0);
}

void CPropertiesPage::OnListChanged() {
    FillEmptyNumber();
    if (tree_ == nullptr || tree_->GetType() != TethrixCore::kListProperty) return;
    if (!UpdateData(true)) return;
    tree_->SetListIndex(listIndex_);
}

void CPropertiesPage::OnDateTimeChanged() {
    FillEmptyNumber();
    if (tree_ == nullptr) return;
    const bool clock = tree_->IsClock();
    if (tree_->GetType() != TethrixCore::kRange5Property && !clock) return;
    if (!UpdateData(true)) return;
    const QDate date = Item<QDateTimeEdit>(kDate)->date();
    const QTime time = Item<QDateTimeEdit>(kTime)->time();
    const int64_t value = SecondsOfFields(date, time);
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return;
    if (clock) {
        // The clock's own range holds: a date before it is not set.
        if (value < minimum_ || value > maximum_) return;
        tree_->SetInt(int32_t(value));
    } else {
        tree_->SetTime(int32_t(value));
    }
}

void CPropertiesPage::OnTimeOfDayChanged() {
    FillEmptyNumber();
    if (tree_ == nullptr || tree_->GetType() != TethrixCore::kRange5Property) return;
    if (!UpdateData(true)) return;
    tree_->SetTime(SecondsOfTimeOfDay(Item<QDateTimeEdit>(kTimeOfDay)->time()));
}

void CPropertiesPage::OnApply() {
    KillTimer(kRefreshTimer);
    if (!tree_->ApplyProperties(false)) AfxMessageBox(LoadUIString(kNotAllSet), MessageIcon::kWarning);
    tree_->SaveLastProperty();
    dialog_.OnCameraSettingsApplied();
    StartTimer();
}

void CPropertiesPage::OnApplyAll() {
    KillTimer(kRefreshTimer);
    if (!tree_->ApplyProperties(true)) AfxMessageBox(LoadUIString(kNotAllSetAll), MessageIcon::kWarning);
    tree_->SaveLastProperty();
    dialog_.OnCameraSettingsApplied();
    StartTimer();
}

void CPropertiesPage::OnRevert() {
    tree_->RevertProperties(false);
    ShowPropertyEditor();
}

void CPropertiesPage::OnRevertAll() {
    tree_->RevertProperties(true);
    ShowPropertyEditor();
}

void CPropertiesPage::OnEditorFocus(bool gained) {
    if (gained) {
        KillTimer(kRefreshTimer);
    } else {
        StartTimer();
    }
}

}  // namespace TethrixUi
