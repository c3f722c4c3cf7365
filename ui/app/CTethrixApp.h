#pragma once
// The application object. InitInstance is the whole life of the program: the singletons, the
// interface language, the single instance, the driver families, then the loop of camera
// search and main dialog until the user quits. ExitInstance stops sounds, withdraws from the
// shared instance record and deletes the singletons.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/SharedInstanceRecord.h"
#include "ui/app/CoreRootApi.h"
#include "ui/services/InstanceActivation.h"

namespace tethrix::ui {

class CSplashScreenDlg;

class CTethrixDlg;

class CTethrixApp {
public:
    // The record lives in `instanceFolder` (the default folder unless a test names another).
    explicit CTethrixApp(CoreRootApi& core,
                         std::string instanceFolder = platform::SharedInstanceRecord::DefaultFolder());
    virtual ~CTethrixApp();
    CTethrixApp(const CTethrixApp&) = delete;
    CTethrixApp& operator=(const CTethrixApp&) = delete;

    // The application object in force (the last one made that still lives).
    static CTethrixApp* GetApp();
    // Tells, as diagnostic text during the start-up, that `step` is done and how long it took.
    static void StartUpStepDone(const char* step);

    bool InitInstance();
    int ExitInstance();

    // 1 when the camera list could be built, 0 when cancelled or failed.
    int SearchForCameras();
    // 0 all four families open, 1 some, 2 none (or no core root).
    int CheckCameraDrivers();
    void PublishMainWindow();
    void ActivateRunningInstance();

    void UpdateCaptureStatistics();
    void RefreshStatistics() { UpdateCaptureStatistics(); }
    void ResetStatistics();

    CoreRootApi& Core() { return core_; }
    CTethrixDlg* MainDialog() const { return mainDialog_; }
    platform::SharedInstanceRecord& InstanceRecord() { return record_; }

    // The OLE initialisation of start-up; succeeds unless a test injects a failure.
    static std::function<bool()>& OleInitForTesting();

    // Items 7 to 9 into the three sound settings: an audible flag other than 0 or 1 reads as
    // 0, and a sound that is not set or whose file does not exist as the shipped one.
    void LoadSoundSettings();

    // Loaded by the main dialog, changed by Preferences.
    std::string successSound;
    std::string errorSound;
    int32_t audibleNotification = 0;
    // The statistics texts.
    std::string effectiveRateText;
    std::string elapsedTimeText;
    std::string transferTimeText;
    std::string rawRateText;
    std::string filesCopiedText;

private:
    bool StartUp();
    bool RunStartUp();
    // The start-up steps from the colour engine to the driver check, run while the splash is
    // shown; false when start-up ends there.
    bool PrepareWhileSplashShown(CSplashScreenDlg& splash);
    bool OpenCameraDrivers();
    void RunMainLoop();
    void BringToFront();
    void DeleteSingletons();

    CoreRootApi& core_;
    CTethrixApp* previousApp_;
    platform::SharedInstanceRecord record_;
    InstanceActivation activation_;
    CTethrixDlg* mainDialog_ = nullptr;
    bool incremented_ = false;
    bool published_ = false;
    bool rootMade_ = false;
    bool imagePoolMade_ = false;
    bool memoryPoolMade_ = false;
};

// Stops any sound, then plays the file without waiting. Callers play only when the audible
// flag is 1.
void PlayNotificationSound(const std::string& path);

}  // namespace tethrix::ui
