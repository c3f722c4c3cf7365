#include "ui/context/AppContext.h"

#include "foundation/FilePathSpec.h"
#include "ui/profile/ProfileItemManager.h"
#include "ui/resources/SharedStringIds.h"
#include "ui/resources/StringTable.h"
#include "ui/services/SoundPlayer.h"

namespace TethrixUi {

namespace {

AppContext*& InForce() {
    static AppContext* context = nullptr;
    return context;
}

}  // namespace

AppContext::AppContext() : previous_(InForce()) { InForce() = this; }

AppContext::~AppContext() {
    if (InForce() == this) InForce() = previous_;
}

AppContext* AppContext::Current() { return InForce(); }

void AppContext::LoadSoundSettings() {
    ProfileItemManager items;
    int32_t audible = 0;
    items.GetInt(kAudioNotificationEnabled, audible);
    audibleNotification = audible == 0 || audible == 1 ? audible : 0;
    const auto soundOrDefault = [&](int32_t item, int defaultId) {
        std::string path;
        items.GetString(item, path);
        if (path.empty() || !PictavelCore::FilePathSpec(path).Exists()) path = LoadEnglishString(defaultId);
        return path;
    };
    successSound = soundOrDefault(kPerfectTransferSound, kDefaultSuccessSound);
    errorSound = soundOrDefault(kErrorTransferSound, kDefaultErrorSound);
}

void PlayNotificationSound(const std::string& path) {
    SoundPlayer::Current().Stop();
    SoundPlayer::Current().PlayAsync(path);
}

}  // namespace TethrixUi
