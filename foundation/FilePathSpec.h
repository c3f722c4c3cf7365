#pragma once
// A host file-system path: normalised text, questions about the item it names, and
// comparison without regard to ASCII case.
#include <cstdint>
#include <string>

namespace PictavelCore {

class FilePathSpec {
public:
    static constexpr size_t kMaxPath = 260;

    FilePathSpec() = default;
    // Drops one trailing '/' (the root "/" stays); the creation time is cached when first asked.
    explicit FilePathSpec(const std::string& path);
    explicit FilePathSpec(const char* path);
    FilePathSpec(const FilePathSpec&) = default;
    FilePathSpec& operator=(const FilePathSpec&) = default;
    virtual ~FilePathSpec() = default;

    virtual std::string GetName() const;
    virtual std::u16string GetWideName() const;
    // From the last '.' of the name, dot included; "" when the name has none.
    virtual std::string GetExtension() const;
    virtual FilePathSpec GetParent() const;
    // Throws 1000 when the path cannot be examined.
    virtual bool IsFolder() const;
    virtual bool IsOnSameVolume(const FilePathSpec& other) const;
    // Birth time (else modification time) in seconds; the current time, not cached, when
    // the item is missing.
    virtual uint32_t GetCreationTime() const;
    virtual std::string GetPath() const { return path_; }
    // True at once on an optical volume; otherwise when the owner may not write.
    // Throws 1000 when the path cannot be examined.
    virtual bool IsReadOnly() const;
    virtual bool Exists() const;
    virtual void Append(const std::u16string& name);
    // Throws 1001 when the joined path (separator included) would exceed 260 characters, 1002 when this is
    // not a folder (1000 from IsFolder when it does not exist).
    virtual void Append(const std::string& name);
    // The mount source of a remote volume, else the mount point.
    virtual std::string GetVolumeName() const;

    bool operator==(const FilePathSpec& other) const;
    bool operator<(const FilePathSpec& other) const;
    uint32_t DriveType() const;

    // The user's temporary folder, with its trailing '/'.
    static std::string GetTempFolder();

private:
    std::string path_;
    mutable uint32_t creationTime_ = 0;  // 0: not cached yet
};

}  // namespace PictavelCore
