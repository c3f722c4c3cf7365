#include "camera_core/PictureSounds.h"

#include <strings.h>

#include <algorithm>

#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"
#include "camera_core/TemporaryFiles.h"
#include "foundation/File.h"

namespace TethrixCore {

using PictavelCore::File;
using PictavelCore::FilePathSpec;

namespace {

constexpr char kSoundExtension[] = ".wav";
constexpr int32_t kMostSoundsOfAPicture = 9999;

}  // namespace

std::string FileStem(const std::string& name) { return name.substr(0, name.rfind('.')); }

int32_t SoundPlace(const std::string& name, const std::string& stem) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < stem.size() || name.compare(0, stem.size(), stem) != 0) return 0;
    if (strcasecmp(name.c_str() + dot, kSoundExtension) != 0) return 0;
    const std::string suffix = name.substr(stem.size(), dot - stem.size());
    if (suffix.empty()) return 1;
    const bool numbered = suffix.size() >= 2 && suffix.size() <= 5 && suffix[0] == '_' && suffix[1] != '0' &&
                          std::all_of(suffix.begin() + 1, suffix.end(), [](char c) { return c >= '0' && c <= '9'; });
    const int32_t place = numbered ? std::stoi(suffix.substr(1)) : 0;
    return place >= 2 ? place : 0;
}

std::string SoundName(const std::string& stem, int32_t place, const std::string& extension) {
    return (place <= 1 ? stem : stem + "_" + std::to_string(place)) + extension;
}

bool MoveSoundBeside(const FilePathSpec& sound, const FilePathSpec& folder, const std::string& stem) {
    const std::string name = sound.GetName();
    const int32_t own = SoundPlace(name, stem);
    for (int32_t place = own; place <= kMostSoundsOfAPicture; ++place) {
        FilePathSpec target = folder;
        target.Append(place == own ? name : SoundName(stem, place, sound.GetExtension()));
        try {
            File(sound).Move(target);
            return true;
        } catch (const OrxErrp& error) {
            if (error->GetCode() != kFileMoveTargetExists) break;
        }
    }
    DeleteQuietly(sound);
    return false;
}

}  // namespace TethrixCore
