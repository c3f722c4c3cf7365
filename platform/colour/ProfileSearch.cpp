// The default profile database and the profile search over a list of folders.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/colour/ProfileBytes.h"
#include "platform/colour/StandIns.h"
#include "platform/colour/Tcms.h"
#include "platform/folders/SystemFolders.h"

namespace Platform::cms {
namespace {

using stand_ins::DatabaseMode;

bool EndsWithProfileExtension(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return ext == ".icc" || ext == ".icm";
}

std::vector<std::string> ProfileFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (!EndsWithProfileExtension(name)) continue;
        struct stat st {};
        if (stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

uint32_t HeaderField(const std::vector<uint8_t>& header, uint32_t code) {
    switch (code) {
        case kSpSearchDeviceClass:
            return Platform::LoadBig32(header.data() + 12);
        case kSpSearchDataSpace:
            return Platform::LoadBig32(header.data() + 16);
        case kSpSearchConnectionSpace:
            return Platform::LoadBig32(header.data() + 20);
        case kSpSearchPreferredCmm:
            return Platform::LoadBig32(header.data() + 4);
        default:
            return Platform::LoadBig32(header.data() + 48);
    }
}

bool KnownCode(uint32_t code) {
    return code == kSpSearchDeviceClass || code == kSpSearchDataSpace || code == kSpSearchConnectionSpace ||
           code == kSpSearchPreferredCmm || code == kSpSearchManufacturer;
}

bool Matches(const std::string& path, const SpSearchArgument& search) {
    std::vector<uint8_t> header;
    if (ReadProfileFile(path.c_str(), 128, &header) != kTcmsOk) return false;
    if (header.size() < 128 || Platform::LoadBig32(header.data() + 36) != 0x61637370) return false;
    for (int32_t i = 0; i < search.count; ++i) {
        if (HeaderField(header, search.criteria[i].code) != search.criteria[i].signature) return false;
    }
    return true;
}

}  // namespace

int32_t GetDefaultDatabase(int32_t count, int32_t size, SpDirectoryRecord* records) {
    if (int32_t injected = InjectedFailure(Call::kGetDefaultDatabase)) return injected;
    if (count < 1 || size < 1 || !records || !records[0].folder) return kTcmsBadArgument;
    std::string folder;
    {
        stand_ins::DefaultDatabase& setting = stand_ins::TheDefaultDatabase();
        std::lock_guard<std::mutex> lock(setting.mutex);
        switch (setting.mode) {
            case DatabaseMode::kNone:
                return kTcmsNoDefaultDatabase;
            case DatabaseMode::kStatus:
                return setting.status;
            case DatabaseMode::kFolder:
                folder = setting.folder;
                break;
            case DatabaseMode::kColorFolder:
                folder = Platform::ColorFolder();
                break;
        }
    }
    if (folder.size() + 1 > static_cast<size_t>(size)) return kTcmsFolderTooLong;
    std::memcpy(records[0].folder, folder.c_str(), folder.size() + 1);
    return kTcmsOk;
}

int32_t SearchProfiles(Handle instance, const SpDatabaseList* database, const SpSearchArgument* search, Handle* results,
                       int32_t capacity, int32_t* found) {
    if (int32_t injected = InjectedFailure(Call::kSearchProfiles)) return injected;
    if (!database || !search || !results || !found || capacity < 0) return kTcmsBadArgument;
    if (database->count < 0 || database->count > 64 || (database->count > 0 && !database->records)) {
        return kTcmsBadArgument;
    }
    if (search->count < 0 || search->count > 64 || (search->count > 0 && !search->criteria) ||
        search->criterionSize != static_cast<int32_t>(sizeof(SpSearchCriterion))) {
        return kTcmsBadArgument;
    }
    for (int32_t i = 0; i < search->count; ++i) {
        if (!KnownCode(search->criteria[i].code)) return kTcmsUnknownCriterion;
    }
    if (!HandleTable::Get().Find<TcmsInstance>(instance)) return kTcmsUnknownHandle;
    *found = 0;
    for (int32_t d = 0; d < database->count && *found < capacity; ++d) {
        const char* folderName = database->records[d].folder;
        if (!folderName) continue;
        std::string folder(folderName, strnlen(folderName, kSpFolderBufferSize));
        for (const std::string& name : ProfileFilesIn(folder)) {
            if (*found >= capacity) break;
            std::string path = folder + "/" + name;
            if (!Matches(path, *search)) continue;
            Handle profile = 0;
            if (LoadProfile(instance, path.c_str(), nullptr, &profile) == kTcmsOk) results[(*found)++] = profile;
        }
    }
    return kTcmsOk;
}

}  // namespace Platform::cms
