#pragma once
// The Properties page (page 3): the current camera's settings in a tree grouped as the camera
// groups them, one editor for the selected setting (yes/no, number, text, list, date and
// time, seconds, time of day) with its limits and help text, Apply and Apply All to write
// the changes to the camera, Revert and Revert All to drop them, and a refresh of the shown
// value from the camera once a second while the page is in front and no editor has the focus.
#include <QDateTime>

#include <cstdint>
#include <string>

#include "camera_core/PropertyType.h"
#include "ui/controls/CDlgItemResizer.h"
#include "ui/mfc/CPropertyPage.h"

namespace TethrixUi {

class PageSession;
class CCameraPropertiesCtrl;

class CPropertiesPage : public CPropertyPage {
public:
    explicit CPropertiesPage(PageSession& dialog);
    ~CPropertiesPage() override;

    bool OnInitDialog() override;
    // The property shown reads the camera at once: what the program set on the camera while
    // another page was in front (where it saves its pictures) shows without waiting for the
    // refresh.
    bool OnSetActive() override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnTimer(uint32_t id) override;
    virtual void OnCameraChanged();

    void ShowPropertyEditor();
    void HideEditors();
    void ShowApplyState();
    void FillEmptyNumber();

    // The number field changed: a whole number within the range is set, anything else is
    // shown invalid, keeps Apply and Apply All greyed and sets nothing.
    void OnNumberChanged();
    void OnTextChanged();
    void OnYesNoClicked();
    void OnListChanged();
    void OnDateTimeChanged();
    void OnTimeOfDayChanged();
    void OnApply();
    void OnApplyAll();
    void OnRevert();
    void OnRevertAll();
    // An editor took or lost the keyboard focus.
    void OnEditorFocus(bool gained);

    CCameraPropertiesCtrl* Tree() const { return tree_; }
    const std::string& CameraName() const { return cameraName_; }

    static constexpr int kTemplate = 131;
    static constexpr int kTitle = 60109;
    static constexpr int kTree = 1000;
    static constexpr int kDescription = 1002;
    static constexpr int kErrorLine = 1003;
    static constexpr int kGroupBox = 1004;
    static constexpr int kYes = 1005;
    static constexpr int kNo = 1006;
    static constexpr int kNumber = 1007;
    static constexpr int kLimits = 1008;
    static constexpr int kReadOnlyNote = 1009;
    static constexpr int kText = 1010;
    static constexpr int kDate = 1011;
    static constexpr int kTime = 1012;
    static constexpr int kTimeOfDay = 1013;
    static constexpr int kList = 1014;
    static constexpr int kTimeLabel = 1021;
    static constexpr int kDateLabel = 1022;
    static constexpr int kApplyAll = 3;
    static constexpr int kRevertAll = 1026;
    static constexpr int kRevert = 1027;
    static constexpr int kApply = 1028;
    static constexpr uint32_t kRefreshTimer = 4000;
    static constexpr uint32_t kRefreshPeriodMs = 1000;
    // Above this maximum a type-5 value is a date and time; above kDayMaximum a number of
    // seconds; up to it a time of day.
    static constexpr int32_t kTenYears = 315360000;
    static constexpr int32_t kDayMaximum = 86399;

protected:
    void BuildControls() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    PageSession& dialog_;

private:
    void ShowNumberValidity(bool valid);
    enum class TimeShape { kDateTime, kSeconds, kTimeOfDay };
    static TimeShape ShapeOf(int32_t maximum);
    bool IsSecondsEditor() const;
    void ShowValue(TethrixCore::PropertyType type, bool full, bool readOnly);
    bool ShowOnOff(bool readOnly);
    bool ShowInteger(bool full, bool readOnly);
    bool ShowText(bool full, bool readOnly);
    bool ShowList(bool full, bool readOnly);
    bool ShowTime(bool full, bool readOnly);
    bool ShowClock(bool full, bool readOnly);
    bool ShowDateTime(int32_t value, bool full, bool readOnly);
    void ShowEditor(int id, bool readOnly);
    void SetError(int id);
    void SetNumberText(int32_t value);
    void SetPickers(int dateId, int timeId, const QDateTime& fields);
    void StartTimer() { SetTimer(kRefreshTimer, kRefreshPeriodMs); }

    CCameraPropertiesCtrl* tree_ = nullptr;
    std::string text_;
    int32_t yesNo_ = -1;
    int32_t listIndex_ = -1;
    int32_t number_ = 0;
    std::string cameraName_;
    int32_t maximum_ = 0;
    int32_t minimum_ = 0;
    std::string numberFormat_;
    std::string limitsFormat_;
    std::string secondsLimitsFormat_;
    int32_t lastType_ = TethrixCore::kUnknownProperty;
    bool lastClock_ = false;
    CDlgItemResizer resizer_;
};

// The calendar fields a type-5 value shows: its UTC fields (a time of day with 1981 as its
// year); false for a value that has none (below 0).
bool TimeFieldsOf(int32_t seconds, bool timeOfDay, QDateTime& fields);
// The value of shown fields: the seconds since 1970 of the fields read as UTC.
int64_t SecondsOfFields(const QDate& date, const QTime& time);
// The value of a shown time of day: seconds after midnight.
int32_t SecondsOfTimeOfDay(const QTime& time);

}  // namespace TethrixUi
