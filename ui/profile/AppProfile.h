#pragma once
// The application's profile: values under HKEY_CURRENT_USER\Software\<registry key>\<profile
// name>\<section> of the platform registry. Strings are REG_SZ, integers REG_DWORD; a value
// of the other type reads as the default.
#include <cstdint>
#include <string>

namespace TethrixUi {

class AppProfile {
public:
    // "Talvo" and the untranslated application title.
    static void SetRegistryKey(const std::string& company);
    static void SetProfileName(const std::string& name);
    static std::string ProfileKeyPath(const std::string& section);

    static std::string GetProfileString(const std::string& section, const std::string& entry,
                                        const std::string& fallback = std::string());
    static int32_t GetProfileInt(const std::string& section, const std::string& entry, int32_t fallback);
    static bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);
    static bool WriteProfileInt(const std::string& section, const std::string& entry, int32_t value);
};

}  // namespace TethrixUi
