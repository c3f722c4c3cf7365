#include "ui/services/SoundPlayer.h"

#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <utility>

#include "platform/DebugOutput.h"
#include "ui/mfc/InstalledService.h"

namespace TethrixUi {

namespace {

bool MachineHasAudioOutput() { return !QMediaDevices::audioOutputs().isEmpty(); }

class QtSoundPlayer final : public SoundPlayer {
public:
    explicit QtSoundPlayer(std::function<bool()> hasAudioOutput)
        : hasAudioOutput_(hasAudioOutput ? std::move(hasAudioOutput) : MachineHasAudioOutput) {}

    void Stop() override {
        if (effect_) effect_->stop();
    }
    void PlayAsync(const std::string& path) override {
        Stop();
        const QFileInfo file(QString::fromStdString(path));
        if (!file.isFile() || !file.isReadable()) {
            Platform::OutputDebugString("SoundPlayer: no sound file \"" + path + "\"; nothing played");
            return;
        }
        if (!hasAudioOutput_()) {
            Platform::OutputDebugString("SoundPlayer: no audio output; \"" + path + "\" not played");
            return;
        }
        if (!effect_) MakeEffect();
        effect_->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
        effect_->play();
    }

private:
    void MakeEffect() {
        effect_ = std::make_unique<QSoundEffect>();
        // The file is read after PlayAsync returned: a file the effect cannot decode is only
        // noted.
        QObject::connect(effect_.get(), &QSoundEffect::statusChanged, effect_.get(), [effect = effect_.get()] {
            if (effect->status() == QSoundEffect::Error) {
                Platform::OutputDebugString("SoundPlayer: \"" + effect->source().toLocalFile().toStdString() +
                                            "\" cannot be played");
            }
        });
    }

    std::function<bool()> hasAudioOutput_;
    std::unique_ptr<QSoundEffect> effect_;
};

}  // namespace

std::unique_ptr<SoundPlayer> MakeQtSoundPlayer(std::function<bool()> hasAudioOutput) {
    return std::make_unique<QtSoundPlayer>(std::move(hasAudioOutput));
}

SoundPlayer& SoundPlayer::Current() {
    if (SoundPlayer* installed = InstalledService<SoundPlayer>()) return *installed;
    static const std::unique_ptr<SoundPlayer> qtPlayer = MakeQtSoundPlayer();
    return *qtPlayer;
}

SoundPlayer* SoundPlayer::Install(SoundPlayer* player) { return InstallService(player); }

}  // namespace TethrixUi
