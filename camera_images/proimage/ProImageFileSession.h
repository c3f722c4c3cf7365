#pragma once
// A second, independent plug-in reading of the image's file, used by the render helper thread
// for its half of a split render. It opens the file for reading on its own descriptor and holds
// its own IO and image references. The helper writes the status before it sets the event; the
// render thread reads it after its wait.
#include <atomic>
#include <cstdint>

#include "foundation/BBPlugIn.h"
#include "foundation/Event.h"
#include "foundation/FilePathSpec.h"
#include "foundation/OrxRef.h"
#include "foundation/include/qlnx_abi.h"
#include "platform/FileHandle.h"

namespace PictavelCore {

class ProImageFileSession {
public:
    ProImageFileSession(const OrxRef<BBPlugIn>& plugin, QLNXRef session, const FilePathSpec& path);
    // Closes what is still open.
    ~ProImageFileSession();
    ProImageFileSession(const ProImageFileSession&) = delete;
    ProImageFileSession& operator=(const ProImageFileSession&) = delete;

    // The status becomes 0, the plug-in's refusal, or 1701 when the file cannot be opened;
    // after a failure nothing stays open.
    void Open();
    void Close();
    // On the helper thread: fetches one half, keeps the plug-in's status and sets the event.
    void GetImageRect(int32_t level, const QLNXRect* rect, const QLNXPlaneLayout* layout);
    uint32_t Wait(uint32_t ms) { return event_.Wait(ms); }
    int32_t GetStatus() const { return status_.load(); }
    // The image reference, which the image exchanges with its own while it hands the render
    // attributes to this reading.
    QLNXRef& ImageRef() { return imageRef_; }

private:
    OrxRef<BBPlugIn> plugin_;
    QLNXRef session_;
    FilePathSpec path_;
    std::atomic<int32_t> status_{0};
    Platform::FileHandle file_;
    QLNXRef ioRef_ = 0;
    QLNXRef imageRef_ = 0;
    Event event_;
};

}  // namespace PictavelCore
