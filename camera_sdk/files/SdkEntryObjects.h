#pragma once
// What the entries of a file-system source's image lists point at: the images opened on them and
// the files kept open for their reads. The source owns them here, once each; the entries (plain
// records that its lists copy byte for byte) only name them. Whatever an entry loses track of
// (an orphan with no room in the orphan list) goes with the source all the same.
#include <memory>
#include <vector>

namespace TethrixSdk {

class SdkFile;
class SdkImage;

class SdkEntryObjects {
public:
    SdkEntryObjects();
    ~SdkEntryObjects();
    SdkEntryObjects(const SdkEntryObjects&) = delete;
    SdkEntryObjects& operator=(const SdkEntryObjects&) = delete;

    // Takes the object over and answers it, for an entry to name.
    SdkImage* Keep(std::unique_ptr<SdkImage> image);
    SdkFile* Keep(std::unique_ptr<SdkFile> file);
    // Destroys an image kept here; null or an image kept elsewhere changes nothing.
    void Destroy(SdkImage* image);
    // Closes and destroys a file kept here (its reads are done: its close is not reported).
    void Close(SdkFile* file);
    // Closes every file and destroys every image.
    void Clear();

private:
    std::vector<std::unique_ptr<SdkImage>> images_;
    std::vector<std::unique_ptr<SdkFile>> files_;
};

}  // namespace TethrixSdk
