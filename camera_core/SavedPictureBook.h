#pragma once
// The pictures this computer saved from a camera that stayed on the camera, because it refused
// to delete them or its answer to the delete was lost: by camera, folder and camera file name,
// each with the fingerprint of the bytes saved. A copy that deletes what it saves never saves
// one of them again while the camera holds those same bytes under that name; it tries to
// delete it once more instead. The root keeps one book for the life of the program, so it
// outlives the copy engine, the folder and the camera object that met the picture: a new
// automatic save, and a camera that was unplugged and comes back, find their pictures in it.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/FilePathSpec.h"

namespace TethrixCore {

class SavedPictureBook {
public:
    // A file's size and a 64-bit hash of its bytes.
    struct Fingerprint {
        uint64_t size = 0;
        uint64_t hash = 0;
        bool operator==(const Fingerprint&) const = default;
    };
    // The fingerprint of a file of this computer; none when it cannot be read whole.
    static std::optional<Fingerprint> Of(const PictavelCore::FilePathSpec& file);

    // A picture as it was saved: its bytes and where they went.
    struct Saved {
        Fingerprint fingerprint;
        std::string path;
    };

    void Note(const std::string& camera, const std::string& folder, const std::string& name, const Saved& saved);
    std::optional<Saved> Find(const std::string& camera, const std::string& folder, const std::string& name) const;
    void Forget(const std::string& camera, const std::string& folder, const std::string& name);
    // Forgets the pictures of the camera's folder that are not among the names it reports.
    void KeepReported(const std::string& camera, const std::string& folder, const std::vector<std::string>& reported);

    // The notes saved beside a picture a copy deletes, by their bytes, until it is deleted: the
    // camera may delete the picture without them, and then gives them with another picture, or
    // keep the picture, whose next read gives them again. They are forgotten once they left the
    // camera.
    using Fingerprints = std::vector<Fingerprint>;
    void NoteSounds(const std::string& camera, const std::string& folder, const Fingerprints& saved);
    bool HasSound(const std::string& camera, const std::string& folder, const Fingerprint& sound) const;
    void ForgetSounds(const std::string& camera, const std::string& folder, const Fingerprints& sounds);

private:
    using Key = std::tuple<std::string, std::string, std::string>;
    using SoundKey = std::tuple<std::string, std::string, uint64_t, uint64_t>;

    mutable std::mutex lock_;
    std::map<Key, Saved> pictures_;
    std::set<SoundKey> sounds_;
};

}  // namespace TethrixCore
