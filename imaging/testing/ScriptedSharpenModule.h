#pragma once
// A sharpening module of test functions, put into the process-wide table in place of the
// loaded module while it lives (one at a time). Its filter asks for a margin around each strip
// and copies the strip out of the rectangle to render unchanged, so a sharpened render equals
// an unsharpened one. Statuses can be scripted per entry point and call, the buffer sizes can
// be too small for the margins, and StripWithProgress can be missing.
#include <cstdint>
#include <map>
#include <vector>

#include "imaging/SharpenModuleProcs.h"

namespace PictavelCore::testing {

class ScriptedSharpenModule {
public:
    enum class Entry { kCreate, kRelease, kBufferSizes, kStripRects, kStripWithProgress };

    explicit ScriptedSharpenModule(int32_t margin = 4);
    ~ScriptedSharpenModule();
    ScriptedSharpenModule(const ScriptedSharpenModule&) = delete;
    ScriptedSharpenModule& operator=(const ScriptedSharpenModule&) = delete;

    // The n-th call (1-based) of the entry answers `status` without doing anything.
    void FailCall(Entry entry, int32_t n, int32_t status) { failures_[{entry, n}] = status; }
    // The input size covers the strip only, not its margins.
    void AnswerUndersizedBuffers() { undersized_ = true; }
    void RemoveStripWithProgress();

    int32_t Calls(Entry entry) const;
    int32_t LiveFilters() const { return liveFilters_; }
    const std::vector<QLNXRect>& Strips() const { return strips_; }
    const std::vector<QLNXRect>& RectanglesToRender() const { return renders_; }
    // What the last filter was made with: the image rectangle, the values and the flag.
    QLNXRect FilterImage() const { return image_; }
    std::vector<int32_t> FilterValues() const { return values_; }

private:
    struct Filter;
    static ScriptedSharpenModule* Active();
    bool Scripted(Entry entry, int32_t& status);
    QLNXRect Grown(const QLNXRect& strip) const;

    static int32_t Initialize(void*, QLNXSharpenLibrary** library);
    static int32_t Terminate(QLNXSharpenLibrary** library);
    static int32_t Create(QLNXSharpenLibrary*, QLNXSharpenFilter** filter, const QLNXRect* image, int32_t kind,
                          int32_t a, int32_t b, int32_t c, int32_t flag);
    static int32_t Release(QLNXSharpenFilter** filter);
    static int32_t BufferSizes(QLNXSharpenFilter*, const QLNXRect* strip, uint64_t* input, uint64_t* work,
                               uint64_t* output);
    static int32_t StripRects(QLNXSharpenFilter*, const QLNXRect* strip, QLNXRect* render);
    static int32_t StripWithProgress(QLNXSharpenFilter*, void* work, const QLNXRect* strip,
                                     const QLNXPlaneLayout* output, const QLNXPlaneLayout* input,
                                     QLNXSharpenProgressFn progress, void* context);

    SharpenModuleProcs savedProcs_;
    QLNXSharpenLibrary* savedContext_;
    int32_t margin_;
    bool undersized_ = false;
    std::map<std::pair<Entry, int32_t>, int32_t> failures_;
    std::map<Entry, int32_t> calls_;
    int32_t liveFilters_ = 0;
    QLNXRect image_{};
    std::vector<int32_t> values_;
    std::vector<QLNXRect> strips_;
    std::vector<QLNXRect> renders_;
};

}  // namespace PictavelCore::testing
