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

bool SameSpelling(const FilePathSpec& a, const FilePathSpec& b) { return a.GetPath() == b.GetPath(); }

// Entries from `list` at `start` on that equal list[start] without regard to case.
size_t CaseGroupEnd(const std::vector<FilePathSpec>& list, size_t start, const FilePathSpec& key) {
    size_t end = start;
    while (end < list.size() && list[end] == key) ++end;
    return end;
}

struct ListDifference {
    std::vector<FilePathSpec> added;
    std::vector<FilePathSpec> removed;
};

// One group of names that differ only in case, from both lists. Names spelt alike are the same
// file; of the others, as many as both sides have are case-only renames; the rest of the new
// side was added and the rest of the stored side removed. So a new "IMG.TIF" beside a listed
// "img.tif" is reported, while renaming "img.tif" to "IMG.TIF" reports nothing.
void CompareCaseGroup(std::vector<FilePathSpec> now, std::vector<FilePathSpec> before, ListDifference& difference) {
    for (auto it = now.begin(); it != now.end();) {
        auto same =
            std::find_if(before.begin(), before.end(), [&](const FilePathSpec& p) { return SameSpelling(p, *it); });
        if (same == before.end()) {
            ++it;
            continue;
        }
        before.erase(same);
        it = now.erase(it);
    }
    const size_t renamed = std::min(now.size(), before.size());
    difference.added.insert(difference.added.end(), now.begin() + ptrdiff_t(renamed), now.end());
    difference.removed.insert(difference.removed.end(), before.begin() + ptrdiff_t(renamed), before.end());
}

// Both lists sorted by FilePathSpec::operator<.
ListDifference CompareSortedLists(const std::vector<FilePathSpec>& now, const std::vector<FilePathSpec>& before) {
    ListDifference difference;
    size_t i = 0;
    size_t j = 0;
    while (i < now.size() || j < before.size()) {
        if (j == before.size() || (i < now.size() && now[i] < before[j])) {
            difference.added.push_back(now[i++]);
        } else if (i == now.size() || before[j] < now[i]) {
            difference.removed.push_back(before[j++]);
        } else {
            const size_t nowEnd = CaseGroupEnd(now, i, now[i]);
            const size_t beforeEnd = CaseGroupEnd(before, j, now[i]);
            CompareCaseGroup({now.begin() + ptrdiff_t(i), now.begin() + ptrdiff_t(nowEnd)},
                             {before.begin() + ptrdiff_t(j), before.begin() + ptrdiff_t(beforeEnd)}, difference);
            i = nowEnd;
            j = beforeEnd;
        }
    }
    return difference;
}

void RequireFolder(const FilePathSpec& path, const char* origin) {
    if (!path.IsFolder()) ThrowOrxError(origin, 1002);
}

}  // namespace

std::vector<FilePathSpec> Folder::FolderList() const {
    std::string folder = path_.GetPath();
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    const auto names = Platform::ListFolder(folder.empty() ? "/" : folder);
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
    if (SameList(current, entries_)) {
        // At most case-only renames: keep the names as they are now, so that a later file
        // spelt like an old name is told apart from the renamed one.
        entries_ = std::move(current);
        return false;
    }

    SortByPath(current);
    SortByPath(entries_);
    ListDifference difference = CompareSortedLists(current, entries_);
    added = std::move(difference.added);
    removed = std::move(difference.removed);

    // A file still being written is left out of the new list, so the next call reports
    // it again once it is complete; one the image pool already holds is reported now.
    for (size_t i = 0; i < added.size();) {
        if (!File(added[i]).IsInUse() || ImagePoolContains(added[i])) {
            ++i;
            continue;
        }
        auto it = std::find_if(current.begin(), current.end(),
                               [&](const FilePathSpec& p) { return SameSpelling(p, added[i]); });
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
    const auto existing = errno == EEXIST ? Platform::StatPath(path_.GetPath()) : std::nullopt;
    return existing && existing->isFolder;
}

bool Folder::Remove() {
    if (path_.GetPath().empty()) ThrowOrxError("Folder::Remove", 1602);
    return ::rmdir(path_.GetPath().c_str()) == 0;
}

}  // namespace PictavelCore
