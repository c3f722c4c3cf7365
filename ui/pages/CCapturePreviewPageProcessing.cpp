// The processing controls of the Capture Preview page: Use Camera Settings, Balance, White Point,
// Lighting, Look and rotation, the parameters kept for the next capture, and each change given to
// the current capture, which renders its preview again.
#include "ui/pages/CCapturePreviewPage.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/EndedError.h"
#include "ui/controls/CDisabledItemComboBox.h"
#include "ui/mfc/DataExchange.h"
#include "ui/mfc/ErrorBoundary.h"
#include "ui/pages/CToolsBar.h"
#include "ui/pages/CapturePreviewRules.h"
#include "ui/profile/ProfileItemManager.h"
#include "ui/resources/StringTable.h"

namespace TethrixUi {

namespace {

constexpr int kPreviewNotAvailable = 59909;

constexpr int kProcessingControls[] = {CCapturePreviewPage::kWhitePointSlider, CCapturePreviewPage::kUseCameraSettings,
                                       CCapturePreviewPage::kBalanceCombo, CCapturePreviewPage::kLightingCombo,
                                       CCapturePreviewPage::kLookCombo};

}  // namespace

void CCapturePreviewPage::LoadSavedProcessing() {
    ProfileItemManager items;
    items.GetInt(kUseOriginalCameraSettings, useCameraSettings_);
    session_.LoadSavedParam();
}

void CCapturePreviewPage::StoreSavedProcessing() { session_.StoreSavedParam(); }

void CCapturePreviewPage::DisableProcessingControls() {
    for (int id : kProcessingControls) EnableDlgItem(id, false);
}

void CCapturePreviewPage::EmptyCombo(int id) {
    auto* combo = Item<QComboBox>(id);
    if (combo == nullptr) return;
    combo->clear();
    combo->setCurrentIndex(-1);
    combo->setEnabled(false);
}

void CCapturePreviewPage::ShowPreviewUnavailable() {
    if (!initialised_) return;
    if (toolsBar_ != nullptr) toolsBar_->ResetToolButtons();
    EnableDlgItem(kUseCameraSettings, false);
    for (int id : {kBalanceCombo, kLightingCombo, kLookCombo}) EmptyCombo(id);
    EnableDlgItem(kWhitePointSlider, false);
    ClearWhitePointReadOut();
    if (cameraHasCaptureManager_)
        SetStatusForSaveMode();
    else
        SetDlgItemText(kStatusText, LoadUIString(kPreviewNotAvailable));
}

void CCapturePreviewPage::UpdateProcessingControls() {
    if (!HasWindow()) return;
    if (!cameraHasCaptureManager_) {
        ShowPreviewUnavailable();
        return;
    }
    SetStatusForSaveMode();
    try {
        ShowProcessingControls();
    } catch (...) {
        // The controls are the picture's look only; the save mode below still follows.
        PictavelCore::LogEndedError("CCapturePreviewPage::UpdateProcessingControls",
                                    "the colour controls keep what was shown");
    }
    SyncSaveMode();
}

void CCapturePreviewPage::ShowProcessingControls() {
    OrxRef<PictavelCore::Image> image = CurrentCapture() ? CurrentCapture()->GetImage() : OrxRef<PictavelCore::Image>();
    if (!CaptureManager() || !image) {
        if (toolsBar_ != nullptr) toolsBar_->ResetToolButtons();
        DisableProcessingControls();
        ClearWhitePointReadOut();
        return;
    }
    if (memoryFileType_ == "DCR") {
        if (toolsBar_ != nullptr) toolsBar_->UpdateToolButtons(*image);
        EnableDlgItem(kUseCameraSettings, true);
        FillProcessingControls(*image, CurrentCapture()->GetProcessParam());
        if (useCameraSettings_ != 0) {
            if (toolsBar_ != nullptr) toolsBar_->ResetToolButtons();
            for (int id : {kWhitePointSlider, kBalanceCombo, kLightingCombo, kLookCombo}) EnableDlgItem(id, false);
        }
        return;
    }
    // Only raw files can be rendered differently: the camera's settings hold.
    useCameraSettings_ = 1;
    ProfileItemManager().WriteInt(kUseOriginalCameraSettings, 1);
    CheckDlgButton(kUseCameraSettings, 1);
    if (toolsBar_ != nullptr) toolsBar_->UpdateToolButtons(*image);
    const PictavelCore::ImageProcessParam param = image->GetCameraProcessParam();
    CurrentCapture()->SetProcessParam(param);
    FillProcessingControls(*image, param);
    if (toolsBar_ != nullptr) toolsBar_->ResetToolButtons();
    DisableProcessingControls();
}

void CCapturePreviewPage::FillProcessingControls(PictavelCore::Image& image,
                                                 const PictavelCore::ImageProcessParam& param) {
    SetUpWhitePoint(image, param);
    FillLightingCombo(image, param);
    FillLookCombo(image, param);
    FillBalanceCombo(param);
}

void CCapturePreviewPage::SetUpWhitePoint(PictavelCore::Image& image, const PictavelCore::ImageProcessParam& param) {
    UpdateData(true);
    auto* slider = Item<QSlider>(kWhitePointSlider);
    if (image.HasWhitePoint() && image.IsBalanceTypeAvailable(param.balanceMode)) {
        uint16_t low = 0, value = 0, high = 0;
        image.GetWhitePointRange(int16_t(WhitePointRangeType(param)), low, value, high);
        if (slider != nullptr) {
            const QSignalBlocker quiet(slider);
            slider->setRange(low / 100, high / 100);
        }
        EnableDlgItem(kWhitePointSlider, true);
        whitePointPosition_ = param.whitePoint / 100;
        whitePointText_ = WhitePointText(param.whitePoint);
    } else {
        whitePointText_.clear();
        whitePointPosition_ = 0;
        EnableDlgItem(kWhitePointSlider, false);
    }
    UpdateData(false);
}

void CCapturePreviewPage::FillLightingCombo(PictavelCore::Image& image, const PictavelCore::ImageProcessParam& param) {
    auto* combo = Item<CDisabledItemComboBox>(kLightingCombo);
    if (combo == nullptr) return;
    combo->clear();
    if (param.lightingChoice == 6) {
        combo->setCurrentIndex(-1);
        combo->setEnabled(false);
        return;
    }
    const std::vector<int32_t> available = image.GetAvailableLightings();
    for (int i = 0; i < 4; ++i) {
        combo->addItem(QString::fromStdString(LoadUIString(kFirstLightingName + i)));
        const bool offered = std::find(available.begin(), available.end(), i) != available.end();
        combo->SetItemData(i, offered ? 1 : 0);
    }
    combo->setCurrentIndex(param.lightingChoice >= 0 && param.lightingChoice < 4 ? param.lightingChoice : -1);
    combo->setEnabled(true);
}

void CCapturePreviewPage::FillLookCombo(PictavelCore::Image& image, const PictavelCore::ImageProcessParam& param) {
    auto* combo = Item<CDisabledItemComboBox>(kLookCombo);
    if (combo == nullptr) return;
    combo->clear();
    const std::string name = param.lookName;
    if (!name.empty()) {
        int selection = 0;
        const std::vector<std::string> names = image.GetLookNames();
        for (size_t i = 0; i < names.size(); ++i) {
            combo->addItem(QString::fromStdString(TranslateUIText(names[i])));
            combo->SetItemData(int(i), 1);
            if (names[i] == name) selection = int(i);
        }
        combo->setCurrentIndex(names.empty() ? -1 : selection);
        combo->setEnabled(true);
    } else {
        combo->setCurrentIndex(-1);
        combo->setEnabled(false);
    }
    // The look's own (untranslated) name.
    combo->setToolTip(QString::fromStdString(name));
}

void CCapturePreviewPage::FillBalanceCombo(const PictavelCore::ImageProcessParam& param) {
    auto* combo = Item<CDisabledItemComboBox>(kBalanceCombo);
    if (combo == nullptr) return;
    combo->clear();
    const BalanceChoices choices = BalanceChoicesFor(param);
    if (!choices.enabled) {
        combo->setCurrentIndex(-1);
        combo->setEnabled(false);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        combo->addItem(QString::fromStdString(LoadUIString(kFirstBalanceName + i)));
        combo->SetItemData(i, choices.selectable[size_t(i)] ? 1 : 0);
    }
    combo->setCurrentIndex(choices.selection);
    combo->setEnabled(true);
}

template <class Change>
void CCapturePreviewPage::ChangeParameters(const char* where, Change&& change) {
    if (!CurrentCapture()) return;
    const PictavelCore::ImageProcessParam before = CurrentCapture()->GetProcessParam();
    const PictavelCore::ImageProcessParam savedBefore = session_.SavedParam();
    try {
        OrxRef<PictavelCore::Image> image = CurrentCapture()->GetImage();
        if (!image) return;
        change(*image, CurrentCapture()->GetProcessParam());
    } catch (...) {
        // A failed change must not end the program nor leave half-changed parameters.
        ReportEscapedError(where, "the parameters are kept");
        CurrentCapture()->SetProcessParam(before);
        session_.SetSavedParam(savedBefore);
    }
}

void CCapturePreviewPage::OnSelchangeLighting() {
    ChangeParameters("OnSelchangeLighting", [&](PictavelCore::Image& image, PictavelCore::ImageProcessParam param) {
        auto* combo = Item<QComboBox>(kLightingCombo);
        int n = combo != nullptr ? combo->currentIndex() : 0;
        if (n < 0 || n > 3) n = 0;
        param.lightingUsed = n;
        param.lightingChoice = n;
        if (param.balanceMode >= 0 && param.balanceMode <= 3) {
            param.balanceMode = n;
            if (image.HasWhitePoint() && image.IsBalanceTypeAvailable(n)) {
                uint16_t low = 0, value = 0, high = 0;
                image.GetWhitePointRange(int16_t(n), low, value, high);
                param.whitePoint = value;
            }
        }
        session_.Apply(param);
    });
}

void CCapturePreviewPage::OnSelchangeBalance() {
    ChangeParameters("OnSelchangeBalance", [&](PictavelCore::Image& image, PictavelCore::ImageProcessParam param) {
        auto* combo = Item<QComboBox>(kBalanceCombo);
        const int item = combo != nullptr ? combo->currentIndex() : -1;
        uint16_t low = 0, value = 0, high = 0;
        if (item == 0) {
            if (param.lightingChoice >= 0 && param.lightingChoice <= 3) {
                param.lightingUsed = param.lightingChoice;
                param.balanceMode = param.lightingChoice;
                image.GetWhitePointRange(int16_t(param.lightingChoice), low, value, high);
                param.whitePoint = value;
            }
        } else if (item >= 1 && item <= 3) {
            const int32_t modes[] = {0, 6, 4, 5};
            param.balanceMode = modes[item];
            param.lightingUsed = param.lightingChoice;
            image.GetWhitePointRange(int16_t(param.balanceMode), low, value, high);
            if (param.whitePoint < low) param.whitePoint = low;
            if (param.whitePoint > high) param.whitePoint = high;
        }
        session_.Apply(param);
    });
}

void CCapturePreviewPage::OnSelchangeLook() {
    ChangeParameters("OnSelchangeLook", [&](PictavelCore::Image& image, PictavelCore::ImageProcessParam param) {
        const std::vector<std::string> names = image.GetLookNames();
        auto* combo = Item<QComboBox>(kLookCombo);
        const int selection = combo != nullptr ? combo->currentIndex() : -1;
        // The list may have changed since the combo was filled.
        if (selection < 0 || size_t(selection) >= names.size()) return;
        param.SetLookName(names[size_t(selection)]);
        session_.Apply(param);
    });
}

void CCapturePreviewPage::OnUseCameraSettings() {
    ChangeParameters("OnUseCameraSettings", [&](PictavelCore::Image& image, PictavelCore::ImageProcessParam param) {
        UpdateData(true);
        if (useCameraSettings_ != 0) {
            PictavelCore::ImageProcessParam cameraParam = image.GetCameraProcessParam();
            cameraParam.outputProfileChoice = 1;
            if (cameraParam == param) {
                session_.SetSavedParam(param);
            } else {
                session_.Apply(cameraParam);
            }
        } else {
            session_.SetSavedParam(param);
        }
    });
    UpdateProcessingControls();
}

void CCapturePreviewPage::OnRotateLeft() {
    ChangeParameters("OnRotateLeft", [&](PictavelCore::Image&, PictavelCore::ImageProcessParam param) {
        param.rotation = RotatedLeft(param.rotation);
        session_.Apply(param);
    });
}

void CCapturePreviewPage::OnRotateRight() {
    ChangeParameters("OnRotateRight", [&](PictavelCore::Image&, PictavelCore::ImageProcessParam param) {
        param.rotation = RotatedRight(param.rotation);
        session_.Apply(param);
    });
}

void CCapturePreviewPage::OnHScrollWhitePoint() {
    UpdateData(true);
    whitePointText_ = WhitePointText(whitePointPosition_ * 100);
    UpdateData(false);
}

void CCapturePreviewPage::OnReleasedCaptureWhitePoint() {
    OnHScrollWhitePoint();
    ChangeParameters("OnReleasedCaptureWhitePoint", [&](PictavelCore::Image&, PictavelCore::ImageProcessParam param) {
        const int32_t kelvin = whitePointPosition_ * 100;
        // One render per release, and only for a changed value.
        if (kelvin == int32_t(param.whitePoint)) return;
        param.whitePoint = uint16_t(kelvin);
        session_.Apply(param);
    });
}

void CCapturePreviewPage::ClearWhitePointReadOut() {
    whitePointText_.clear();
    if (HasWindow()) SetDlgItemText(kWhitePointText, whitePointText_);
}

}  // namespace TethrixUi
