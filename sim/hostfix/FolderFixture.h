#pragma once
// A temporary folder of files with chosen names, sizes, pattern contents, modification times
// (utimensat: the files list with these times) and read-only bits; removed with everything in
// it at the end.
#include <cstdint>
#include <string>
#include <vector>

namespace hostfix {

class FolderFixture {
public:
    FolderFixture();
    ~FolderFixture();
    FolderFixture(const FolderFixture&) = delete;
    FolderFixture& operator=(const FolderFixture&) = delete;

    const std::string& Path() const { return path_; }
    std::string PathOf(const std::string& name) const { return path_ + "/" + name; }

    // A file of `size` pattern bytes (PatternFile, file number `fileNumber`) last written at `time`.
    std::string AddPattern(const std::string& name, uint64_t size, int64_t time, uint32_t fileNumber = 0);
    std::string AddBytes(const std::string& name, const std::vector<uint8_t>& bytes, int64_t time);
    // A sound file of `samples` samples (WavWriter).
    std::string AddWav(const std::string& name, uint32_t samples, int64_t time);
    std::string AddFolder(const std::string& name);
    void SetTime(const std::string& name, int64_t time);
    void SetReadOnly(const std::string& name, bool readOnly);
    void Remove(const std::string& name);
    bool Exists(const std::string& name) const;
    std::vector<uint8_t> Read(const std::string& name) const;
    // Names in the folder, in byte order.
    std::vector<std::string> Names() const;

    // Seconds since 1970 of a local date and time.
    static int64_t LocalTime(int year, int month, int day, int hour, int minute, int second);

private:
    std::string path_;
};

}  // namespace hostfix
