#include "imaging/testing/ScriptedSharpenModule.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace PictavelCore::testing {

namespace {

ScriptedSharpenModule* g_active = nullptr;

// A library context that is never read; only its being set matters to the renderer.
int g_libraryTag = 0;

}  // namespace

struct ScriptedSharpenModule::Filter {
    QLNXRect image{};
    QLNXRect render{};
};

ScriptedSharpenModule::ScriptedSharpenModule(int32_t margin)
    : savedProcs_(SharpenModuleProcs::Global()), savedContext_(SharpenModuleProcs::LibraryContext()), margin_(margin) {
    SharpenModuleProcs procs;
    procs.initializeLibrary = Initialize;
    procs.terminateLibrary = Terminate;
    procs.createSharpenFilter = Create;
    procs.releaseFilter = Release;
    procs.getBufferSizes = BufferSizes;
    procs.setStripRects = StripRects;
    procs.stripWithProgress = StripWithProgress;
    SharpenModuleProcs::Global() = procs;
    SharpenModuleProcs::LibraryContext() = reinterpret_cast<QLNXSharpenLibrary*>(&g_libraryTag);
    g_active = this;
}

ScriptedSharpenModule::~ScriptedSharpenModule() {
    g_active = nullptr;
    SharpenModuleProcs::Global() = savedProcs_;
    SharpenModuleProcs::LibraryContext() = savedContext_;
}

void ScriptedSharpenModule::RemoveStripWithProgress() { SharpenModuleProcs::Global().stripWithProgress = nullptr; }

int32_t ScriptedSharpenModule::Calls(Entry entry) const {
    auto it = calls_.find(entry);
    return it == calls_.end() ? 0 : it->second;
}

ScriptedSharpenModule* ScriptedSharpenModule::Active() { return g_active; }

bool ScriptedSharpenModule::Scripted(Entry entry, int32_t& status) {
    const int32_t call = ++calls_[entry];
    auto it = failures_.find({entry, call});
    if (it == failures_.end()) return false;
    status = it->second;
    return true;
}

// The strip with the margin on every side, within the image.
QLNXRect ScriptedSharpenModule::Grown(const QLNXRect& strip) const {
    const QLNXRect& image = image_;
    return {std::max(image.top, strip.top - margin_), std::max(image.left, strip.left - margin_),
            std::min(image.bottom, strip.bottom + margin_), std::min(image.right, strip.right + margin_)};
}

int32_t ScriptedSharpenModule::Initialize(void*, QLNXSharpenLibrary** library) {
    *library = reinterpret_cast<QLNXSharpenLibrary*>(&g_libraryTag);
    return 0;
}

int32_t ScriptedSharpenModule::Terminate(QLNXSharpenLibrary** library) {
    *library = nullptr;
    return 0;
}

int32_t ScriptedSharpenModule::Create(QLNXSharpenLibrary*, QLNXSharpenFilter** filter, const QLNXRect* image,
                                      int32_t /*kind*/, int32_t a, int32_t b, int32_t c, int32_t flag) {
    ScriptedSharpenModule* self = Active();
    int32_t status = 0;
    if (self->Scripted(Entry::kCreate, status)) return status;
    auto* made = new Filter;
    made->image = *image;
    self->image_ = *image;
    self->values_ = {a, b, c, flag};
    ++self->liveFilters_;
    *filter = reinterpret_cast<QLNXSharpenFilter*>(made);
    return 0;
}

int32_t ScriptedSharpenModule::Release(QLNXSharpenFilter** filter) {
    ScriptedSharpenModule* self = Active();
    int32_t status = 0;
    self->Scripted(Entry::kRelease, status);
    if (*filter) {
        delete reinterpret_cast<Filter*>(*filter);
        --self->liveFilters_;
        *filter = nullptr;
    }
    return status;
}

int32_t ScriptedSharpenModule::BufferSizes(QLNXSharpenFilter*, const QLNXRect* strip, uint64_t* input, uint64_t* work,
                                           uint64_t* output) {
    ScriptedSharpenModule* self = Active();
    int32_t status = 0;
    if (self->Scripted(Entry::kBufferSizes, status)) return status;
    const uint64_t width = uint64_t(strip->right - strip->left);
    const uint64_t height = uint64_t(strip->bottom - strip->top);
    const uint64_t margins = self->undersized_ ? 0 : 2 * uint64_t(self->margin_);
    *input = (width + margins) * (height + margins) * 6;
    *work = 16;
    *output = width * height * 6;
    return 0;
}

int32_t ScriptedSharpenModule::StripRects(QLNXSharpenFilter* filter, const QLNXRect* strip, QLNXRect* render) {
    ScriptedSharpenModule* self = Active();
    int32_t status = 0;
    if (self->Scripted(Entry::kStripRects, status)) return status;
    *render = self->Grown(*strip);
    reinterpret_cast<Filter*>(filter)->render = *render;
    self->strips_.push_back(*strip);
    self->renders_.push_back(*render);
    return 0;
}

int32_t ScriptedSharpenModule::StripWithProgress(QLNXSharpenFilter* filter, void* /*work*/, const QLNXRect* strip,
                                                 const QLNXPlaneLayout* output, const QLNXPlaneLayout* input,
                                                 QLNXSharpenProgressFn progress, void* context) {
    ScriptedSharpenModule* self = Active();
    int32_t status = 0;
    if (self->Scripted(Entry::kStripWithProgress, status)) return status;
    if (progress(0, context) != 1) return QLNX_SHARPEN_STOPPED;
    const QLNXRect& render = reinterpret_cast<Filter*>(filter)->render;
    for (int32_t y = strip->top; y < strip->bottom; ++y) {
        for (int32_t x = strip->left; x < strip->right; ++x) {
            const ptrdiff_t from =
                ptrdiff_t(y - render.top) * input->rowStep + ptrdiff_t(x - render.left) * input->columnStep;
            const ptrdiff_t to =
                ptrdiff_t(y - strip->top) * output->rowStep + ptrdiff_t(x - strip->left) * output->columnStep;
            for (int k = 0; k < 3; ++k) {
                std::memcpy(static_cast<uint8_t*>(output->plane[k]) + to,
                            static_cast<const uint8_t*>(input->plane[k]) + from, 2);
            }
        }
    }
    return progress(100, context) == 1 ? 0 : QLNX_SHARPEN_STOPPED;
}

}  // namespace PictavelCore::testing
