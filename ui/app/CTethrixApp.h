#pragma once
// The application object. InitInstance is the whole life of the program: the singletons, the
// interface language, the single instance, the driver families, then the loop of camera
// search and main dialog until the user quits. ExitInstance stops sounds, withdraws from the
// shared instance record and deletes the singletons.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/SharedInstanceRecord.h"
#include "ui/context/AppContext.h"
#include "ui/context/CoreRootApi.h"
#include "ui/services/InstanceActivation.h"

namespace TethrixUi {

class CSplashScreenDlg;

class CTethrixDlg;

class CTethrixApp : public AppContext {
public:
    // The record lives in `instanceFolder` (the default folder unless a test names another).
    explicit CTethrixApp(CoreRootApi& core,
                         std::string instanceFolder = Platform::SharedInstanceRecord::DefaultFolder());
    ~CTethrixApp() override;

    // The application object in force (the last one made that still lives).
    static CTethrixApp* GetApp();

    bool InitInstance();
    int ExitInstance();

    int SearchForCameras() override;
    // 0 all four families open, 1 some, 2 none (or no core root).
    int CheckCameraDrivers();
    void PublishMainWindow() override;
    void ActivateRunningInstance();

    void UpdateCaptureStatistics() override;
    void ResetStatistics() override;

    CoreRootApi& Core() { return core_; }
    CTethrixDlg* MainDialog() const { return mainDialog_; }
    Platform::SharedInstanceRecord& InstanceRecord() { return record_; }

    // The OLE initialisation of start-up, for a test to make fail (defined in ui/testing: tests
    // link it, the program does not).
    static std::function<bool()>& OleInitForTesting();

private:
    // The OLE initialisation of start-up: it succeeds unless a test put a failure in its place.
    static std::function<bool()>& OleInit();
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
    Platform::SharedInstanceRecord record_;
    InstanceActivation activation_;
    CTethrixDlg* mainDialog_ = nullptr;
    bool incremented_ = false;
    bool published_ = false;
    bool rootMade_ = false;
    bool imagePoolMade_ = false;
    bool memoryPoolMade_ = false;
};

}  // namespace TethrixUi
