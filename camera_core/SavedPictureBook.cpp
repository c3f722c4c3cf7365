#include "camera_core/SavedPictureBook.h"

#include <algorithm>

namespace TethrixCore {

void SavedPictureBook::Note(const std::string& camera, const std::string& folder, const std::string& name,
                            Saved saved) {
    std::lock_guard<std::mutex> hold(lock_);
    saved.refused = ++refusals_;
    pictures_[Key{camera, folder, name}] = std::move(saved);
}

std::optional<SavedPictureBook::Saved> SavedPictureBook::Find(const std::string& camera, const std::string& folder,
                                                              const std::string& name) const {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = pictures_.find(Key{camera, folder, name});
    if (found == pictures_.end()) return std::nullopt;
    return found->second;
}

std::vector<std::pair<std::string, SavedPictureBook::Saved>> SavedPictureBook::PicturesIn(
    const std::string& camera, const std::string& folder) const {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::pair<std::string, Saved>> pictures;
    for (auto at = pictures_.lower_bound(Key{camera, folder, std::string()});
         at != pictures_.end() && std::get<0>(at->first) == camera && std::get<1>(at->first) == folder; ++at) {
        pictures.emplace_back(std::get<2>(at->first), at->second);
    }
    return pictures;
}

void SavedPictureBook::Forget(const std::string& camera, const std::string& folder, const std::string& name) {
    std::lock_guard<std::mutex> hold(lock_);
    pictures_.erase(Key{camera, folder, name});
}

void SavedPictureBook::NoteRefused(const std::string& camera, const std::string& folder, const std::string& name) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = pictures_.find(Key{camera, folder, name});
    if (found != pictures_.end()) found->second.refused = ++refusals_;
}

void SavedPictureBook::NoteListed(const std::string& camera, const std::string& folder, const std::string& savedAs,
                                  const std::string& name, const Platform::Listing& listed) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = pictures_.find(Key{camera, folder, savedAs});
    if (found == pictures_.end()) return;
    Saved saved = std::move(found->second);
    saved.picture.listed = listed;
    pictures_.erase(found);
    pictures_[Key{camera, folder, name}] = std::move(saved);
}

void SavedPictureBook::KeepReported(const std::string& camera, const std::string& folder,
                                    const std::vector<std::string>& reported) {
    std::lock_guard<std::mutex> hold(lock_);
    std::erase_if(pictures_, [&](const auto& entry) {
        const auto& [picture, saved] = entry;
        return std::get<0>(picture) == camera && std::get<1>(picture) == folder &&
               std::find(reported.begin(), reported.end(), std::get<2>(picture)) == reported.end();
    });
}

void SavedPictureBook::NoteSounds(const std::string& camera, const std::string& folder, const Fingerprints& saved) {
    std::lock_guard<std::mutex> hold(lock_);
    for (const Platform::Fingerprint& sound : saved) sounds_.insert(SoundKey{camera, folder, sound.size, sound.hash});
}

bool SavedPictureBook::HasSound(const std::string& camera, const std::string& folder,
                                const Platform::Fingerprint& sound) const {
    std::lock_guard<std::mutex> hold(lock_);
    return sounds_.count(SoundKey{camera, folder, sound.size, sound.hash}) != 0;
}

void SavedPictureBook::ForgetSounds(const std::string& camera, const std::string& folder, const Fingerprints& sounds) {
    std::lock_guard<std::mutex> hold(lock_);
    for (const Platform::Fingerprint& sound : sounds) sounds_.erase(SoundKey{camera, folder, sound.size, sound.hash});
}

}  // namespace TethrixCore
