#include "camera_core/SavedPictureBook.h"

#include <algorithm>

#include "platform/FileHandle.h"

namespace TethrixCore {

namespace {

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;
constexpr size_t kReadBlock = 1 << 16;

}  // namespace

std::optional<SavedPictureBook::Fingerprint> SavedPictureBook::Of(const PictavelCore::FilePathSpec& file) {
    // Only a regular file is opened, and the open never waits (a named pipe, say).
    Platform::FileHandle in =
        Platform::CreateFile(file.GetPath(), Platform::FileAccess::kRead, Platform::FileDisposition::kOpenExisting);
    if (!in.IsValid()) return std::nullopt;
    Fingerprint fingerprint{0, kFnvOffset};
    std::vector<uint8_t> block(kReadBlock);
    for (;;) {
        uint32_t got = 0;
        if (!Platform::ReadFile(in, block.data(), static_cast<uint32_t>(block.size()), &got)) return std::nullopt;
        for (size_t at = 0; at < got; ++at) fingerprint.hash = (fingerprint.hash ^ block[at]) * kFnvPrime;
        fingerprint.size += got;
        if (got < block.size()) return fingerprint;
    }
}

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
                                  const std::string& name, const Listed& listed) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = pictures_.find(Key{camera, folder, savedAs});
    if (found == pictures_.end()) return;
    Saved saved = std::move(found->second);
    saved.listed = listed;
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
    for (const Fingerprint& sound : saved) sounds_.insert(SoundKey{camera, folder, sound.size, sound.hash});
}

bool SavedPictureBook::HasSound(const std::string& camera, const std::string& folder, const Fingerprint& sound) const {
    std::lock_guard<std::mutex> hold(lock_);
    return sounds_.count(SoundKey{camera, folder, sound.size, sound.hash}) != 0;
}

void SavedPictureBook::ForgetSounds(const std::string& camera, const std::string& folder, const Fingerprints& sounds) {
    std::lock_guard<std::mutex> hold(lock_);
    for (const Fingerprint& sound : sounds) sounds_.erase(SoundKey{camera, folder, sound.size, sound.hash});
}

}  // namespace TethrixCore
