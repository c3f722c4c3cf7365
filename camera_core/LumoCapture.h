#pragma once
// One picture taken on a plug-in camera. It opens the raw picture through the camera's driver
// plug-in and renders its preview into a buffer a listener supplies; it copies the file to save
// through an IO reference into a temporary folder of its own in its destination, reporting progress from 0
// to 100, writes changed processing parameters into a copied raw file and moves the file to its
// destination, asking its listeners for the path and what to do about a file already there;
// and it deletes its files from the camera's memory once they are no longer needed.
//
// With the memory type "DCR" the whole raw file is read into memory at once when the plug-in
// can read memory in place; the image, the preview and the copy then work from memory. With
// the fast preview and the memory type "JPG" the picture comes as two files: the raw file for
// the preview and the camera's JPEG, which is the one saved.
//
// A camera file leaves the camera only after it has been saved, or when the capture goes
// without anybody having asked to save it: a capture whose last copy failed keeps its camera
// file until a later copy succeeds.
#include <cstdint>
#include <memory>
#include <string>

#include "camera_core/Capture.h"
#include "camera_core/DirItemRef.h"
#include "camera_core/FinishedCopy.h"
#include "foundation/BBPlugIn.h"
#include "foundation/BlockOMemory.h"
#include "foundation/OrxRef.h"
#include "foundation/Thread.h"
#include "imaging/ImageProcessParam.h"

namespace TethrixCore {

class LumoCapture : public Capture {
public:
    static constexpr uint32_t kChunkSize = 524288;
    // The four bytes after a file read into memory, little-endian.
    static constexpr uint32_t kPrefillTrailer = 0xFEEDFACE;
    static constexpr uint32_t kProgressPacingMs = 100;

    // The camera is expected to be a plug-in camera; Initialize refuses any other.
    LumoCapture(const OrxRef<Camera>& camera, SaveMode mode);
    // Lets go of the camera files as DeletePreviewFile and DeleteImageFile do, without
    // reporting their failures.
    ~LumoCapture() override;

    // Takes the camera file at `path` ("/MEMORY/NAME.DCR") as its picture: listens to the
    // camera and opens a raw picture as its image; its save asks for the destination. A path
    // with none of the four extensions does nothing. 10201, 1701, 10302,
    // the image's own status, and what the camera and the listeners throw.
    virtual void Initialize(const OrxRef<Camera>& camera, const std::string& path, int32_t driverKind,
                            const OrxRef<PictavelCore::Thread>& workerThread);
    // Reads the raw file into memory when the plug-in can read memory in place. A failure
    // leaves nothing in memory; the copy then reads the camera file.
    void PrefillBufferFromCamera(const std::string& path);

    // Renders the preview into the buffer of the first listener that supplies one. Reports its
    // failures; an abort ends it silently. Never throws.
    void RenderPreview() override;
    // Asks for the destination when none is known, settles a file already there and copies.
    // Its own failures are reported and then thrown.
    void CopyToDestination() override;
    // The transfer; reports its failures and never throws.
    void DoCopyImageFile() override;
    // Never throw; failures are reported unless the capture is going.
    void DeletePreviewFile() override;
    void DeleteImageFile() override;
    // From now on the capture deletes none of its camera files: it did not take its picture,
    // which stays on the camera for another capture.
    void KeepCameraFiles() { keepCameraFiles_ = true; }

    void OnCameraRemoving(const std::string& camera) override { OnCameraRemoved(camera); }
    // A newer raw picture ends this one's preview; the JPEG of this picture becomes its image file.
    void OnNewImage(const std::string& camera, const std::string& path) override;

    // Whether two camera files are the files of one picture: the same path but for the extension.
    static bool OfOnePicture(const std::string& path, const std::string& other);
    // `error` as its cause is told: a failure to read the camera's picture (10801, 10302, 1701,
    // 10008, 10009) is 10202 when the camera no longer answers, since it left; any other error,
    // any error of a camera still there, and any error without a plug-in to ask stays as it is.
    static OrxErrp TheCauseOf(const OrxErrp& error, PictavelCore::BBPlugIn* plugin, QLNXRef camera);

    bool IsPrefilled() const { return prefilled_; }
    bool IsTwoFileMode() const { return twoFileMode_; }
    bool LastCopyFailed() const override { return lastCopyFailed_; }
    const PictavelCore::ImageProcessParam& GetAtCaptureParam() const { return atCaptureParam_; }

    // The exposure written into a copied raw file: each at-capture value rounded to one
    // decimal, or the last value of `reference` that rounds to the same.
    static PictavelCore::ImageProcessParam::Levels WriteBackLevels(
        const PictavelCore::ImageProcessParam::Levels& atCapture,
        const PictavelCore::ImageProcessParam::Levels& reference);

private:
    void TakeFileNames(const std::string& path, const std::string& memoryType);
    void OpenImage(const std::string& path);
    // No sharpening, the standard output profile, the image's setting value; then the image's
    // check of the set (its answer is not needed).
    void PrepareForPreview(PictavelCore::ImageProcessParam& param);
    PictavelCore::PTRect OutputRect() const;
    void CloseImage();
    void FreeCopyIORef();
    void FreePrefill();
    // Deletes the camera file; the plug-in's status.
    QLNXStatus DeleteCameraFile(const std::string& path);
    // A failed deletion: 10301, except while the capture goes or when the plug-in said the
    // camera is gone (then only written to the debug output).
    void DeleteFailed(const char* origin, QLNXStatus status);
    // The camera file kept after a failed save goes once a later save succeeded.
    void DeleteKeptCameraFile();
    void ReportQuietly(OrxErrp& error);
    // Reports `error` as TheCauseOf tells it.
    void ReportCause(const OrxErrp& error);

    // The steps of a copy.
    void ReadFileNameFromCamera();
    // False when the answer says not to save.
    bool SettleExistingFile();
    void Transfer(DirItemRef& item, uint32_t& lastReport);
    void TransferChunks(uint8_t* buffer, uint32_t chunk, uint32_t& lastReport);
    void ReportTransferProgress();
    void WriteBackParameters();
    void MoveToDestination();
    void DiscardPartialCopy();

    QLNXRef cameraRef_ = 0;
    OrxRef<PictavelCore::BBPlugIn> plugin_;
    QLNXRef copyIORef_ = 0;
    bool twoFileMode_ = false;
    PictavelCore::ImageProcessParam atCaptureParam_;
    PictavelCore::ImageProcessParam initialParam_;
    int32_t driverKind_ = 0;
    bool destinationKnown_ = false;
    bool destroying_ = false;
    PictavelCore::BlockOMemory prefillBuffer_{PictavelCore::BlockOMemoryBase::kPinned};
    bool prefilled_ = false;
    QLNXRef session_ = 0;
    // How long reading the file from the camera took, when it was read on its arrival: part
    // of the transfer's time, unlike the wait until it is saved.
    uint32_t prefillMs_ = 0;
    // The last copy did not save the picture: its camera file must stay.
    bool lastCopyFailed_ = false;
    // Whether this copy's picture may replace the file at its destination: the answer to the
    // file-exists question, acted on only once the picture is whole.
    FinishedCopy::Placement placement_ = FinishedCopy::Placement::kNeverReplace;
    // The capture let go of its picture while the picture was not saved: the camera file
    // stayed, and goes when a later save succeeds.
    bool keptOnCamera_ = false;
    // The capture never took its picture: its camera files are not its own to delete.
    bool keepCameraFiles_ = false;
};

}  // namespace TethrixCore
