#pragma once
// Notification sounds: Stop ends what plays, PlayAsync stops and then plays a file without
// waiting. A missing or unreadable file plays nothing, and no error is ever reported.
#include <string>

namespace tethrix::ui {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void Stop() = 0;
    virtual void PlayAsync(const std::string& path) = 0;

    static SoundPlayer& Current();
    static SoundPlayer* Install(SoundPlayer* player);
};

}  // namespace tethrix::ui
