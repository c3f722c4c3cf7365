#pragma once
// The pictures this computer saved from a camera that stayed on the camera, because it refused
// to delete them or its answer to the delete was lost: by camera, folder and camera file name,
// each with the fingerprint of the bytes saved and, once a read showed the camera's picture to
// be those bytes, how the camera lists it (size and time; Platform::PictureIdentity). A copy that
// deletes what it saves never saves one of them again while the camera holds those same bytes,
// under that name or another it gave the picture, at that time or another; it asks the camera to
// delete it once more instead, but only once a read showed the camera's file to hold those bytes
// and while the saved file still holds them (otherwise the picture is saved again). The root
// keeps one book for the life of the program, so it outlives the copy engine, the folder and
// the camera object that met the picture: a new automatic save, and a camera that was unplugged
// and comes back, find their pictures in it.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/PictureIdentity.h"

namespace TethrixCore {

class SavedPictureBook {
public:
    using Fingerprints = std::vector<Platform::Fingerprint>;

    // A picture as it was saved: what is known of it (Platform::PictureIdentity: the fingerprint
    // of the bytes saved, and how the camera lists it once a read of its bytes showed it to be
    // this picture, so that a later copy passes it over by the listing alone), where the bytes
    // went, and the notes saved beside it.
    struct Saved {
        Platform::PictureIdentity picture;
        std::string path;
        Fingerprints sounds{};
        // When the camera last refused to delete it, in the book's count of refusals.
        uint64_t refused = 0;
    };

    // Notes a picture the camera just refused to delete.
    void Note(const std::string& camera, const std::string& folder, const std::string& name, Saved saved);
    std::optional<Saved> Find(const std::string& camera, const std::string& folder, const std::string& name) const;
    // Every picture of the camera's folder, by name.
    std::vector<std::pair<std::string, Saved>> PicturesIn(const std::string& camera, const std::string& folder) const;
    void Forget(const std::string& camera, const std::string& folder, const std::string& name);
    // The camera refused once more to delete the picture.
    void NoteRefused(const std::string& camera, const std::string& folder, const std::string& name);
    // A read showed the picture that the camera lists as `listed` under `name` to be the one
    // saved under `savedAs` (its own name, or the one it had before the camera renamed it).
    void NoteListed(const std::string& camera, const std::string& folder, const std::string& savedAs,
                    const std::string& name, const Platform::Listing& listed);
    // Forgets the pictures of the camera's folder that are not among the names it reports.
    void KeepReported(const std::string& camera, const std::string& folder, const std::vector<std::string>& reported);

    // The notes saved beside a picture a copy deletes, by their bytes, until it is deleted: the
    // camera may delete the picture without them, and then gives them with another picture, or
    // keep the picture, whose next read gives them again. They are forgotten once they left the
    // camera.
    void NoteSounds(const std::string& camera, const std::string& folder, const Fingerprints& saved);
    bool HasSound(const std::string& camera, const std::string& folder, const Platform::Fingerprint& sound) const;
    void ForgetSounds(const std::string& camera, const std::string& folder, const Fingerprints& sounds);

private:
    using Key = std::tuple<std::string, std::string, std::string>;
    using SoundKey = std::tuple<std::string, std::string, uint64_t, uint64_t>;

    mutable std::mutex lock_;
    std::map<Key, Saved> pictures_;
    std::set<SoundKey> sounds_;
    uint64_t refusals_ = 0;
};

}  // namespace TethrixCore
