#include "ui/services/SoundPlayer.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

#include <memory>

namespace tethrix::ui {

namespace {

class QtSoundPlayer final : public SoundPlayer {
public:
    void Stop() override {
        if (effect_) effect_->stop();
    }
    void PlayAsync(const std::string& path) override {
        Stop();
        const QFileInfo file(QString::fromStdString(path));
        if (!file.isFile()) return;
        if (!effect_) effect_ = std::make_unique<QSoundEffect>();
        effect_->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
        effect_->play();
    }

private:
    std::unique_ptr<QSoundEffect> effect_;
};

SoundPlayer*& Installed() {
    static SoundPlayer* player = nullptr;
    return player;
}

}  // namespace

SoundPlayer& SoundPlayer::Current() {
    if (Installed() != nullptr) return *Installed();
    static QtSoundPlayer qtPlayer;
    return qtPlayer;
}

SoundPlayer* SoundPlayer::Install(SoundPlayer* player) {
    SoundPlayer* previous = Installed();
    Installed() = player;
    return previous;
}

}  // namespace tethrix::ui
