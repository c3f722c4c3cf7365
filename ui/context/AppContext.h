#pragma once
// The application in force as the windows below it see it: the notification sounds and their
// settings (items 7 to 9), the transfer figures About Your Camera shows, the camera search the
// main dialog runs again when the last camera has gone, and the main window it publishes to a
// second instance. The application object implements it; the last one made that still lives
// is in force.
#include <cstdint>
#include <string>

namespace TethrixUi {

class AppContext {
public:
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // The application in force; none before the first is made and after the last has gone.
    static AppContext* Current();

    // 1 when the camera list could be built, 0 when cancelled or failed.
    virtual int SearchForCameras() = 0;
    virtual void PublishMainWindow() = 0;

    virtual void UpdateCaptureStatistics() = 0;
    void RefreshStatistics() { UpdateCaptureStatistics(); }
    virtual void ResetStatistics() = 0;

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

protected:
    AppContext();
    virtual ~AppContext();

private:
    AppContext* previous_;
};

// Stops any sound, then plays the file without waiting. Callers play only when the audible
// flag is 1.
void PlayNotificationSound(const std::string& path);

}  // namespace TethrixUi
