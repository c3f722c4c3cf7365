#pragma once
// The capture session of a plug-in camera. It turns the camera's new files in its memory into
// captures, keeps those that wait to be saved, makes the newest raw picture current and has its
// preview rendered, starts the automatic save, switches the camera between saving to its card
// and to the computer, tells the pictures the camera stored on its card, and takes pictures
// (on the digital back a long exposure first gives up the picture shown).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "camera_core/CaptureManager.h"
#include "camera_core/LumoCapture.h"
#include "camera_core/LumoDCCamera.h"
#include "foundation/BBPlugIn.h"
#include "foundation/OrxRef.h"

namespace TethrixCore {

class LumoCaptureManager : public CaptureManager {
public:
    // 10201 when `camera` is not a plug-in camera.
    explicit LumoCaptureManager(const OrxRef<Camera>& camera);
    // Ends the session first.
    ~LumoCaptureManager() override;

    // A new file of the camera's memory becomes a capture by its extension and the save mode.
    // One that arrives in save mode 1 shows that the camera keeps its pictures in its memory
    // all the same: the session saves to the computer from then on (in the mode it returns to,
    // GetComputerMode), and its listeners hear of that before the picture's capture is made. A
    // file that cannot become a capture is reported to the listeners, by its path, and stays
    // on the camera. In automatic save it waits there: at each later arrival, before the new
    // picture, it is taken up again, and saved once it can be, without being reported again.
    // A picture the camera stored on its card is told to the listeners by its path.
    void OnNewImage(const std::string& camera, const std::string& path) override;
    // The capture of that image file, or that camera file waiting to be taken up, no longer waits.
    void OnImageRemoved(const std::string& camera, const std::string& path) override;
    // Before the captures hear of it: each picture automatic save was still to copy is
    // reported (10202), since it will not be saved.
    void OnCameraRemoving(const std::string& camera) override;
    // The camera's errors go to the caller.
    void TakePicture() override;
    // The manager listens to the camera from now on, then sets it to save to the card only in
    // save mode 1. A camera that refuses and does not do what the mode needs: the session
    // takes up what the camera does (below), and the refusal goes to the caller with the
    // session listening.
    void StartSession() override;
    // Nothing for the current mode. Mode 1 gives up the current capture, saves to the card and
    // turns the fast preview off; modes 2 and 3 save to the computer with the fast preview on.
    // When the camera refuses the switch, what it does is read back: a camera that saves to
    // its card makes the session's mode 1; one that keeps its pictures in its memory leaves a
    // session that saves to the computer in its mode and makes one in mode 1 save to the
    // computer, since nothing else would take those pictures; a camera that cannot tell
    // leaves the mode as it was, and where the camera saves unknown. Unless the camera does
    // what `mode` needs all the same, the refusal then goes to the caller.
    void SetSaveMode(SaveMode mode) override;
    bool EndSession() override;
    // In automatic save, the waiting camera files are taken up and the captures whose save
    // failed are saved again.
    void SaveWhatWaits() override;

    // The camera files that wait to be taken up again, oldest first.
    std::vector<std::string> GetWaitingCameraPaths() const;

private:
    // A camera file that no capture could take up in automatic save, and the camera's JPEG of
    // its picture when that came meanwhile.
    struct WaitingPicture {
        std::string path;
        std::string jpegPath;
    };

    // The capture of a raw or file capture's camera file; null when it could not take it.
    OrxRef<LumoCapture> StartCapture(const std::string& path);
    OrxRef<LumoCapture> StartRawCapture(const std::string& path);
    OrxRef<LumoCapture> StartFileCapture(const std::string& path);
    using Announcement = void (CaptureManager::*)(const OrxRef<Capture>&);
    // The capture of the camera file at `path`, waiting to be saved when `waits`, announced to
    // the listeners. Null, once the listeners heard why, when it could not take its file.
    OrxRef<LumoCapture> TakeUp(const std::string& path, bool waits, Announcement announce);
    // Tells the listeners why the camera file at `path` was not taken up, once: in automatic
    // save it waits from now on.
    void SetUpFailed(const std::string& path, const OrxErrp& error);
    // Takes up the waiting camera files again, oldest first; each that a capture takes no longer
    // waits, and its picture is saved as a new one's is.
    void TakeUpWaitingPictures();
    bool IsWaiting(const std::string& path) const;
    void StopWaiting(const std::string& path);
    // The JPEG of a waiting raw file's picture goes to its capture once there is one.
    void NoteJpegOfWaitingPicture(const std::string& path);
    // A capture that failed to take its file neither waits nor is listened to.
    void DropUntakenCapture(const OrxRef<LumoCapture>& capture);
    // Drops, after deleting their image files, the waiting captures whose JPEG arrived earlier;
    // those whose save failed stay.
    void PruneForJpeg(const std::string& path);
    // Sets the camera to save to its card for mode 1, else to keep its pictures in its memory;
    // a refusal is handled as SetSaveMode says.
    void SetCameraFor(SaveMode mode);

    OrxRef<PictavelCore::BBPlugIn> plugin_;
    QLNXRef cameraRef_ = 0;
    OrxRef<LumoDCCamera> plugInCamera_;
    int32_t driverKind_ = 0;
    std::vector<WaitingPicture> waiting_;
    // The waiting camera files are being taken up again.
    bool takingUpAgain_ = false;
};

}  // namespace TethrixCore
