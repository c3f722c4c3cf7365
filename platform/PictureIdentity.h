#pragma once
// What tells one picture of a camera from another, for the SDK's camera sources and the core's
// folder copies alike: how a camera's listing shows it (its size and its time) and, once its
// bytes were read or saved, their fingerprint.
//
// The one rule of when a listing suffices and when the bytes are read (Compare):
// - a listing of another size is another picture;
// - a listing of the same size and the same time cannot tell: a camera that gives a freed name
//   to its next picture may give it the same size (every raw file of one camera has it) and the
//   same second. The bytes tell, and they are read before anything is deleted on such a
//   listing, and before a picture listed so under a deleted one's name is passed over;
// - the same size at another time is another picture, unless the picture's bytes are known (a
//   picture saved whose delete failed): a card formatted again, or a rename, may give that
//   picture a new time, and its bytes tell.
// A picture passed over as saved (never deleted on it) may be known by a listing alike that a
// read showed to be it once: so the reads of a copy do not grow with the pictures a camera keeps.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Platform {

// A file's size and a 64-bit hash of its bytes.
struct Fingerprint {
    uint64_t size = 0;
    uint64_t hash = 0;
    bool operator==(const Fingerprint&) const = default;
};

// Takes a fingerprint of bytes that come in pieces.
class FingerprintBuilder {
public:
    void Add(const void* bytes, size_t count);
    const Fingerprint& Result() const { return fingerprint_; }

private:
    Fingerprint fingerprint_{0, 14695981039346656037ull};
};

// The fingerprint of a regular file of this computer; none when it cannot be read whole. Nothing
// else is opened, and the open never waits (a named pipe, say).
std::optional<Fingerprint> FingerprintOfFile(const std::string& path);

// A picture as a camera's listing shows it: its size and its time, in seconds since 1970 at the
// listing's own resolution (a FAT listing's DOS time counts in two seconds).
struct Listing {
    uint64_t size = 0;
    int64_t time = 0;
    bool operator==(const Listing&) const = default;

    // A FAT listing's entry: its DOS date and time, taken without a zone. Words that are no DOS
    // time still give a time of their own, which only they give.
    static Listing FromDos(uint64_t size, uint16_t date, uint16_t time);
};

// A picture as this computer knows it: its listing and its bytes, each when known.
struct PictureIdentity {
    std::optional<Listing> listed;
    std::optional<Fingerprint> bytes;
};

// What a listing `now` of a camera's file says of whether it is the picture `known`.
enum class ListingSays {
    kAnother,    // another picture
    kAlike,      // the same size and time: the listing cannot tell
    kBytesTell,  // the same size, and a time that differs or is not known: the bytes tell
};
ListingSays Compare(const Listing& now, const PictureIdentity& known);

}  // namespace Platform
