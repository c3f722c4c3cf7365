#include "raw_image/stages/CalibrationFileLookup.h"

#include <sys/stat.h>

#include <atomic>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "sdk_base/io/SdkFile.h"

namespace TethrixSdk {

namespace {

// A listing is trusted only while the folder's modification time is what it was, and only
// when that time lay well before the listing: a change within the same tick of the clock
// would not move it.
constexpr time_t kSettledSeconds = 2;

struct Listing {
    timespec folderChanged{};
    std::optional<std::string> spelling;
};

std::mutex g_lock;
std::map<std::pair<std::string, std::string>, Listing>& Listings()
{
    static std::map<std::pair<std::string, std::string>, Listing> listings;
    return listings;
}
std::atomic<uint64_t> g_listings{0};

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The spelling of `name` in `folder` that differs from it only in case; none when there is none.
// `listAnyway` lists the folder even when what an earlier listing found is kept.
std::optional<std::string> OtherSpelling(const std::string& folder, const std::string& name, bool listAnyway)
{
    struct stat info {};
    const bool dated = ::stat(folder.c_str(), &info) == 0;
    const auto key = std::make_pair(folder, name);
    {
        std::lock_guard<std::mutex> hold(g_lock);
        const auto kept = Listings().find(key);
        if (!listAnyway && dated && kept != Listings().end() && SameTime(kept->second.folderChanged, info.st_mtim))
            return kept->second.spelling;
    }
    g_listings.fetch_add(1, std::memory_order_relaxed);
    std::optional<std::string> found = Platform::FindFileNoCase(folder, name);
    if (dated && info.st_mtim.tv_sec + kSettledSeconds < ::time(nullptr)) {
        std::lock_guard<std::mutex> hold(g_lock);
        Listings()[key] = Listing{info.st_mtim, found};
    }
    return found;
}

}  // namespace

SdkStatus CalibrationFileLookup::Open(const std::string& folder, const std::string& name, SdkFile& file)
{
    SdkFile place;
    if (const SdkStatus status = place.SetFolder(folder)) return status;
    std::string path;
    if (const SdkStatus status = place.MakePath(&path, name)) return status;
    const SdkStatus exact = file.Open(path, SdkFile::kModeRead);
    if (exact != Platform::kErrorFileNotFound) return exact;
    for (const bool listAnyway : {false, true}) {
        const std::optional<std::string> spelling = OtherSpelling(place.Path(), name, listAnyway);
        if (!spelling || *spelling == name) return exact;
        if (const SdkStatus status = place.MakePath(&path, *spelling)) return status;
        const SdkStatus other = file.Open(path, SdkFile::kModeRead);
        // A kept spelling whose file has gone is looked for again.
        if (other != Platform::kErrorFileNotFound) return other;
    }
    return exact;
}

uint64_t CalibrationFileLookup::FolderListings() { return g_listings.load(std::memory_order_relaxed); }

}  // namespace TethrixSdk
