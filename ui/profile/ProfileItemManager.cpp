#include "ui/profile/ProfileItemManager.h"

#include <array>

#include "ui/profile/AppProfile.h"
#include "ui/resources/StringTable.h"

namespace TethrixUi {

namespace {

constexpr int kLastUsedSection = 59900;
constexpr int kEnglish = 60096;
constexpr std::array<int, 17> kEntryIds = {59902, 59901, 59906, 59919, 59903, 59904, 59905, 60051, 60059,
                                           60060, 60063, 60064, 60065, 60066, 60067, 59917, 60095};

}  // namespace

bool ProfileItemManager::GetItemKey(int32_t item, std::string& section, std::string& entry) const {
    if (item < 0 || item >= int32_t(kEntryIds.size())) return false;
    section = LoadEnglishString(kLastUsedSection);
    entry = LoadEnglishString(kEntryIds[size_t(item)]);
    return true;
}

void ProfileItemManager::GetString(int32_t item, std::string& out) const {
    out.clear();
    std::string section, entry;
    if (!GetItemKey(item, section, entry)) return;
    out = AppProfile::GetProfileString(section, entry);
    if (item == kLanguage && out.empty()) out = LoadEnglishString(kEnglish);
}

void ProfileItemManager::GetInt(int32_t item, int32_t& out) const {
    out = 0;
    std::string section, entry;
    if (!GetItemKey(item, section, entry)) return;
    out = AppProfile::GetProfileInt(section, entry, 0);
}

void ProfileItemManager::WriteString(int32_t item, const std::string& value) const {
    std::string section, entry;
    if (GetItemKey(item, section, entry)) AppProfile::WriteProfileString(section, entry, value);
}

void ProfileItemManager::WriteInt(int32_t item, int32_t value) const {
    std::string section, entry;
    if (GetItemKey(item, section, entry)) AppProfile::WriteProfileInt(section, entry, value);
}

}  // namespace TethrixUi
