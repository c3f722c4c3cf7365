#include "FolderFixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "PatternFile.h"
#include "WavWriter.h"

namespace hostfix {

namespace fs = std::filesystem;

FolderFixture::FolderFixture() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tethrix-folder-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

FolderFixture::~FolderFixture() {
    std::error_code ignored;
    // Read-only files and folders must not keep their folder alive.
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

std::string FolderFixture::AddBytes(const std::string& name, const std::vector<uint8_t>& bytes, int64_t time) {
    const std::string path = PathOf(name);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    SetTime(name, time);
    return path;
}

std::string FolderFixture::AddPattern(const std::string& name, uint64_t size, int64_t time, uint32_t fileNumber) {
    return AddBytes(name, PatternFile::Bytes(size, fileNumber), time);
}

std::string FolderFixture::AddWav(const std::string& name, uint32_t samples, int64_t time) {
    return AddBytes(name, WavWriter::Build(samples), time);
}

std::string FolderFixture::AddFolder(const std::string& name) {
    const std::string path = PathOf(name);
    fs::create_directories(path);
    return path;
}

void FolderFixture::SetTime(const std::string& name, int64_t time) {
    const timespec times[2] = {{time, 0}, {time, 0}};
    if (utimensat(AT_FDCWD, PathOf(name).c_str(), times, 0) != 0) throw std::runtime_error("utimensat failed");
}

void FolderFixture::SetReadOnly(const std::string& name, bool readOnly) {
    const auto writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    fs::permissions(PathOf(name), readOnly ? writable : fs::perms::owner_write,
                    readOnly ? fs::perm_options::remove : fs::perm_options::add);
}

void FolderFixture::Remove(const std::string& name) { fs::remove_all(PathOf(name)); }

bool FolderFixture::Exists(const std::string& name) const {
    struct stat st {};
    return ::lstat(PathOf(name).c_str(), &st) == 0;
}

std::vector<uint8_t> FolderFixture::Read(const std::string& name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> FolderFixture::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int64_t FolderFixture::LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return int64_t(std::mktime(&local));
}

}  // namespace hostfix
