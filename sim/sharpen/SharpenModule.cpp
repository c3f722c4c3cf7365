// Our stand-in for the outside sharpening module: the eleven entry points over UnsharpMask,
// plus QLNXSharpenSimScript, through which tests script its answers. No exception leaves an
// entry point.
#define QLNX_SHARPEN_API __attribute__((visibility("default")))

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "imaging/include/qlnx_sharpen.h"
#include "sim/sharpen/SharpenScript.h"
#include "sim/sharpen/UnsharpMask.h"

struct QLNXSharpenLibrary {
    int32_t filters = 0;
};

struct QLNXSharpenFilter {
    QLNXSharpenLibrary* library;
    sharpensim::UnsharpMask mask;
};

namespace {

sharpensim::SharpenScript& Script() {
    static sharpensim::SharpenScript script;
    return script;
}

// A scripted answer for this call, if one is due.
bool Scripted(const char* entry, int32_t& status) { return Script().Due(entry, status); }

bool ValidStripLayout(const QLNXPlaneLayout* layout, const QLNXRect& rect) {
    if (!layout || layout->kind != 3 || layout->bitsPerSample != 16) return false;
    if (int64_t(layout->rows) < int64_t(rect.bottom) - rect.top) return false;
    if (int64_t(layout->columns) < int64_t(rect.right) - rect.left) return false;
    return layout->plane[0] && layout->plane[1] && layout->plane[2];
}

struct ProgressTarget {
    QLNXSharpenProgressFn function;
    void* context;
};

bool Report(int32_t percent, void* target) {
    const auto* t = static_cast<const ProgressTarget*>(target);
    return !t->function || t->function(percent, t->context) == 1;
}

int32_t RunStrip(QLNXSharpenFilter* filter, void* work, const QLNXRect* strip, const QLNXPlaneLayout* output,
                 const QLNXPlaneLayout* input, QLNXSharpenProgressFn progress, void* context) {
    if (!filter || !work || !strip || !output || !input) return QLNX_SHARPEN_NULL_ARGUMENT;
    if (!filter->mask.Inside(*strip)) return QLNX_SHARPEN_STRIP_OUTSIDE;
    if (!ValidStripLayout(input, filter->mask.RectangleToRender(*strip)) || !ValidStripLayout(output, *strip)) {
        return QLNX_SHARPEN_NULL_ARGUMENT;
    }
    // The work buffer holds floats; one the caller did not align is replaced by our own.
    std::vector<float> own;
    auto* floats = static_cast<float*>(work);
    if (reinterpret_cast<uintptr_t>(work) % alignof(float) != 0) {
        own.resize(filter->mask.WorkBytes(*strip) / sizeof(float));
        floats = own.data();
    }
    ProgressTarget target{progress, context};
    if (!filter->mask.Sharpen(*strip, *input, *output, floats, Report, &target)) return QLNX_SHARPEN_STOPPED;
    return QLNX_SHARPEN_OK;
}

}  // namespace

extern "C" {

QLNX_SHARPEN_API int32_t QLNXSharpenSimScript(const char* script) {
    if (!script) return QLNX_SHARPEN_NULL_ARGUMENT;
    try {
        return Script().Set(script) ? QLNX_SHARPEN_OK : QLNX_SHARPEN_NULL_ARGUMENT;
    } catch (...) {
        return QLNX_SHARPEN_NULL_ARGUMENT;
    }
}

int32_t QLNXSharpenInitializeLibrary(void* /*reserved*/, QLNXSharpenLibrary** library) {
    int32_t status = 0;
    if (!library) return QLNX_SHARPEN_NULL_ARGUMENT;
    if (Scripted("InitializeLibrary", status)) return status;
    *library = new (std::nothrow) QLNXSharpenLibrary();
    return *library ? QLNX_SHARPEN_OK : QLNX_SHARPEN_NULL_ARGUMENT;
}

int32_t QLNXSharpenTerminateLibrary(QLNXSharpenLibrary** library) {
    int32_t status = 0;
    if (!library || !*library) return QLNX_SHARPEN_NULL_ARGUMENT;
    if (Scripted("TerminateLibrary", status)) return status;
    delete *library;
    *library = nullptr;
    return QLNX_SHARPEN_OK;
}

int32_t QLNXSharpenCreateSharpenFilter(QLNXSharpenLibrary* library, QLNXSharpenFilter** filter, const QLNXRect* image,
                                       int32_t /*kind*/, int32_t a, int32_t b, int32_t c, int32_t limitToNeighbours) {
    int32_t status = 0;
    if (!library || !filter || !image) return QLNX_SHARPEN_NULL_ARGUMENT;
    if (Scripted("CreateSharpenFilter", status)) return status;
    if (image->right <= image->left || image->bottom <= image->top) return QLNX_SHARPEN_STRIP_OUTSIDE;
    try {
        *filter = new QLNXSharpenFilter{library, sharpensim::UnsharpMask(*image, a, b, c, limitToNeighbours != 0)};
    } catch (...) {
        return QLNX_SHARPEN_NULL_ARGUMENT;
    }
    ++library->filters;
    return QLNX_SHARPEN_OK;
}

int32_t QLNXSharpenReleaseFilter(QLNXSharpenFilter** filter) {
    int32_t status = 0;
    if (!filter || !*filter) return QLNX_SHARPEN_NULL_ARGUMENT;
    if (Scripted("ReleaseFilter", status)) return status;
    --(*filter)->library->filters;
    delete *filter;
    *filter = nullptr;
    return QLNX_SHARPEN_OK;
}

int32_t QLNXSharpenGetBufferSizes(QLNXSharpenFilter* filter, const QLNXRect* strip, uint64_t* inputSize,
                                  uint64_t* workSize, uint64_t* outputSize) {
    int32_t status = 0;
    if (!filter || !strip || !inputSize || !workSize || !outputSize) return QLNX_SHARPEN_NULL_ARGUMENT;
    if (Scripted("GetBufferSizes", status)) return status;
    if (!filter->mask.Inside(*strip)) return QLNX_SHARPEN_STRIP_OUTSIDE;
    const bool undersized = Script().Undersized();
    *inputSize = undersized ? sharpensim::UnsharpMask::OutputBytes(*strip) : filter->mask.InputBytes(*strip);
    *workSize = filter->mask.WorkBytes(*strip);
    *outputSize = sharpensim::UnsharpMask::OutputBytes(*strip);
    return QLNX_SHARPEN_OK;
}

int32_t QLNXSharpenSetStripRects(QLNXSharpenFilter* filter, const QLNXRect* strip, QLNXRect* renderRect) {
    int32_t status = 0;
    if (!filter || !strip || !renderRect) return QLNX_SHARPEN_NULL_ARGUMENT;
    if (Scripted("SetStripRects", status)) return status;
    if (!filter->mask.Inside(*strip)) return QLNX_SHARPEN_STRIP_OUTSIDE;
    *renderRect = filter->mask.RectangleToRender(*strip);
    return QLNX_SHARPEN_OK;
}

int32_t QLNXSharpenStrip(QLNXSharpenFilter* filter, void* work, const QLNXRect* strip, const QLNXPlaneLayout* output,
                         const QLNXPlaneLayout* input) {
    int32_t status = 0;
    if (Scripted("Strip", status)) return status;
    return RunStrip(filter, work, strip, output, input, nullptr, nullptr);
}

int32_t QLNXSharpenGetAttributeInfo(QLNXSharpenFilter* filter, int32_t attribute, int32_t* minimum, int32_t* maximum) {
    if (!filter || !minimum || !maximum) return QLNX_SHARPEN_NULL_ARGUMENT;
    switch (attribute) {
        case QLNX_SHARPEN_ATTR_AMOUNT:
            *minimum = 0;
            *maximum = 500;
            return QLNX_SHARPEN_OK;
        case QLNX_SHARPEN_ATTR_RADIUS:
            *minimum = 0;
            *maximum = 80;
            return QLNX_SHARPEN_OK;
        case QLNX_SHARPEN_ATTR_THRESHOLD:
            *minimum = 0;
            *maximum = 255;
            return QLNX_SHARPEN_OK;
        default:
            return QLNX_SHARPEN_NO_ATTRIBUTE;
    }
}

int32_t QLNXSharpenGetAttributeValue(QLNXSharpenFilter* filter, int32_t attribute, int32_t* value) {
    if (!filter || !value) return QLNX_SHARPEN_NULL_ARGUMENT;
    return filter->mask.GetAttribute(attribute, *value) ? QLNX_SHARPEN_OK : QLNX_SHARPEN_NO_ATTRIBUTE;
}

int32_t QLNXSharpenSetAttributeValue(QLNXSharpenFilter* filter, int32_t attribute, int32_t value) {
    if (!filter) return QLNX_SHARPEN_NULL_ARGUMENT;
    return filter->mask.SetAttribute(attribute, value) ? QLNX_SHARPEN_OK : QLNX_SHARPEN_NO_ATTRIBUTE;
}

int32_t QLNXSharpenStripWithProgress(QLNXSharpenFilter* filter, void* work, const QLNXRect* strip,
                                     const QLNXPlaneLayout* output, const QLNXPlaneLayout* input,
                                     QLNXSharpenProgressFn progress, void* context) {
    int32_t status = 0;
    if (Scripted("StripWithProgress", status)) return status;
    return RunStrip(filter, work, strip, output, input, progress, context);
}

}  // extern "C"
