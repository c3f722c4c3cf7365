#pragma once
// The Camera Folders page (page 0). It listens to the current camera; the folder tree and the
// copy come with the page's own work. For now it holds what the main dialog calls.
#include "camera_core/Camera.h"
#include "camera_core/CameraEventCB.h"
#include "foundation/OrxRef.h"
#include "ui/mfc/CPropertyPage.h"

namespace tethrix::ui {

class CTethrixDlg;

class CFoldersPage : public CPropertyPage, public TethrixCore::CameraEventCB {
public:
    explicit CFoldersPage(CTethrixDlg& dialog);
    ~CFoldersPage() override;

    // Stops listening to `from` (when given) and listens to `to`.
    virtual void MoveCameraListener(const OrxRef<TethrixCore::Camera>& from, const OrxRef<TethrixCore::Camera>& to);
    virtual void RefreshFolderTree() {}
    // Shows the current-folder text and the Shoot-to button, hidden in the template.
    virtual void ShowShootToControls();
    const OrxRef<TethrixCore::Camera>& ListeningOn() const { return listeningOn_; }

    void OnFolderChanged(const std::string&, const std::string&) override {}
    void OnCameraEvent1(const std::string&) override {}
    void OnCameraChanged(const std::string&) override {}
    void OnCameraEvent3(const std::string&) override {}
    void OnShutter(const std::string&) override {}
    void OnCameraAdded(const std::string&) override {}
    void OnCameraRemoved(const std::string&) override {}

    static constexpr int kTitle = 60106;
    static constexpr int kCurrentFolderText = 1094;
    static constexpr int kShootToButton = 1093;
    static constexpr int kShootToText = 59506;

protected:
    void BuildControls() override;
    CTethrixDlg& dialog_;

private:
    OrxRef<TethrixCore::Camera> listeningOn_;
};

}  // namespace tethrix::ui
