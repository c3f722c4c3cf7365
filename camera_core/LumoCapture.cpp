// A plug-in camera's capture: taking the camera file, the raw file in memory, the preview and
// the deletion of the camera files. The copy to the computer is in LumoCaptureTransfer.cpp.
#include "camera_core/LumoCapture.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

#include "camera_core/CaptureImageFactory.h"
#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"
#include "camera_core/FileNaming.h"
#include "camera_core/LumoDCCamera.h"
#include "camera_core/PropertyKeys.h"
#include "camera_core/ReadTextAttribute.h"
#include "camera_core/TickCount.h"
#include "foundation/EndedError.h"
#include "imaging/PTErrorCodes.h"
#include "platform/DebugOutput.h"

namespace TethrixCore {

using PictavelCore::ImageProcessParam;
using PictavelCore::PTRect;

namespace {
constexpr char kNameReadFailed[] = "failed on call to m_API->GetAttributeValue...";

// The part after the last '/'.
std::string AfterLastSlash(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The text cut before its last '.' (all of it without one).
std::string BeforeLastDot(const std::string& text) {
    const size_t dot = text.rfind('.');
    return dot == std::string::npos ? text : text.substr(0, dot);
}

bool HasCaptureExtension(const std::string& path) {
    return HasSuffix(path, kRawExtension) || HasSuffix(path, kRcfExtension) || HasSuffix(path, kJpgExtension) ||
           HasSuffix(path, kTifExtension);
}

}  // namespace

LumoCapture::LumoCapture(const OrxRef<Camera>& camera, SaveMode mode) : Capture(camera, mode) {
    if (const auto* plugInCamera = dynamic_cast<LumoDCCamera*>(camera.Get())) {
        cameraRef_ = plugInCamera->GetCameraRef();
        plugin_ = plugInCamera->GetPlugIn();
    }
}

LumoCapture::~LumoCapture() {
    destroying_ = true;
    DeletePreviewFile();
    DeleteImageFile();
    FreeCopyIORef();
    // The image may read the memory in place until it is closed.
    try {
        CloseImage();
    } catch (...) {
        PictavelCore::LogEndedError("LumoCapture::~LumoCapture", "nothing more can be done for a capture that goes");
    }
}

// ---- taking the camera file ------------------------------------------------------------

void LumoCapture::Initialize(const OrxRef<Camera>& camera, const std::string& path, int32_t driverKind,
                             const OrxRef<PictavelCore::Thread>& workerThread) {
    auto* plugInCamera = dynamic_cast<LumoDCCamera*>(camera.Get());
    if (plugInCamera == nullptr || !plugin_) ThrowCoreError("LumoCapture::Initialize", kErrNoSuchCamera);
    try {
        driverKind_ = driverKind;
        session_ = plugInCamera->GetSession();
        const std::string memoryType = camera->GetMemoryFileType();
        if (!HasCaptureExtension(path)) return;
        previewCameraPath_ = path;
        TakeFileNames(path, memoryType);
        workerThread_ = workerThread;
        camera->AddCameraEventCB(this);
        if (HasSuffix(path, kRawExtension)) OpenImage(path);
        // The destination is asked for by the save, once for each save: a question here would
        // reach the photographer a second time for one picture (a folder gone, the set-up).
        imageFileState_ = saveMode_ == kSaveAutomatic ? kFileAwaitingCopy : kFileHeld;
    } catch (...) {
        rendering_ = PictavelCore::ImageRendering(OrxRef<PictavelCore::Image>(), ImageProcessParam());
        image_.Release();
        FreeCopyIORef();
        throw;
    }
}

void LumoCapture::TakeFileNames(const std::string& path, const std::string& memoryType) {
    const std::string name = AfterLastSlash(path);
    const bool fastPreview = camera_->SupportsFastPreview();
    if (fastPreview && memoryType == "JPG") {
        // The file to save is the camera's JPEG of this picture, which comes later.
        twoFileMode_ = true;
        fileName_ = BeforeLastDot(name) + kJpgExtension;
    } else if (!fastPreview || memoryType == "DCR") {
        imageCameraPath_ = path;
        fileName_ = name;
    }
    if (!fileName_.empty() && !IsSafeFileName(fileName_)) {
        ThrowCoreError("LumoCapture::Initialize", kErrPlugInCallFailed, kNameReadFailed);
    }
    if (memoryType == "DCR") PrefillBufferFromCamera(path);
}

void LumoCapture::OpenImage(const std::string& path) {
    DirItemRef io(plugin_, 0);
    // The image reads the file where it lies in memory; when the plug-in cannot give it that
    // memory, it reads the camera file, and the save still copies from memory.
    const bool inMemory = prefilled_ &&
                          plugin_->QLNXAllocIORefFromPtr(session_, prefillBuffer_.GetData(), prefillBuffer_.GetSize(),
                                                         io.Receive()) == QLNX_OK &&
                          io.Get() != 0;
    if (!inMemory) {
        DirItemRef item(plugin_, 0);
        if (plugin_->QLNXAllocDirItemByPath(cameraRef_, path.c_str(), item.Receive()) != QLNX_OK || item.Get() == 0) {
            ThrowCoreError("LumoCapture::Initialize", kErrNoImage);
        }
        if (plugin_->QLNXAllocIORef(item.Get(), io.Receive()) != QLNX_OK || io.Get() == 0) {
            ThrowCoreError("LumoCapture::Initialize", kErrNoImage);
        }
    }
    CaptureImageFactory* factory = CaptureImageFactory::Installed();
    if (factory == nullptr) ThrowCoreError("LumoCapture::Initialize", kErrNoImage);
    // The IO reference is the image's from here on, whatever happens next.
    image_ = factory->OpenOnIORef(plugin_, session_, io.Release());
    if (!image_) ThrowCoreError("LumoCapture::Initialize", kErrNoImage);
    if (const int32_t status = image_->Open(); status != 0) ThrowCoreError("LumoCapture::Initialize", status);

    const std::map<int32_t, PTRect> rectangles = image_->GetResolutions();
    // The smallest of the image's rectangles that the preview may use.
    rectangleKind_ = 0;
    for (const int32_t key : {4, 2, 1}) {
        if (rectangles.count(key) != 0) {
            rectangleKind_ = key;
            break;
        }
    }
    if (rectangleKind_ == 0) ThrowCoreError("LumoCapture::Initialize", kErrNoImage);
    previewRect_ = rectangles.at(rectangleKind_);

    ImageProcessParam param = image_->GetProcessParam();
    atCaptureParam_ = param;
    PrepareForPreview(param);
    rendering_ = PictavelCore::ImageRendering(image_, param);
    initialParam_ = param;
}

void LumoCapture::PrepareForPreview(ImageProcessParam& param) {
    param.sharpenMode = 0;
    param.sharpenA = 0;
    param.outputProfileChoice = 1;
    const std::vector<int32_t> values = image_->GetSettingValues();
    const bool hasZero = std::find(values.begin(), values.end(), 0) != values.end();
    param.SetValueA(hasZero || values.empty() ? 0 : values.front());
    param.SetPercentA(0);
    image_->ValidateProcessParam(param);
}

void LumoCapture::PrefillBufferFromCamera(const std::string& path) {
    if (!plugin_ || plugin_->QLNXAllocIORefFromPtr == nullptr || prefilled_) return;
    try {
        const uint32_t started = TickCount();
        DirItemRef item(plugin_, 0);
        if (plugin_->QLNXAllocDirItemByPath(cameraRef_, path.c_str(), item.Receive()) != QLNX_OK || item.Get() == 0) {
            return;
        }
        int32_t folderFlag = 0;
        int32_t count = 1;
        if (plugin_->QLNXGetAttributeValue(item.Get(), QLNX_ATTR_ITEM_FOLDER, &count, &folderFlag) != QLNX_OK ||
            count != 1) {
            return;
        }
        uint32_t size = 0;
        count = 1;
        if (plugin_->QLNXGetAttributeValue(item.Get(), QLNX_ATTR_ITEM_SIZE, &count, &size) != QLNX_OK || count != 1 ||
            size == 0) {
            return;
        }
        std::string name;
        int32_t type = 0;
        if (ReadTextAttribute(*plugin_, item.Get(), QLNX_ATTR_ITEM_NAME, name, type) != QLNX_OK ||
            type != QLNX_TYPE_TEXT || !IsSafeFileName(name)) {
            return;
        }
        fileName_ = name;
        // The file and its trailer must fit one block, whose size is 32-bit.
        const size_t bufferSize = size_t{size} + sizeof kPrefillTrailer;
        if (bufferSize > std::numeric_limits<uint32_t>::max()) return;
        prefillBuffer_.Create(static_cast<uint32_t>(bufferSize));
        auto* data = static_cast<uint8_t*>(prefillBuffer_.GetData());
        for (uint32_t i = 0; i < sizeof kPrefillTrailer; ++i) data[size + i] = uint8_t(kPrefillTrailer >> (8 * i));

        DirItemRef io(plugin_, 0);
        if (plugin_->QLNXAllocIORef(item.Get(), io.Receive()) != QLNX_OK || io.Get() == 0) {
            FreePrefill();
            return;
        }
        for (uint32_t done = 0; done < size;) {
            const uint32_t chunk = std::min(size - done, kChunkSize);
            if (plugin_->QLNXRead(io.Get(), chunk, data + done) != QLNX_OK) {
                FreePrefill();
                return;
            }
            done += chunk;
        }
        fileSize_ = size;
        prefilled_ = true;
        prefillMs_ = TickCount() - started;
    } catch (...) {
        PictavelCore::LogEndedError("LumoCapture::PrefillBufferFromCamera", "the copy reads the camera file instead");
        FreePrefill();
    }
}

// ---- the preview -----------------------------------------------------------------------

void LumoCapture::RenderPreview() {
    const OrxRef<Capture> self(this);
    state_ = kCapturePreviewed;
    try {
        if (!image_) return;
        NotifyPreviewReady(OutputRect(), image_->GetPreviewChannelCount(), renderTarget_);
        if (renderTarget_ == nullptr) return;
        ImageProcessParam param = rendering_.GetProcessParam();
        PrepareForPreview(param);
        rendering_.SetProcessParam(param);
        if (abort_) ThrowCoreError("LumoCapture::RenderPreview", kErrAborted);
        rendering_.Render(renderTarget_, true, this, rectangleKind_);
        NotifyPreviewRendered();
    } catch (const OrxErrp& error) {
        // An aborted preview is not worth a report.
        if (error->GetCode() == kErrAborted) return;
        OrxErrp reported = error;
        ReportQuietly(reported);
    } catch (const PictavelCore::PTErrorCodes code) {
        if (code == kErrAborted) return;
        OrxErrp reported(new OrxError("LumoCapture::RenderPreview", code, __FILE__, __LINE__));
        ReportQuietly(reported);
    } catch (const std::bad_alloc&) {
        OrxErrp reported(new OrxError("LumoCapture::RenderPreview", 1502, __FILE__, __LINE__));
        ReportQuietly(reported);
    } catch (...) {
        OrxErrp reported(new OrxError("LumoCapture::RenderPreview", kErrUnexpected, __FILE__, __LINE__));
        ReportQuietly(reported);
    }
}

PTRect LumoCapture::OutputRect() const {
    PTRect output;
    const auto rotation = static_cast<int32_t>(rendering_.GetProcessParam().rotation);
    const auto width = static_cast<int32_t>(previewRect_.Width());
    const auto height = static_cast<int32_t>(previewRect_.Height());
    if (rotation == 0 || rotation == 180) {
        output.right = width - 1;
        output.bottom = height - 1;
    } else if (rotation == 90 || rotation == 270) {
        output.right = height - 1;
        output.bottom = width - 1;
    }
    return output;
}

void LumoCapture::ReportCause(const OrxErrp& error) {
    OrxErrp cause = TheCauseOf(error, plugin_.Get(), cameraRef_);
    ReportQuietly(cause);
}

void LumoCapture::ReportQuietly(OrxErrp& error) {
    try {
        NotifyCaptureError(error);
    } catch (...) {
        PictavelCore::LogEndedError("LumoCapture::ReportQuietly",
                                    "a listener that throws hears no more of this failure");
    }
}

// ---- the camera's events ---------------------------------------------------------------

void LumoCapture::OnNewImage(const std::string&, const std::string& path) {
    const OrxRef<Capture> self(this);
    if (HasSuffix(path, kRawExtension) && state_ == kCapturePreviewed) {
        // A newer raw picture came: this one's preview is done with.
        state_ = kCaptureReleased;
        DeletePreviewFile();
    }
    if (camera_->SupportsFastPreview() && HasSuffix(path, kJpgExtension) && OfOnePicture(path, previewCameraPath_)) {
        imageCameraPath_ = path;
        NotifyCompanionFile();
        if (saveMode_ != kSaveAutomatic) return;
        try {
            CopyToDestination();
        } catch (const OrxErrp&) {
            // Told to the listeners already; the other listeners of the camera still hear of
            // the new file, and the picture waits on the camera for a later save.
        }
    }
}

bool LumoCapture::OfOnePicture(const std::string& path, const std::string& other) {
    return BeforeLastDot(path) == BeforeLastDot(other);
}

OrxErrp LumoCapture::TheCauseOf(const OrxErrp& error, PictavelCore::BBPlugIn* plugin, QLNXRef camera) {
    if (!error || plugin == nullptr) return error;
    switch (error->GetCode()) {
        case kErrReadFailed:
        case kErrPlugInCallFailed:
        case kErrNoImage:
        case kErrNoProperty:
        case kErrNoCardList:
            break;
        default:
            return error;
    }
    int32_t type = 0;
    int32_t count = 0;
    if (plugin->QLNXGetAttributeInfo(camera, QLNX_ATTR_CAMERA_MODEL, &type, &count) != QLNX_CAMERA_GONE) return error;
    OrxErrp gone(new OrxError(error->GetOrigin().c_str(), kErrCameraGone, error->GetFile().c_str(), error->GetLine()));
    gone->SetSubject(error->GetSubject());
    return gone;
}

// ---- letting go of the camera files ----------------------------------------------------

void LumoCapture::DeletePreviewFile() {
    if (keepCameraFiles_) return;
    try {
        if (!twoFileMode_) {
            DeleteImageFile();
            return;
        }
        if (state_ == kCaptureFinished) return;
        CloseImage();
        if (const QLNXStatus status = DeleteCameraFile(previewCameraPath_); status != QLNX_OK) {
            DeleteFailed("LumoCapture::DeletePreviewFile", status);
            return;
        }
        FreePrefill();
        state_ = kCaptureFinished;
    } catch (OrxErrp& error) {
        if (!destroying_) ReportQuietly(error);
    } catch (...) {
        PictavelCore::LogEndedError("LumoCapture::DeletePreviewFile", "nothing leaves a deletion; the file stays");
    }
}

void LumoCapture::DeleteImageFile() {
    if (keepCameraFiles_) return;
    try {
        if (keptOnCamera_) {
            DeleteKeptCameraFile();
            return;
        }
        if (!twoFileMode_ && state_ != kCaptureReleased) return;
        if (imageFileState_ != kFileHeld && imageFileState_ != kFileCopyEnded) return;
        CloseImage();
        FreeCopyIORef();
        // A picture whose copy failed keeps its only copy on the camera until a later save;
        // memory is let go, so that the later save reads the camera file.
        if (lastCopyFailed_) {
            keptOnCamera_ = true;
        } else if (const QLNXStatus status = DeleteCameraFile(imageCameraPath_); status != QLNX_OK) {
            DeleteFailed("LumoCapture::DeleteImageFile", status);
            return;
        }
        FreePrefill();
        imageFileState_ = kFileGone;
        if (!twoFileMode_) state_ = kCaptureFinished;
    } catch (OrxErrp& error) {
        if (!destroying_) ReportQuietly(error);
    } catch (...) {
        PictavelCore::LogEndedError("LumoCapture::DeleteImageFile", "nothing leaves a deletion; the file stays");
    }
}

void LumoCapture::DeleteKeptCameraFile() {
    // Kept while no save succeeded; the save that did lets it go.
    if (lastCopyFailed_ || cancel_) return;
    if (const QLNXStatus status = DeleteCameraFile(imageCameraPath_); status != QLNX_OK) {
        DeleteFailed("LumoCapture::DeleteImageFile", status);
        return;
    }
    keptOnCamera_ = false;
}

QLNXStatus LumoCapture::DeleteCameraFile(const std::string& path) {
    if (!plugin_) return QLNX_NOT_SUPPORTED;
    DirItemRef item(plugin_, 0);
    const QLNXStatus found = plugin_->QLNXAllocDirItemByPath(cameraRef_, path.c_str(), item.Receive());
    if (found != QLNX_OK) return found;
    if (item.Get() == 0) return QLNX_BAD_REF;
    return plugin_->QLNXDeleteDirItem(item.Get());
}

void LumoCapture::DeleteFailed(const char* origin, QLNXStatus status) {
    if (destroying_) return;
    if (status == QLNX_CAMERA_GONE) {
        // Nothing was refused: the file left with its camera, whose going is told by itself,
        // and the picture is saved or was told as not saved.
        Platform::OutputDebugString(std::string(origin) + ": the camera is gone; its file stays on it\n");
        return;
    }
    ThrowCoreError(origin, kErrDeleteFailed);
}

void LumoCapture::CloseImage() {
    if (image_ && image_->IsOpen()) image_->Close();
}

void LumoCapture::FreeCopyIORef() {
    if (copyIORef_ != 0 && plugin_) plugin_->QLNXFreeRef(copyIORef_);
    copyIORef_ = 0;
}

void LumoCapture::FreePrefill() {
    if (prefillBuffer_.IsAllocated()) prefillBuffer_.Free();
    prefilled_ = false;
}

// ---- exposure of a written-back raw file -----------------------------------------------

ImageProcessParam::Levels LumoCapture::WriteBackLevels(const ImageProcessParam::Levels& atCapture,
                                                       const ImageProcessParam::Levels& reference) {
    ImageProcessParam::Levels result{};
    for (size_t i = 0; i < atCapture.size(); ++i) {
        const double rounded = ImageProcessParam::RoundLevel(atCapture[i]);
        result[i] = static_cast<float>(rounded);
        for (const float candidate : reference) {
            if (ImageProcessParam::RoundLevel(candidate) == rounded) result[i] = candidate;
        }
    }
    return result;
}

}  // namespace TethrixCore
