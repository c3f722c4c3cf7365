#pragma once
// The seventeen numbered settings of section "Last Used". Section and entry names come from
// the string table untranslated, so the registry is laid out the same in every language.
#include <cstdint>
#include <string>

namespace TethrixUi {

enum ProfileItem : int32_t {
    kLastPropertyName = 0,
    kCameraSerialNumber = 1,
    kFoldersCopyToPath = 2,
    kCaptureCopyToPath = 3,
    kCopyToBasename = 4,
    kCopyToNumDigits = 5,
    kCopyToStartFrom = 6,
    kAudioNotificationEnabled = 7,
    kPerfectTransferSound = 8,
    kErrorTransferSound = 9,
    kOpenImagesAfterCopying = 10,
    kCurrentPropertyPage = 11,
    kSaveImagesMode = 12,
    kUseOriginalCameraSettings = 13,
    kSavedIpp = 14,
    kRenameEnabled = 15,
    kLanguage = 16,
};

class ProfileItemManager {
public:
    virtual ~ProfileItemManager() = default;

    // Empty when absent; an empty language reads as "English".
    void GetString(int32_t item, std::string& out) const;
    // 0 when absent or of the other type.
    void GetInt(int32_t item, int32_t& out) const;
    void WriteString(int32_t item, const std::string& value) const;
    void WriteInt(int32_t item, int32_t value) const;
    // False for an item outside 0 to 16 (nothing is read or written for it).
    bool GetItemKey(int32_t item, std::string& section, std::string& entry) const;
};

}  // namespace TethrixUi
