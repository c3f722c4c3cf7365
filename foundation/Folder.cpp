#include "foundation/Folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "foundation/File.h"
#include "foundation/ImagePoolContainsHook.h"
#include "foundation/OrxErrp.h"
#include "platform/FileSystem.h"

namespace PictavelCore {

namespace {

constexpr uint64_t kFileTimeTicksPerSecond = 10000000;
constexpr uint64_t kSecondsFrom1601To1970 = 11644473600;

bool SameList(const std::vector<FilePathSpec>& a, const std::vector<FilePathSpec>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

void SortByPath(std::vector<FilePathSpec>& list) { std::stable_sort(list.begin(), list.end()); }

// Entries of `from` that sort before every entry of `against` they meet: both sorted.
std::vector<FilePathSpec> EntriesMissingFrom(const std::vector<FilePathSpec>& from,
                                             const std::vector<FilePathSpec>& against) {
    std::vector<FilePathSpec> missing;
    size_t i = 0;
    size_t j = 0;
    while (i < from.size() && j < against.size()) {
        if (from[i] < against[j]) {
            missing.push_back(from[i++]);
        } else {
            if (from[i] == against[j]) ++i;
            ++j;
        }
    }
    missing.insert(missing.end(), from.begin() + ptrdiff_t(i), from.end());
    return missing;
}

void RequireFolder(const FilePathSpec& path, const char* origin) {
    if (!path.IsFolder()) ThrowOrxError(origin, 1002);
}

}  // namespace

std::vector<FilePathSpec> Folder::FolderList() const {
    std::string folder = path_.GetPath();
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    const auto names = platform::ListFolder(folder.empty() ? "/" : folder);
    if (!names) ThrowOrxError("Folder::FolderList", 1601);
    std::vector<FilePathSpec> list;
    list.reserve(names->size());
    for (const std::string& name : *names) list.emplace_back(folder + "/" + name);
    SortByPath(list);  // the listing comes in byte order, which breaks the ties
    return list;
}

uint64_t Folder::FolderDate() const {
    struct stat st {};
    if (::stat(path_.GetPath().c_str(), &st) != 0) ThrowOrxError("Folder::FolderDate", 1601);
    const uint64_t seconds = uint64_t(int64_t(st.st_mtim.tv_sec) + int64_t(kSecondsFrom1601To1970));
    return seconds * kFileTimeTicksPerSecond + uint64_t(st.st_mtim.tv_nsec) / 100;
}

void Folder::BuildFileList() {
    RequireFolder(path_, "Folder::BuildFileList");
    entries_ = FolderList();
    date_ = FolderDate();
}

bool Folder::IsModified() {
    RequireFolder(path_, "Folder::IsModified");
    return !SameList(FolderList(), entries_);
}

bool Folder::GetChanges(std::vector<FilePathSpec>& added, std::vector<FilePathSpec>& removed) {
    added.clear();
    removed.clear();
    RequireFolder(path_, "Folder::GetChanges");
    std::vector<FilePathSpec> current = FolderList();
    if (SameList(current, entries_)) return false;

    SortByPath(current);
    SortByPath(entries_);
    added = EntriesMissingFrom(current, entries_);
    removed = EntriesMissingFrom(entries_, current);

    // A file still being written is left out of the new list, so the next call reports
    // it again once it is complete; one the image pool already holds is reported now.
    for (size_t i = 0; i < added.size();) {
        if (!File(added[i]).IsInUse() || ImagePoolContains(added[i])) {
            ++i;
            continue;
        }
        auto it = std::find(current.begin(), current.end(), added[i]);
        if (it == current.end()) ThrowOrxError("Folder::GetChanges", 1000);
        current.erase(it);
        added.erase(added.begin() + ptrdiff_t(i));
    }
    entries_ = std::move(current);
    return true;
}

bool Folder::Create() {
    if (path_.GetPath().empty()) ThrowOrxError("Folder::Create", 1602);
    if (::mkdir(path_.GetPath().c_str(), 0777) == 0) return true;
    // Something already there counts only when it is a folder: a file in the way is a failure.
    const auto existing = errno == EEXIST ? platform::StatPath(path_.GetPath()) : std::nullopt;
    return existing && existing->isFolder;
}

bool Folder::Remove() {
    if (path_.GetPath().empty()) ThrowOrxError("Folder::Remove", 1602);
    return ::rmdir(path_.GetPath().c_str()) == 0;
}

}  // namespace PictavelCore
