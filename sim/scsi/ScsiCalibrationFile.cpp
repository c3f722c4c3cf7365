#include "sim/scsi/ScsiCalibrationFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "sim/studio/cache/PictureCache.h"

namespace simscsi {
namespace {

constexpr size_t kBaseNameBytes = 8;

bool WriteWhole(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

bool Refused(const std::string& path, int error) {
    std::fprintf(stderr, "tethrix studio: cannot put the calibration file %s (%s)\n", path.c_str(),
                 std::strerror(error));
    return false;
}

}  // namespace

std::string ScsiCalibrationFile::NameFor(const std::string& model) {
    // The pictures name their body "<model> body"; the SDK takes its first eight bytes.
    const std::string base = (model + " body").substr(0, kBaseNameBytes);
    if (base.find_first_of(std::string("/\\\0", 3)) != std::string::npos) return {};
    return base + ".cal";
}

std::vector<uint8_t> ScsiCalibrationFile::Bytes(const std::string& model, bool colour) {
    return rawgen::StudioChart::Family0Calibration(model, colour).Build();
}

std::string ScsiCalibrationFile::DefaultFolder() {
    const std::string pictures = simcache::PictureCache::UserFolder();
    if (pictures.empty()) return {};
    return std::filesystem::path(pictures).parent_path().string() + "/calibration";
}

bool ScsiCalibrationFile::Install(const std::string& folder, const std::string& model, bool colour) {
    const std::string name = NameFor(model);
    if (folder.empty() || name.empty()) return false;
    const std::string path = folder + "/" + name;
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) return Refused(path, made.value());
    // Written under a scratch name and linked into place: a reader sees the whole file or none,
    // and a file that stands under the name stays as it is.
    const std::string scratch = folder + "/." + name + "." + std::to_string(::getpid()) + ".scratch";
    const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return Refused(path, errno);
    int error = WriteWhole(fd, Bytes(model, colour)) ? 0 : (errno != 0 ? errno : EIO);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::link(scratch.c_str(), path.c_str()) != 0 && errno != EEXIST) error = errno;
    ::unlink(scratch.c_str());
    if (error != 0) return Refused(path, error);
    return true;
}

}  // namespace simscsi
