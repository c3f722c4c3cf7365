#include "camera_images/export/ExportTargetFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/OrxErrp.h"

namespace PictavelCore {

namespace {

constexpr int32_t kCannotOpen = 1802;
constexpr int32_t kCannotWrite = 1812;

// The process's file-creation mask, read without changing it (umask() would, for a moment,
// for every thread).
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) return mode_t(std::stoul(line.substr(6), nullptr, 8) & 0777);
    }
    return 022;
}

// An existing target keeps its permissions; a new one gets those of an ordinary new file.
int TargetMode(const FilePathSpec& target) {
    struct stat existing {};
    if (::stat(target.GetPath().c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        return int(existing.st_mode & 07777);
    return int(0666 & ~CurrentUmask());
}

std::string FolderOf(const FilePathSpec& target) {
    const std::string path = target.GetPath();
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

ExportTargetFile::ExportTargetFile(const FilePathSpec& path) : File(path) {}

std::unique_ptr<ExportTargetFile> ExportTargetFile::Create(const std::string& pattern, int mode, const char* origin) {
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) ThrowOrxError(origin, kCannotOpen);
    const bool modeSet = mode == 0600 || ::fchmod(fd, mode_t(mode)) == 0;
    ::close(fd);
    std::unique_ptr<ExportTargetFile> file(new ExportTargetFile(FilePathSpec(std::string(name.data()))));
    if (!modeSet) ThrowOrxError(origin, kCannotOpen);  // the destructor removes the file
    file->Open(kWriteBinary);
    if (!file->IsOpen()) ThrowOrxError(origin, kCannotOpen);
    return file;
}

std::unique_ptr<ExportTargetFile> ExportTargetFile::CreateBeside(const FilePathSpec& target, const char* origin) {
    const std::string name = target.GetName();
    return Create(FolderOf(target) + "/." + (name.empty() ? std::string("export") : name) + ".XXXXXX",
                  TargetMode(target), origin);
}

std::unique_ptr<ExportTargetFile> ExportTargetFile::CreateScratch(const char* origin) {
    std::string folder = FilePathSpec::GetTempFolder();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return Create(folder + "/tethrix-export-XXXXXX", 0600, origin);
}

ExportTargetFile::~ExportTargetFile() {
    if (committed_) return;
    try {
        Close();
    } catch (...) {
        // The stream is gone either way; the file is removed below.
    }
    ::unlink(GetPathSpec().GetPath().c_str());
}

void ExportTargetFile::Flush(const char* origin) {
    if (!IsOpen()) ThrowOrxError(origin, kCannotWrite);
    if (std::fflush(Stream()) != 0 || std::ferror(Stream())) ThrowOrxError(origin, kCannotWrite);
}

void ExportTargetFile::CommitTo(const FilePathSpec& target, const char* origin) {
    Flush(origin);
    try {
        Close();
    } catch (const OrxErrp&) {
        ThrowOrxError(origin, kCannotWrite);
    }
    if (std::rename(GetPathSpec().GetPath().c_str(), target.GetPath().c_str()) != 0) ThrowOrxError(origin, kCannotWrite);
    committed_ = true;
}

}  // namespace PictavelCore
