#pragma once
// One picture of a capture session, from the moment the camera reports its file until the file
// is saved to the computer, dropped, or the camera is gone. The base holds what every kind of
// capture shares: the paths on the camera and on the computer, the opened image with its
// processing parameters, the two state words, the abort and cancel flags, the output file and
// its counters, and the listeners it reports to. The transfer, the preview and the deletion of
// the camera files belong to the kind of capture.
//
// Everything runs on the thread that polls the cameras. A listener may add or remove listeners
// from inside a callback: every report walks a copy of the list and skips those removed
// meanwhile.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "camera_core/CameraEventCB.h"
#include "camera_core/CaptureEventCB.h"
#include "camera_core/CaptureStates.h"
#include "camera_core/FanOut.h"
#include "foundation/File.h"
#include "foundation/FilePathSpec.h"
#include "foundation/OrxErrp.h"
#include "foundation/OrxMutex.h"
#include "foundation/OrxRef.h"
#include "foundation/OrxRefCount.h"
#include "foundation/PTRect.h"
#include "foundation/Thread.h"
#include "imaging/Image.h"
#include "imaging/ImageProcessParam.h"
#include "imaging/ImageRendering.h"
#include "imaging/ProgressCB.h"
#include "imaging/RenderBuffer.h"

namespace TethrixCore {

class Camera;

class Capture : public OrxRefCount<OrxMutex>, public CameraEventCB, public PictavelCore::ProgressCB {
public:
    // Keeps the camera and the session's save mode; does not listen to the camera yet.
    Capture(const OrxRef<Camera>& camera, SaveMode mode);
    // Stops listening to the camera and closes the output file.
    ~Capture() override;
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // --- the camera's events -------------------------------------------------------------
    void OnFolderChanged(const std::string&, const std::string&) override {}
    void OnCameraEvent1(const std::string&) override {}
    void OnCameraChanged(const std::string&) override {}
    void OnCameraEvent3(const std::string&) override {}
    // A new picture is being taken: a running preview render stops.
    void OnShutter(const std::string& camera) override;
    void OnCameraAdded(const std::string&) override {}
    // Finished, its file gone, and cancelled.
    void OnCameraRemoved(const std::string& camera) override;
    void OnCameraRemoving(const std::string&) override {}
    void OnNewImage(const std::string&, const std::string&) override {}
    void OnImageRemoved(const std::string&, const std::string&) override {}

    // --- what the kind of capture does -------------------------------------------------------
    virtual void RenderPreview() {}
    // The base only asks for a destination and forgets it.
    virtual void CopyToDestination();
    virtual void DeletePreviewFile() {}
    virtual void DeleteImageFile() {}
    virtual void DoCopyImageFile() = 0;

    virtual std::string GetFileName();
    virtual void Abort();
    virtual void Cancel();
    // May be empty.
    virtual OrxRef<PictavelCore::Image> GetImage();
    virtual std::string GetImageCameraPath();
    virtual std::string GetPreviewCameraPath();
    virtual PictavelCore::FilePathSpec GetImagePath();
    virtual PictavelCore::FilePathSpec GetTempFolderPath();
    // Its last copy did not save the picture, which is still on the camera.
    virtual bool LastCopyFailed() const { return false; }
    // The state as it was; a new or previewed capture is released from now on.
    virtual CaptureState TakeState();
    virtual std::string GetCameraName();

    // --- reports to the listeners ----------------------------------------------------------
    virtual void NotifyCompanionFile();
    // `target` is null first; the first listener that supplies a buffer ends the question.
    virtual void NotifyPreviewReady(const PictavelCore::PTRect& output, int32_t channels,
                                    PictavelCore::RenderBuffer*& target);
    virtual void NotifyPreviewRendered();
    // True from the first listener that gives a destination; `path` is then its answer.
    virtual bool AskDestination(PictavelCore::FilePathSpec& path);
    virtual void AskFileExists(PictavelCore::FilePathSpec& path, int32_t& answer);
    virtual void NotifyImageSaved();
    virtual void NotifyProgress(int32_t percent);
    virtual void NotifyCaptureError(OrxErrp& error);
    // Appends to the output file when there is one; a failed write is kept, not reported.
    virtual void WriteToFile(const void* data, uint32_t length);

    // Go on unless the capture was aborted.
    bool Progress(int percent) override;

    // Null listeners and listeners already present are ignored.
    void AddCaptureEventCB(CaptureEventCB* listener);
    void RemoveCaptureEventCB(CaptureEventCB* listener);
    PictavelCore::ImageProcessParam GetProcessParam() const;
    void SetProcessParam(const PictavelCore::ImageProcessParam& param);

    CaptureState GetState() const { return state_; }
    ImageFileState GetImageFileState() const { return imageFileState_; }
    SaveMode GetSaveMode() const { return saveMode_; }
    // The manager renders a new capture's preview at once while this is set (always).
    bool RendersOnArrival() const { return renderOnArrival_; }
    uint32_t GetBytesTransferred() const { return bytesTransferred_; }
    // The error of the last failed write to the output file; empty when none failed.
    OrxErrp GetSavedError() const { return savedError_; }

protected:
    PictavelCore::FilePathSpec imagePath_;
    PictavelCore::FilePathSpec tempFilePath_;
    PictavelCore::FilePathSpec tempFolder_;
    OrxRef<PictavelCore::Image> image_;
    std::string previewCameraPath_;
    // Empty while the file to save has not arrived.
    std::string imageCameraPath_;
    // No image until one is opened; default parameters.
    PictavelCore::ImageRendering rendering_{OrxRef<PictavelCore::Image>(), PictavelCore::ImageProcessParam()};
    PictavelCore::PTRect previewRect_;
    // The key of the image rectangle the preview shows (4, 2 or 1).
    int32_t rectangleKind_ = 0;
    SaveMode saveMode_;
    // Owned by the listener that supplied it.
    PictavelCore::RenderBuffer* renderTarget_ = nullptr;
    std::string fileName_;
    OrxRef<Camera> camera_;
    bool abort_ = false;
    bool cancel_ = false;
    // The file-exists answer that holds for later copies (only 2 is kept); 0 none.
    int32_t rememberedAnswer_ = 0;
    OrxRef<PictavelCore::Thread> workerThread_;
    OrxErrp savedError_;
    std::unique_ptr<PictavelCore::File> outputFile_;
    uint32_t bytesTransferred_ = 0;
    uint32_t fileSize_ = 0;
    bool renderOnArrival_ = true;
    CaptureState state_ = kCaptureNew;
    ImageFileState imageFileState_ = kFileAwaitingCopy;

private:
    FanOut<CaptureEventCB, std::mutex> listeners_;
};

}  // namespace TethrixCore
