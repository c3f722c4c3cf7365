// Rendering: the resolution level of a render, the split of its strips over two processors,
// and the delivery of each strip's samples by the plug-in.
#include <algorithm>
#include <utility>

#include "camera_images/proimage/ProImage.h"
#include "camera_images/proimage/ProImageFileSession.h"
#include "camera_images/proimage/ProImageShared.h"
#include "foundation/GetProcessorCount.h"
#include "foundation/OrxErrp.h"
#include "foundation/PixelArray.h"
#include "foundation/TerminationMessage.h"
#include "imaging/PlaneLayout.h"
#include "imaging/ProgressAccumulator.h"
#include "imaging/ReportRenderProgress.h"
#include "platform/Clock.h"

namespace PictavelCore {
namespace {

constexpr const char* kFetchOrigin = "ProImage::GetImageRectangleFromCameraSDK";
constexpr int32_t kSplitSide = 512;
constexpr int32_t kBadLevel = 502;
constexpr int32_t kCancelled = 1711;
constexpr int32_t kFetchFailed = 1707;

// The plug-in's progress, as a percentage for the render's accumulator. A total of 0 or less
// reports 0; `done` is held to 0..total.
int32_t ProgressAdapter(void* user, int32_t total, int32_t done) {
    auto* accumulator = static_cast<ProgressAccumulator*>(user);
    if (!accumulator) return 0;
    int percent = 0;
    if (total > 0) percent = static_cast<int>(int64_t(std::clamp(done, 0, total)) * 100 / total);
    return accumulator->Progress(percent) ? 0 : 1;
}

int32_t PlaneAddressCount(const QLNXPlaneLayout& layout) { return std::clamp(layout.kind, 0, 3); }

// Gives the image the session's image reference while it lives, and takes its own back on
// every way out.
class ExchangedImageRef {
public:
    ExchangedImageRef(QLNXRef& a, QLNXRef& b) : a_(a), b_(b) { std::swap(a_, b_); }
    ~ExchangedImageRef() { std::swap(a_, b_); }
    ExchangedImageRef(const ExchangedImageRef&) = delete;
    ExchangedImageRef& operator=(const ExchangedImageRef&) = delete;

private:
    QLNXRef& a_;
    QLNXRef& b_;
};

}  // namespace

std::map<int32_t, PTRect> ProImage::GetResolutions() {
    std::map<int32_t, PTRect> resolutions{{1, imageRect_}};
    if (reducedImagePresent_) {
        const int64_t fullWidth = imageRect_.Width();
        const int64_t reducedWidth = reducedRect_.Width();
        if (reducedWidth > 0)
            resolutions.emplace(static_cast<int32_t>((fullWidth + (reducedWidth + 1) / 2) / reducedWidth),
                                reducedRect_);
    }
    return resolutions;
}

void ProImage::Render(const ImageProcessParam& param, PixelArray* destination, bool useCrop, ProgressCB* progress,
                      int32_t subsample) {
    subsample_ = subsample;
    const auto resolutions = GetResolutions();
    const auto found = resolutions.find(subsample);
    const PTRect rect = found == resolutions.end() ? PTRect() : found->second;
    int32_t level = subsample;
    bool mayBeSplit = true;
    if (rect == imageRect_) {
        level = 0;
    } else if (rect == reducedRect_) {
        level = 1;
        mayBeSplit = false;
    } else if (rect == thumbnailRect_) {
        level = 2;
        mayBeSplit = false;
    }
    const bool large =
        destination && destination->GetRect().Width() > kSplitSide && destination->GetRect().Height() > kSplitSide;
    // The helper and its session never outlive the render, whichever way it ends.
    try {
        if (mayBeSplit && large && GetProcessorCount() > 1 && !pluginImage_) StartSplitRender(param);
        RenderImageInternal(param, destination, useCrop, progress, level);
    } catch (...) {
        AfterRender();
        throw;
    }
    AfterRender();
}

void ProImage::RenderLevel2(const ImageProcessParam& param, PixelArray* destination) {
    RenderImageInternal(param, destination, false, nullptr, 2);
}

// A second reading of the file, with the render's attributes, and the thread that fetches its
// half of every strip. Without either the render runs on this thread alone.
void ProImage::StartSplitRender(const ImageProcessParam& param) {
    auto session = std::make_unique<ProImageFileSession>(plugin_, session_, path_);
    session->Open();
    if (session->GetStatus() != 0) return;
    {
        const ExchangedImageRef exchange(imageRef_, session->ImageRef());
        SetParmsInImageForLinearRendering(param);
    }
    OrxRef<Thread> helper(new Thread("ProImage MP render helper"));
    if (helper->Start() != 0) return;
    splitSession_ = std::move(session);
    renderHelper_ = helper;
}

void ProImage::AfterRender() {
    if (renderHelper_) {
        OrxRef<Thread> helper = renderHelper_;
        renderHelper_.Release();
        (new TerminationMessage(helper))->PostTo(helper);
        helper->Wait(Platform::kInfinite);
    }
    if (splitSession_) {
        splitSession_->Close();
        splitSession_.reset();
    }
}

QLNXRect ProImage::WholeLevel(int32_t level) {
    const PTRect* rect = nullptr;
    switch (level) {
        case 0:
            rect = &imageRect_;
            break;
        case 1:
            rect = &reducedRect_;
            break;
        case 2:
            rect = &thumbnailRect_;
            break;
        default:
            ThrowOrxError(kFetchOrigin, kBadLevel, "ProImage");
    }
    return QLNXRect{0, 0, static_cast<int32_t>(rect->Height()), static_cast<int32_t>(rect->Width())};
}

// The first half on this thread, the second on the helper; an odd count gives the first half
// the extra row, and each half's layout announces its own rows.
QLNXStatus ProImage::FetchSplit(int32_t level, const QLNXRect* rect, const QLNXPlaneLayout& layout,
                                ProgressAccumulator* accumulator) {
    const QLNXRect whole = rect ? *rect : WholeLevel(level);
    const int64_t rows = int64_t(whole.bottom) - whole.top;
    const int64_t half = (rows + 1) / 2;
    QLNXRect first = whole;
    first.bottom = static_cast<int32_t>(whole.top + half);
    QLNXPlaneLayout firstLayout = layout;
    firstLayout.rows = static_cast<int32_t>(half);
    if (rows - half <= 0) {
        return plugin_->QLNXGetImageRectangle(imageRef_, level, &whole, &layout, ProgressAdapter, accumulator);
    }
    QLNXRect second = whole;
    second.top = first.bottom;
    QLNXPlaneLayout secondLayout = layout;
    secondLayout.rows = static_cast<int32_t>(rows - half);
    for (int32_t p = 0; p < PlaneAddressCount(layout); ++p) {
        if (secondLayout.plane[p])
            secondLayout.plane[p] = static_cast<uint8_t*>(secondLayout.plane[p]) + half * int64_t(layout.rowStep);
    }
    // A helper that is gone cannot take the message (it has been deleted then): its half is
    // fetched here, so the wait below always ends.
    if ((new GetImageRectMsg(splitSession_.get(), level, second, secondLayout))->PostTo(renderHelper_) != 0)
        splitSession_->GetImageRect(level, &second, &secondLayout);
    QLNXStatus status =
        plugin_->QLNXGetImageRectangle(imageRef_, level, &first, &firstLayout, ProgressAdapter, accumulator);
    splitSession_->Wait(Platform::kInfinite);
    if (status == QLNX_OK) status = splitSession_->GetStatus();
    return status;
}

void ProImage::GetImageRectangleFromCameraSDK(int32_t level, const ImageProcessParam& /*param*/, const QLNXRect* rect,
                                              int32_t /*rotation*/, PlaneLayout& layout, int32_t /*pixelType*/,
                                              int32_t /*subsample*/, ProgressAccumulator* accumulator) {
    ReportRenderProgress(accumulator, 0);
    // The strip layout is handed to the plug-in unchanged.
    const QLNXPlaneLayout& pluginLayout = *layout.AsModuleLayout();
    QLNXStatus status = QLNX_NOT_SUPPORTED;
    if (plugin_ && plugin_->QLNXGetImageRectangle) {
        status = splitSession_ && renderHelper_ ? FetchSplit(level, rect, pluginLayout, accumulator)
                                                : plugin_->QLNXGetImageRectangle(imageRef_, level, rect, &pluginLayout,
                                                                                 ProgressAdapter, accumulator);
    }
    if (status == QLNX_OK) {
        ReportRenderProgress(accumulator, 100);
        return;
    }
    const int32_t code = status == QLNX_NO_MEMORY ? kProImageNoMemory
                         : status == QLNX_STOPPED ? kCancelled
                                                  : kFetchFailed;
    ThrowOrxError(kFetchOrigin, code, "ProImage");
}

ProImage::GetImageRectMsg::GetImageRectMsg(ProImageFileSession* session, int32_t level, const QLNXRect& rect,
                                           const QLNXPlaneLayout& layout)
    : session_(session), rect_(rect), layout_(layout), level_(level) {}

int32_t ProImage::GetImageRectMsg::Process() {
    session_->GetImageRect(level_, &rect_, &layout_);
    return 0;
}

}  // namespace PictavelCore
