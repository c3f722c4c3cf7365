#include "platform/InfStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <set>
#include <vector>

#include "platform/FileBytes.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/StandInErrors.h"
#include "platform/Text.h"
#include "platform/folders/SystemFolders.h"

namespace Platform::devices {
namespace {

constexpr uint64_t kMaxInfBytes = 16ull << 20;

struct StoredInf {
    uint32_t number;
    std::string name;  // as the folder spells it
};

// N of a name "oem<N>.inf" (any case; N decimal without leading zeros).
std::optional<uint32_t> OemNumber(const std::string& name) {
    const std::string folded = FoldAscii(name);
    if (folded.size() < 8 || folded.compare(0, 3, "oem") != 0 || folded.compare(folded.size() - 4, 4, ".inf") != 0)
        return std::nullopt;
    const std::string digits = folded.substr(3, folded.size() - 7);
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    uint32_t n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

std::vector<StoredInf> StoredInfs(const std::vector<std::string>& names) {
    std::vector<StoredInf> infs;
    for (const std::string& name : names)
        if (auto n = OemNumber(name)) infs.push_back(StoredInf{*n, name});
    return infs;
}

const StoredInf* FindIdentical(const std::string& folder, const std::vector<StoredInf>& infs,
                               const std::string& bytes) {
    const StoredInf* found = nullptr;
    for (const StoredInf& inf : infs) {
        std::string stored;
        int err = 0;
        if (!ReadFileBytes(folder + "/" + inf.name, kMaxInfBytes, &stored, &err) || stored != bytes) continue;
        if (!found || inf.number < found->number) found = &inf;
    }
    return found;
}

std::string PnfNameFor(const std::string& infName) { return infName.substr(0, infName.size() - 4) + ".pnf"; }

std::string PnfBytes(const std::string& source) { return "TXPNF1\n" + source + "\n"; }

bool WriteExclusive(const std::string& path, const std::string& bytes, int* err) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        *err = errno;
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    *err = done == bytes.size() ? 0 : (errno ? errno : EIO);
    ::close(fd);
    if (*err != 0) ::unlink(path.c_str());
    return *err == 0;
}

bool Replace(const std::string& folder, const StoredInf& inf, const std::string& bytes, const std::string& source) {
    int err = 0;
    if (!ReplaceFileBytes(folder + "/" + inf.name, bytes, &err) ||
        !ReplaceFileBytes(folder + "/" + PnfNameFor(inf.name), PnfBytes(source), &err))
        return FailWith(Win32FromErrno(err));
    return true;
}

bool AddNew(const std::string& folder, const std::vector<StoredInf>& infs, const std::string& bytes,
            const std::string& source) {
    std::set<uint32_t> taken;
    for (const StoredInf& inf : infs) taken.insert(inf.number);
    for (uint32_t n = 0; n < 100000; ++n) {
        if (taken.count(n)) continue;
        const std::string name = "oem" + std::to_string(n) + ".inf";
        int err = 0;
        if (!WriteExclusive(folder + "/" + name, bytes, &err)) {
            if (err == EEXIST) continue;  // written meanwhile by someone else
            return FailWith(Win32FromErrno(err, folder + "/" + name));
        }
        if (!ReplaceFileBytes(folder + "/" + PnfNameFor(name), PnfBytes(source), &err)) {
            ::unlink((folder + "/" + name).c_str());
            return FailWith(Win32FromErrno(err));
        }
        return true;
    }
    return FailWith(kErrorDiskFull);
}

}  // namespace

std::string InfStoreFolder() { return WindowsFolder() + "/inf"; }

int32_t SetupCopyOEMInfA(const char* sourceInf, const char*, uint32_t, uint32_t copyStyle) {
    if (uint32_t code = SetupCallError(SetupCall::kCopyOemInf)) return FailWith(code);
    if (!sourceInf || !*sourceInf) return FailWith(kErrorInvalidParameter);
    std::string bytes;
    int err = 0;
    if (!ReadFileBytes(sourceInf, kMaxInfBytes, &bytes, &err))
        return FailWith(err == EFBIG ? kErrorFileTooLarge : Win32FromErrno(err, sourceInf));
    const std::string folder = InfStoreFolder();
    const auto names = ListFolder(folder);
    if (!names) return FailWith(kErrorPathNotFound);
    const std::vector<StoredInf> infs = StoredInfs(*names);
    const bool ok = [&] {
        if (const StoredInf* present = FindIdentical(folder, infs, bytes)) {
            if (copyStyle & kSpCopyNoOverwrite) return FailWith(kErrorFileExists);
            return Replace(folder, *present, bytes, sourceInf);
        }
        if (copyStyle & kSpCopyReplaceOnly) return FailWith(kErrorFileNotFound);
        return AddNew(folder, infs, bytes, sourceInf);
    }();
    if (ok) SetLastError(0);
    return ok ? 1 : 0;
}

}  // namespace Platform::devices
