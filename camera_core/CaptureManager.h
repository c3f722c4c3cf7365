#pragma once
// The capture session of one camera: its save mode and the naming of saved files, the capture
// the preview shows, the captures still waiting to be saved, the temporary folders the
// captures made, and the listeners that hear of new captures and of every capture's way to the
// computer. It listens to its camera and to each capture it holds. The base keeps the
// bookkeeping and what every family shares: where the camera saves its pictures, read from it,
// the mode the session follows it with, and the saves tried again once a destination is chosen.
// The kind of camera's manager makes the captures, takes pictures and starts the session.
//
// Everything runs on the thread that polls the cameras. The capture lock is recursive: the
// camera's removal ends the session while it holds it.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "camera_core/CameraEventCB.h"
#include "camera_core/Capture.h"
#include "camera_core/CaptureEventCB.h"
#include "camera_core/CaptureMgrEventCB.h"
#include "camera_core/CaptureStates.h"
#include "camera_core/FanOut.h"
#include "foundation/FilePathSpec.h"
#include "foundation/OrxErrp.h"
#include "foundation/OrxMutex.h"
#include "foundation/OrxRef.h"
#include "foundation/OrxRefCount.h"
#include "foundation/Thread.h"
#include "platform/CriticalSection.h"

namespace TethrixCore {

class Camera;

class CaptureManager : public OrxRefCount<OrxMutex>, public CameraEventCB, public CaptureEventCB {
public:
    explicit CaptureManager(const OrxRef<Camera>& camera);
    // Lets go of the captures and the camera; the session is the kind's to end.
    ~CaptureManager() override;
    CaptureManager(const CaptureManager&) = delete;
    CaptureManager& operator=(const CaptureManager&) = delete;

    // --- the camera's events -------------------------------------------------------------
    void OnFolderChanged(const std::string&, const std::string&) override {}
    void OnCameraEvent1(const std::string&) override {}
    void OnCameraChanged(const std::string&) override {}
    void OnCameraEvent3(const std::string&) override {}
    void OnShutter(const std::string&) override {}
    void OnCameraAdded(const std::string&) override {}
    // Aborts and cancels every capture, then ends the session.
    void OnCameraRemoved(const std::string& camera) override;
    void OnCameraRemoving(const std::string&) override {}
    void OnNewImage(const std::string&, const std::string&) override {}
    void OnImageRemoved(const std::string&, const std::string&) override {}

    // --- the session ---------------------------------------------------------------------
    // Null listeners and listeners already present are ignored.
    virtual void AddCaptureMgrEventCB(CaptureMgrEventCB* listener);
    virtual void RemoveCaptureMgrEventCB(CaptureMgrEventCB* listener);
    virtual void TakePicture() = 0;
    // The base name (a '*' in it marks where the number goes), the first number, the least
    // number of digits, and a value that is kept but not used.
    virtual void SetFileNaming(const std::string& baseName, int32_t startNumber, int32_t digits, int32_t extra);
    virtual int32_t GetNextNumber();
    // The session owns its camera's running number, which never goes back: a larger number
    // (one another copy of the camera's pictures moved on) is taken up, a smaller one ignored.
    virtual void TakeUpNumber(int32_t number);
    // The name for the next number, with the extension from the text's first '.'; the number
    // then goes up by one. The destination folder is not looked at. 10313, and the number
    // stays, when it is the largest 32-bit number: no number could follow it.
    virtual std::string NextFileName(const std::string& extension);
    virtual void StartSession() {}
    // The session saves to the card (1) or to the computer (2, 3). A mode that saves to the
    // computer is kept as the one the session returns to once the camera keeps its pictures in
    // its memory again.
    virtual void SetSaveMode(SaveMode mode);
    // Whether the session knows where its camera puts its pictures: a camera that refused a
    // setting and could not tell what it does leaves it unknown until the camera shows it.
    bool KnowsWhereTheCameraSaves() const { return cameraSavingKnown_; }
    // Where the camera puts its pictures now, read from its "saveEnable" (true: its card), the
    // setting of every family; nothing when it cannot tell.
    std::optional<bool> ReadWhereTheCameraSaves();
    // The session takes up what the camera does now, read from it, for a setting it was given
    // elsewhere (its Properties, its own menu); the listeners hear of a change of mode. A camera
    // that saves to its card makes the session's mode 1; one that keeps its pictures in its
    // memory makes a session in mode 1 save to the computer in the mode it returns to
    // (GetComputerMode); a session that saves to the computer already goes on as it does.
    void FollowTheCamera();
    // The mode the session saves to the computer in when its camera keeps its pictures in its
    // memory: the last of modes 2 and 3 it was set to, automatic save (2) while it was set to
    // neither.
    SaveMode GetComputerMode() const { return computerMode_; }
    // A destination was chosen: in automatic save, the pictures that wait on the camera for one
    // (those whose save failed, oldest first) are saved. Each failure reaches the listeners.
    virtual void SaveWhatWaits();
    // Stops listening, gives up the current capture, goes back to saving to the card and
    // removes the session's empty temporary folders. True: the session is finished.
    virtual bool EndSession();
    // The file names of the captures waiting to be saved, oldest first.
    virtual void GetPendingFileNames(std::vector<std::string>& names);
    virtual void NotifyNewCapture(const OrxRef<Capture>& capture);
    virtual void NotifyNewFileCapture(const OrxRef<Capture>& capture);
    virtual void NotifyCaptureFailed(const std::string& cameraPath, const OrxErrp& error);
    void NotifySaveModeTakenUp(SaveMode mode);
    // Keeps the capture's temporary folder for removal at the end of the session (once).
    virtual void RememberTempFolder(const OrxRef<Capture>& capture);

    // --- the captures' events --------------------------------------------------------------
    // The session listens to each capture it holds (the current one and those that wait), and
    // its listeners hear every step of that capture's way to the computer: they are asked for
    // the destination and the answer about a file already there, and hear the progress, the
    // save and each failure, whichever capture their window shows.
    void OnPreviewReady(OrxRef<Capture> capture, PictavelCore::PTRect output, int32_t channels,
                        PictavelCore::RenderBuffer*& target) override;
    // The capture stays waiting, and listened to; the listeners hear of the failure.
    void OnCaptureError(OrxRef<Capture> capture, OrxErrp& error) override;
    void OnPreviewRendered(OrxRef<Capture>) override {}
    bool OnProgress(OrxRef<Capture> capture, int32_t percent) override;
    // The first of the listeners that gives a destination answers.
    bool GetDestination(OrxRef<Capture> capture, const std::string& fileName,
                        PictavelCore::FilePathSpec& destination) override;
    // The capture no longer waits, and is listened to only while it is the current one; the
    // listeners hear of the save. In automatic save the waiting captures whose save failed are
    // then saved again: what made them fail (a full drive, a failed read) may be gone.
    void OnImageSaved(OrxRef<Capture> capture) override;
    void OnFileExists(PictavelCore::FilePathSpec& destination, int32_t& choice) override;
    void OnCompanionFile(OrxRef<Capture>) override {}

    SaveMode GetSaveMode() const { return saveMode_; }
    OrxRef<Capture> GetCurrentCapture() const { return currentCapture_; }
    std::vector<PictavelCore::FilePathSpec> GetTempFolders() const { return tempFolders_; }

protected:
    // The session's mode follows where the camera puts its pictures (SetSaveMode's rule, as
    // FollowTheCamera tells it); true when it changed.
    bool TakeUpWhatTheCameraDoes(bool savesToCard);
    // The current capture is released: its preview is done with, and the session listens to it
    // no more unless it waits.
    void GiveUpCurrentCapture();
    // The session stops listening to `capture` unless it still holds it (current or waiting).
    void LetGoUnlessHeld(const OrxRef<Capture>& capture);
    // Copies the capture; its failures reach the listeners, and it waits for a later save.
    void SaveNow(const OrxRef<Capture>& capture);
    // The waiting captures whose save failed, each once, oldest first; a capture being copied
    // is left to its copy.
    void SaveAgainWhatFailed();
    void NotifyPictureOnCard(const std::string& path);

    std::vector<OrxRef<Capture>> pendingCaptures_;
    OrxRef<Capture> currentCapture_;
    // Guards the pending captures.
    Platform::CriticalSection captureLock_;
    SaveMode saveMode_ = kSaveToCard;
    OrxRef<Camera> camera_;
    // Empty: all capture work runs on the thread that polls the cameras.
    OrxRef<PictavelCore::Thread> workerThread_;
    std::string baseName_;
    int32_t nextNumber_ = 0;
    int32_t startNumber_ = 0;
    int32_t digits_ = 4;
    int32_t namingExtra_ = 0;
    std::vector<PictavelCore::FilePathSpec> tempFolders_;
    bool listeningToCamera_ = false;
    // False while a camera that refused a setting has not shown where it puts its pictures.
    bool cameraSavingKnown_ = true;

private:
    bool IsHeld(const OrxRef<Capture>& capture);

    FanOut<CaptureMgrEventCB, std::mutex> listeners_;
    SaveMode computerMode_ = kSaveAutomatic;
    // The failed saves are being tried again.
    bool savingAgain_ = false;
};

}  // namespace TethrixCore
