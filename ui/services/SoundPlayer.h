#pragma once
// Notification sounds: Stop ends what plays, PlayAsync stops and then plays a file without
// waiting. A missing or unreadable file, or a machine without an audio output, plays nothing
// and only writes a debug line; no error is ever reported.
#include <functional>
#include <memory>
#include <string>

namespace TethrixUi {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void Stop() = 0;
    virtual void PlayAsync(const std::string& path) = 0;

    static SoundPlayer& Current();
    static SoundPlayer* Install(SoundPlayer* player);
};

// The player over QSoundEffect. `hasAudioOutput` tells whether the machine has an audio
// output (the media devices' list unless given).
std::unique_ptr<SoundPlayer> MakeQtSoundPlayer(std::function<bool()> hasAudioOutput = {});

}  // namespace TethrixUi
