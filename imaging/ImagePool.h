#pragma once
// The process-wide table of the images in use, keyed by path (without regard to case). It
// holds one reference to each image, counts the open ones and closes the least recently
// opened purgeable images when more than the limit are open, and files an image again when
// its file is renamed. Lock order: an image's lock, then the pool's.
//
// The pool also owns the process-wide start and end of the imaging modules (ImagingModules):
// its first use opens them, its destruction closes them and ends the colour engine.
#include <array>
#include <cstdint>
#include <map>

#include "foundation/FilePathSpec.h"
#include "foundation/OrxRef.h"
#include "imaging/ImageChangeCB.h"
#include "platform/CriticalSection.h"

namespace PictavelCore {

class Image;

class ImagePool : public ImageChangeCB {
public:
    static constexpr int32_t kDefaultLimit = 50;
    static constexpr int32_t kDefaultPurgeCount = 5;
    // The module results, in opening order.
    enum Module { kLookDescriptors, kGen3Body, kGen4Body, kOmniBack, kSharpening, kScaling, kModuleCount };

    // The pool, created on the first call: the registered modules are opened, each in its own
    // guard, and then the reader plug-ins are loaded, whose failure reaches the caller (the
    // pool exists by then). While the pool is being destroyed it is the one answered, so no
    // second pool is made.
    static ImagePool* Get();
    // The pool when one exists and is not being destroyed; never creates one. Image releases
    // and closes use it, so that they never bring a pool back to life.
    static ImagePool* Peek();

    ImagePool(const ImagePool&) = delete;
    ImagePool& operator=(const ImagePool&) = delete;
    // Closes the look descriptors and the drivers (failures ignored), then the sharpening and
    // scaling modules (failures logged), deletes the colour engine when there is one, empties
    // the table (the images no longer hear from the pool) and clears the singleton. Nothing
    // is thrown, and images let go meanwhile never reach the pool.
    ~ImagePool() override;

    // Files the image under its path; 1100 when an image of that path is in the table.
    void AddImage(const OrxRef<Image>& image);
    // An unknown path does nothing. The pool's reference is let go after the entry is gone.
    void RemoveImage(const FilePathSpec& path);
    bool Contains(const FilePathSpec& path);
    // Whether the entry under the image's path is this very object.
    bool Holds(Image& image);
    // One more image open; over the limit, the oldest purgeable ones are closed.
    void BeginUse();
    void EndUse();
    // Closes up to `count` open, purgeable images, the least recently opened first.
    void Purge(int32_t count);

    // Files the image of the previous path under its new one.
    void OnPathChanged(const FilePathSpec& previous, const FilePathSpec& path) override;

    int32_t GetInUseCount();
    size_t GetImageCount();
    // 0 for a module that opened (or has no registered opener), else the code of its failure.
    std::array<int32_t, kModuleCount> GetModuleResults() const { return moduleResults_; }

private:
    ImagePool() = default;
    void StopListening(Image& image);
    void OpenModules();
    void CloseModules();

    std::map<FilePathSpec, OrxRef<Image>> table_;
    int32_t inUse_ = 0;
    int32_t limit_ = kDefaultLimit;
    int32_t purgeCount_ = kDefaultPurgeCount;
    Platform::CriticalSection lock_;
    std::array<int32_t, kModuleCount> moduleResults_{};
};

}  // namespace PictavelCore
