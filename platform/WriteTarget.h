#pragma once
// What stands at the path a file is about to be written to, for a writer that makes its file
// beside the target and puts it in the target's place with one rename. The rename replaces
// whatever stands there, and a file opened there for writing would block on a named pipe or
// pour the picture into a device: so only a regular file, or nothing, may be replaced. A
// named pipe, a device, a socket, a folder, a link to one of them and a loop of links are
// refused before anything is written, with words that say what stands there. A target that
// is a symbolic link is written through: the file the link leads to is replaced and the link
// stays. The new file takes the replaced one's mode, and its owner and group where the
// process may give them.
#include <cstdint>
#include <string>

#include <sys/stat.h>

namespace Platform {

class WriteTarget {
public:
    // Follows the symbolic links at `path` and examines what they lead to (a link that leads
    // nowhere yet names the file the writer will make).
    static WriteTarget Examine(const std::string& path);
    // Examines `path` as it stands, never following a link: the last look before the rename.
    static WriteTarget ExamineAsItStands(const std::string& path);

    // False when nothing may be written for the target; Refusal() then says why.
    bool Allowed() const { return refusal_.empty(); }
    // The words of a refusal: "the target "<path>" is a named pipe, not a regular file; nothing
    // was written", "... leads to "<file>", a named pipe, ...", "... is a symbolic link whose
    // chain of links never ends in a file (a loop); ...", "... cannot be examined (<why>); ...".
    // Empty when the target may be written.
    const std::string& Refusal() const { return refusal_; }
    // The refusal in the Win32 numbering: 5 (access denied) for a target that is not a regular
    // file, as for a folder; the examination's own failure for one that cannot be examined; 0
    // when the target may be written.
    uint32_t Win32Error() const { return win32Error_; }

    // The path of the file that is replaced or made, once the links on the way are followed.
    const std::string& Resolved() const { return resolved_; }
    // True when a regular file stands there and is to be replaced.
    bool Exists() const { return exists_; }
    // That file as lstat saw it.
    const struct stat& Existing() const { return existing_; }

    // Gives the file open at `fd`, made to take the target's place, the mode of the file it
    // replaces (that of an ordinary new file where none stands) and the replaced file's owner
    // and group where the process may give them: a process without the privilege keeps its own
    // owner and may still give a group it belongs to, and where the system refuses both the
    // file stays the process's, as a copy made by hand would. False when the mode cannot be
    // set. `ownerTaken` (may be null) tells whether a replaced file's owner and group were given.
    bool GiveModeAndOwner(int fd, bool* ownerTaken) const;

private:
    WriteTarget() = default;
    // Examines `resolved`; `given` is the name the caller gave, for the words.
    void ExamineResolved(const std::string& given);
    void Refuse(const std::string& given, const std::string& why, uint32_t win32Error);

    std::string resolved_;
    std::string refusal_;
    uint32_t win32Error_ = 0;
    bool exists_ = false;
    struct stat existing_ {};
};

}  // namespace Platform
