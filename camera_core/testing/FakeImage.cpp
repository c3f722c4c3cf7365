#include "camera_core/testing/FakeImage.h"

#include "foundation/OrxErrp.h"
#include "imaging/ProgressCB.h"

namespace TethrixCore::testing {

using PictavelCore::ImageProcessParam;

FakeImage::FakeImage(const FakeImageScript& script, const OrxRef<PictavelCore::BBPlugIn>& plugin, QLNXRef io,
                     const PictavelCore::FilePathSpec& path)
    : MinimalImage(path), script_(script), plugin_(plugin), io_(io) {
    param_ = script.ownParam;
    SetColorImage(script.color);
}

FakeImage::~FakeImage() { FreeIORef(); }

int32_t FakeImage::Open() {
    calls.push_back("Open");
    if (script_.openStatus != 0) return script_.openStatus;
    if (plugin_ && io_ != 0 && script_.headerBytes != 0) {
        header.assign(script_.headerBytes, 0);
        if (plugin_->QLNXRead(io_, script_.headerBytes, header.data()) != QLNX_OK) return 1701;
    }
    return MinimalImage::Open();
}

void FakeImage::Close() {
    calls.push_back("Close");
    FreeIORef();
    MinimalImage::Close();
}

bool FakeImage::SetProcessParam(const ImageProcessParam& param) {
    calls.push_back("SetProcessParam");
    setParams.push_back(param);
    return MinimalImage::SetProcessParam(param);
}

int32_t FakeImage::ValidateProcessParam(const ImageProcessParam& param) {
    calls.push_back("Validate");
    validatedParams.push_back(param);
    return 0;
}

void FakeImage::WriteAllMetaDataToFile() { calls.push_back("WriteAllMetaDataToFile"); }

void FakeImage::Render(const ImageProcessParam& param, PictavelCore::PixelArray*, bool,
                       PictavelCore::ProgressCB* progress, int32_t subsample) {
    calls.push_back("Render " + std::to_string(subsample));
    renderParams.push_back(param);
    if (script_.renderFailure != 0) ThrowOrxError("FakeImage::Render", script_.renderFailure);
    for (const int percent : {0, 50, 100}) {
        if (progress != nullptr && !progress->Progress(percent)) ThrowOrxError("FakeImage::Render", 1711);
    }
}

void FakeImage::FreeIORef() {
    if (io_ != 0 && plugin_) plugin_->QLNXFreeRef(io_);
    io_ = 0;
}

}  // namespace TethrixCore::testing
