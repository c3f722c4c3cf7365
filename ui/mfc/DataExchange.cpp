#include "ui/mfc/DataExchange.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QSignalBlocker>
#include <QWidget>

#include <charconv>

#include "ui/mfc/CWndBase.h"
#include "ui/mfc/MessageBoxes.h"
#include "ui/resources/StringTable.h"

namespace TethrixUi {

namespace {

constexpr const char* kNotAnInteger = "Please enter an integer.";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void CDataExchange::Fail(int id, const std::string& message) {
    failed_ = true;
    AfxMessageBox(message, MessageIcon::kWarning);
    if (QWidget* control = window_.GetDlgItem(id)) control->setFocus();
}

bool ParseWholeInt(const std::string& text, int32_t& value) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    if (begin == end) return false;
    int32_t parsed = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    const auto [stop, error] = std::from_chars(first, last, parsed);
    if (error != std::errc() || stop != last) return false;
    value = parsed;
    return true;
}

void DdxText(CDataExchange& dx, int id, std::string& value) {
    if (dx.Failed()) return;
    if (dx.Saving()) {
        value = dx.Window().GetDlgItemText(id);
    } else {
        dx.Window().SetDlgItemText(id, value);
    }
}

void DdxInt(CDataExchange& dx, int id, int32_t& value) {
    if (dx.Failed()) return;
    if (!dx.Saving()) {
        dx.Window().SetDlgItemText(id, std::to_string(value));
        return;
    }
    int32_t parsed = 0;
    if (!ParseWholeInt(dx.Window().GetDlgItemText(id), parsed)) {
        dx.Fail(id, TranslateUIText(kNotAnInteger));
        return;
    }
    value = parsed;
}

void DdxCheck(CDataExchange& dx, int id, int32_t& value) {
    if (dx.Failed()) return;
    if (dx.Saving()) {
        value = dx.Window().IsDlgButtonChecked(id);
    } else {
        dx.Window().CheckDlgButton(id, value);
    }
}

void DdxSlider(CDataExchange& dx, int id, int32_t& value) {
    if (dx.Failed()) return;
    auto* slider = dx.Window().Item<QAbstractSlider>(id);
    if (slider == nullptr) return;
    if (dx.Saving()) {
        // The thumb's position: during a scroll notice the value has not caught up yet.
        value = slider->sliderPosition();
    } else {
        const QSignalBlocker quiet(slider);
        slider->setValue(value);
    }
}

void DdxRadio(CDataExchange& dx, const std::vector<int>& ids, int32_t& value) {
    if (dx.Failed()) return;
    if (dx.Saving()) {
        value = -1;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (dx.Window().IsDlgButtonChecked(ids[i]) != 0) value = int32_t(i);
        }
        return;
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        auto* button = dx.Window().Item<QAbstractButton>(ids[i]);
        if (button == nullptr) continue;
        // Radio buttons of one group uncheck each other only when one of them is checked.
        const bool autoExclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        button->setChecked(int32_t(i) == value);
        button->setAutoExclusive(autoExclusive);
    }
}

void DdxCbIndex(CDataExchange& dx, int id, int32_t& value) {
    if (dx.Failed()) return;
    auto* combo = dx.Window().Item<QComboBox>(id);
    if (combo == nullptr) return;
    if (dx.Saving()) {
        value = combo->currentIndex();
    } else {
        combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
    }
}

}  // namespace TethrixUi
