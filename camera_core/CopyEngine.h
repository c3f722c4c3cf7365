#pragma once
// The automatic save: copies a camera's new pictures to a folder of the computer while it
// runs. It watches the camera's first card folder; every change the folder reports is queued,
// and each CopyNext (from the user interface's timer) takes one queued change and copies all
// images of the folder to the destination, numbered from a base name, deleting each from the
// camera once it is copied. Copy failures never reach the caller: they become listener calls.
//
// Everything runs on the caller's thread except the folder's change reports: a plug-in card
// folder raises them on the plug-in's thread, so the queue has a lock of its own.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "camera_core/AbstractFolder.h"
#include "camera_core/Camera.h"
#include "camera_core/CopyEngineEventCB.h"
#include "camera_core/FanOut.h"
#include "camera_core/FolderEventCB.h"
#include "foundation/FilePathSpec.h"
#include "foundation/OrxMutex.h"
#include "foundation/OrxRef.h"
#include "foundation/OrxRefCount.h"
#include "imaging/ProgressCB.h"

namespace TethrixCore {

class CopyEngine : public FolderEventCB, public OrxRefCount<OrxMutex> {
public:
    // Sets a bool for as long as it lives.
    class StBoolSetter {
    public:
        explicit StBoolSetter(bool* flag) : flag_(flag) { *flag_ = true; }
        virtual ~StBoolSetter() { *flag_ = false; }
        StBoolSetter(const StBoolSetter&) = delete;
        StBoolSetter& operator=(const StBoolSetter&) = delete;

    private:
        bool* flag_;
    };

    // Watches the camera's first card folder; without one the engine never starts.
    explicit CopyEngine(OrxRef<Camera> camera);
    // Stops watching the folder, running or not.
    ~CopyEngine() override;
    CopyEngine(const CopyEngine&) = delete;
    CopyEngine& operator=(const CopyEngine&) = delete;

    // Queues the change, running or not; any thread.
    void OnFolderChanged(std::string path) override;
    // The engine never answers: a question stays with the other listeners.
    void OnFileExists(PictavelCore::FilePathSpec&, int32_t&) override {}
    void OnCopyDone(const PictavelCore::FilePathSpec& destination) override;

    // Starts, or while running only takes the new settings, and switches the camera's saving
    // to its card off. Its errors pass to the caller, and a start that fails stops watching.
    void StartCopy(const PictavelCore::FilePathSpec& destination, std::string baseName, int32_t nextNumber,
                   int32_t digits, PictavelCore::ProgressCB* progress);
    // Stops at once, or at the end of the copy in progress; `releaseCamera` lets go of the
    // camera now. Errors of switching the card saving back on pass to the caller.
    void Stop(bool releaseCamera);
    // Copies for the oldest queued change; does nothing while a copy runs or with none queued.
    void CopyNext();

    void SetBaseName(std::string baseName) { baseName_ = std::move(baseName); }
    void SetDestination(PictavelCore::FilePathSpec destination) { destination_ = std::move(destination); }
    void SetNextNumber(int32_t number) { nextNumber_ = number; }
    int32_t GetNextNumber() const { return nextNumber_; }
    void SetDigits(int32_t digits) { digits_ = digits; }
    void SetProgressListener(PictavelCore::ProgressCB* progress) { progress_ = progress; }
    OrxRef<AbstractFolder> GetFolder() const { return folder_; }

    void AddCopyEngineEventCB(CopyEngineEventCB* listener) { listeners_.Add(listener); }
    // 10700 when the listener is not registered; a null one is ignored.
    void RemoveCopyEngineEventCB(CopyEngineEventCB* listener);

    bool IsRunning() const { return running_; }
    bool IsBusy() const { return busy_; }
    size_t QueuedChanges() const;

private:
    void AttachFolder();
    void Finish();
    void CopyFolder(const std::string& path);
    void ReportFailure(OrxErrp& error);
    bool TakeOldest(std::string& path);
    void EmptyQueue();
    void StopWatching();

    void NotifyDriveFull(const std::string& picture);
    void NotifyDeleteFailed(const std::string& picture);
    void NotifyCopyError(OrxErrp& error);
    void NotifyNumberChanged();
    void NotifyCopyDone(const PictavelCore::FilePathSpec& destination);
    void NotifyStopped();

    OrxRef<AbstractFolder> folder_;
    OrxRef<Camera> camera_;
    std::string baseName_;
    int32_t nextNumber_ = 0;
    int32_t digits_ = 4;
    int32_t standingAnswer_ = 0;
    PictavelCore::FilePathSpec destination_;
    FanOut<CopyEngineEventCB> listeners_;
    bool running_ = false;
    bool watching_ = false;
    PictavelCore::ProgressCB* progress_ = nullptr;
    bool busy_ = false;
    bool stopRequested_ = false;
    mutable std::mutex queueLock_;
    std::deque<std::string> queue_;
};

}  // namespace TethrixCore
