#pragma once
// The sound files (".wav") that belong to one image of a file-system source. A sound file
// belongs to the image taken last before it (strictly after that image, strictly before the
// next one); sound files older than the first image belong to the first; where times tie,
// the 8-character base names of 8.3 names decide. The list is built once, at construction.
#include <cstdint>
#include <memory>
#include <string>

#include "camera_sdk/files/SdkSoundRecord.h"
#include "sdk_base/source/SdkCompanionList.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkGlobalArray;
class SdkSource;
struct SdkImageEntry;

class SdkCameraImageFolder : public SdkCompanionList {
public:
    // The extension the list reads its source's sound files with.
    static constexpr const char* kListedExtension = "WAV";

    SdkCameraImageFolder(SdkSource* source, int32_t imageIndex, const char* extension);
    ~SdkCameraImageFolder() override;

    bool IsValid() const;
    // Reads the whole sound file of the info's index into `buffer`, which holds info->size bytes.
    SdkStatus ReadData(const SdkSoundInfo* info, void* buffer);
    SdkStatus GetInfo(int32_t index, SdkSoundInfo* info) const;
    uint16_t GetCount() const;
    bool Record(int32_t index, SdkSoundRecord* record) const;
    // Writes every sound file into `folder`, named after `picture` (see TargetName), each
    // under a scratch name and given its name only once whole (SdkScratchFile). An existing
    // file stops the walk (80); a walk that stops takes back what it wrote.
    SdkStatus DownloadAll(const std::string& folder, const std::string& picture);
    // How the sounds lie beside a saved copy of their picture in `folder`, named after `picture`:
    // kAll when each name holds its sound's bytes; kSomeMissing when some names are free (or hold
    // only the claim of a writer cut off, Platform::ReplacementFile::IsLeftClaim) and each taken
    // one holds its sound; kOther when a name holds another file, or a sound cannot be read.
    enum class SavedSounds { kAll, kSomeMissing, kOther };
    SavedSounds ExamineSaved(const std::string& folder, const std::string& picture);
    // Writes the sounds whose names are free, as DownloadAll writes them; a walk that stops takes
    // back what it wrote. The number written goes to `written` (may be null).
    SdkStatus DownloadMissing(const std::string& folder, const std::string& picture, int32_t* written);
    SdkStatus Build();
    // What the construction's build answered: a list that failed holds only part of the sounds.
    SdkStatus BuildStatus() const { return buildStatus_; }
    // The name under which the `index`-th sound of `picture` lies beside it: the picture's
    // name with the sound's extension, then "_2", "_3" ... for further sounds.
    static std::string TargetName(const std::string& picture, int32_t index, const std::string& soundName);
    void Add(const SdkImageEntry& entry, int32_t* position);
    // True only for two 12-character (8.3) names whose first 8 characters are equal, ignoring case.
    static bool NameMatches(const std::string& soundName, const std::string& imageName);

    uint16_t SoundFlag() const override { return GetCount() != 0 ? 1 : 0; }
    SdkStatus GetSoundInfo(int32_t index, SdkSoundInfo* info) override { return GetInfo(index, info); }
    SdkStatus GetSound(SdkSoundInfo* info, void* buffer) override { return ReadData(info, buffer); }

private:
    enum class Owner { ThisImage, OtherImage, Failed };
    struct Keys {
        uint32_t current = 0;
        uint32_t upper = 0xFFFFFFFFu;
        uint32_t lower = 0;
    };

    SdkStatus ReadKeys(Keys* keys) const;
    // Decides for one sound file; `status` receives a failure of a name lookup.
    Owner Decide(const SdkImageEntry& sound, const Keys& keys, SdkStatus* status) const;
    Owner DecideByLookBack(const std::string& soundName, SdkStatus* status) const;
    SdkStatus DownloadOne(const SdkSoundRecord& record, int32_t position, const std::string& target);
    SdkStatus Download(const std::string& folder, const std::string& picture, bool onlyMissing, int32_t* written);
    // The path of the `index`-th sound beside `picture` in `folder`.
    std::string TargetPath(const std::string& folder, const std::string& picture, int32_t index) const;

    SdkSource* source_;
    int32_t imageIndex_;
    std::string extension_;
    std::unique_ptr<SdkGlobalArray> files_;
    uint16_t count_ = 0;
    SdkStatus buildStatus_ = sdk_status::kOk;
};

}  // namespace TethrixSdk
