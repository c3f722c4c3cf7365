#pragma once
// The simulated devices of one plug-in module and the state behind its QLNX entry points.
// Every module that links the simulator has its own studio (its own globals).
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/include/qlnx_abi.h"
#include "sim/plugins/core/SimCamera.h"
#include "sim/plugins/core/SimDelivery.h"
#include "sim/plugins/core/SimFamily.h"
#include "sim/plugins/core/SimFaults.h"
#include "sim/plugins/core/SimRef.h"
#include "sim/plugins/core/SimShot.h"
#include "sim/simraw/SimRawWriter.h"

namespace qlnxsim {

class SimStudio {
public:
    // The pictures of a camera that a test adds without a size.
    static constexpr int32_t kTestPictureWidth = 240;
    static constexpr int32_t kTestPictureHeight = 160;

    explicit SimStudio(const SimFamily& family);
    ~SimStudio();
    SimStudio(const SimStudio&) = delete;
    SimStudio& operator=(const SimStudio&) = delete;

    static SimStudio& Instance();

    // ---- entry points
    QLNXStatus Initialize(int32_t mode, QLNXRef* session);
    QLNXStatus Terminate(QLNXRef session);
    QLNXStatus FreeRef(QLNXRef ref);
    QLNXStatus GetAttributeInfo(QLNXRef ref, int32_t id, int32_t* type, int32_t* count);
    QLNXStatus GetAttributeValue(QLNXRef ref, int32_t id, int32_t* count, void* buffer);
    QLNXStatus SetAttributeValue(QLNXRef ref, int32_t id, int32_t type, int32_t count, const void* value);
    QLNXStatus SetCameraAddedNotification(QLNXRef session, QLNXCameraAddedFn fn, void* user);
    QLNXStatus AllocCameraIterator(QLNXRef session, QLNXRef* iterator);
    QLNXStatus AllocPropertyIterator(QLNXRef camera, QLNXRef* iterator);
    QLNXStatus AllocDirectoryIterator(QLNXRef cameraOrItem, QLNXRef* iterator);
    QLNXStatus IteratorReset(QLNXRef iterator);
    QLNXStatus IteratorNext(QLNXRef iterator, QLNXRef* ref);
    QLNXStatus SendCommand(QLNXRef camera, int32_t command);
    QLNXStatus SetCameraEventNotification(QLNXRef camera, QLNXCameraEventFn fn, void* user);
    QLNXStatus SetDirectoryUpdateNotification(QLNXRef iterator, QLNXDirectoryUpdateFn fn, void* user);
    QLNXStatus AllocDirItemByPath(QLNXRef camera, const char* path, QLNXRef* item);
    QLNXStatus DeleteDirItem(QLNXRef item);
    QLNXStatus AllocIORef(QLNXRef item, QLNXRef* io);
    QLNXStatus AllocIORefFromPtr(QLNXRef session, const void* data, uint32_t size, QLNXRef* io);
    QLNXStatus AllocIORefFromFileHandleRef(QLNXRef session, intptr_t fd, QLNXRef* io);
    QLNXStatus Read(QLNXRef io, uint32_t count, void* buffer);
    QLNXStatus AllocImage(QLNXRef session, QLNXRef io, QLNXRef* image);
    QLNXStatus AllocImageByPath(QLNXRef session, const char* path, QLNXRef* image);
    QLNXStatus GetImageRectangle(QLNXRef image, int32_t level, const QLNXRect* rect, const QLNXPlaneLayout* layout,
                                 QLNXProgressFn progress, void* user);
    QLNXStatus SampleBalance(QLNXRef image, int32_t zero, const QLNXRect* box, int16_t out[3], int32_t* count);
    QLNXStatus SampleBalanceKelvin(QLNXRef image, int32_t zero, const QLNXRect* box, int32_t lighting, int32_t* kelvin);
    QLNXStatus SavePersistentAttributes(QLNXRef image);
    // Entry points a driver must offer that nobody calls: their outputs zeroed, faultable, 105.
    QLNXStatus IteratorFind(QLNXRef iterator, int32_t id, const void* key, QLNXRef* ref);
    QLNXStatus Write(QLNXRef io, uint32_t count, const void* buffer);
    QLNXStatus SetPosition(QLNXRef io, uint32_t position);
    QLNXStatus GetPosition(QLNXRef io, uint32_t* position);
    QLNXStatus StartCaptureSession(QLNXRef camera);
    QLNXStatus EndCaptureSession(QLNXRef camera);
    QLNXStatus GetImageRectangleWithTest(QLNXRef image, int32_t level, const QLNXRect* rect,
                                         const QLNXPlaneLayout* layout, QLNXProgressFn progress, void* user,
                                         int32_t test);
    QLNXStatus CheckImage(QLNXRef io, int32_t* result);

    // ---- scripting (QLNXSim_*)
    void Reset();
    void SetAutomaticDelivery(bool automatic) { delivery_.SetAutomatic(automatic); }
    void Pump() { delivery_.Pump(); }
    QLNXStatus AddCamera(const std::string& setup);
    QLNXStatus RemoveCamera(const std::string& name);
    QLNXStatus Shutter(const std::string& camera, const std::string& shot);
    QLNXStatus AddFile(const std::string& camera, const std::string& path, const void* bytes, uint64_t size,
                       uint32_t seed, bool notify);
    QLNXStatus RemoveFile(const std::string& camera, const std::string& path, bool notify);
    QLNXStatus SetProperty(const std::string& camera, const std::string& key, const std::string& value);
    QLNXStatus SetDeferredApply(const std::string& camera, const std::string& key, int32_t reads);
    QLNXStatus SetCardFull(const std::string& camera, bool full);
    QLNXStatus Emit(const std::string& camera, int32_t event, int32_t word, const char* pointer, int32_t length);
    QLNXStatus DirectoryUpdate(const std::string& camera, const std::string& path, int32_t code);
    QLNXStatus SetAttribute(const std::string& camera, const std::string& refPath, int32_t id, int32_t type,
                            int32_t count, const void* bytes, uint32_t byteCount);
    bool Fault(const std::string& rule) { return faults_.Add(rule); }
    void ClearFaults();
    QLNXStatus FailReadAt(const std::string& camera, const std::string& path, uint64_t offset, QLNXStatus status);
    void OnCall(const std::string& entry, int32_t n, SimHookFn hook, void* user) {
        faults_.AddHook(entry, n, hook, user);
    }
    int32_t CallCount(const std::string& entry) { return faults_.CallCount(entry); }
    std::string CallLog() { return faults_.CallLog(); }
    int32_t LiveRefs();
    int32_t LiveSessions();
    int32_t Misuse();
    int32_t LeakedAtTerminate();
    int64_t FileBytes(const std::string& camera, const std::string& path, void* buffer, uint64_t room);
    // The SetAttributeValue calls on image references since the reset, in order, one a line:
    // "<image> <id> <type> <count> <status> <value bytes in hex>"; image 0: of every image.
    std::string AttributeJournal(QLNXRef image);
    // The attributes the last render of the image was developed with, one "<id> <type> <count>
    // <hex>" a line; empty when it never rendered.
    std::string LastRenderAttributes(QLNXRef image);
    // The boxes the balance was sampled in since the reset, "<top> <left> <bottom> <right>" a line.
    std::string SampledBoxes();
    // The most QLNXGetImageRectangle calls that ran at one time since the reset.
    int32_t MaxConcurrentRenders() { return rendersMax_.load(); }
    // The image references handed out since the reset, in order.
    std::vector<QLNXRef> ImageRefs();

private:
    struct Session {
        int32_t mode = 0;
    };
    struct ReadFault {
        std::weak_ptr<SimNode> node;
        uint64_t offset = 0;
        QLNXStatus status = 0;
    };

    // An entry point that is not served: logged, faultable, 105.
    QLNXStatus NotSupported(const char* entry);

    // all other private helpers run with mutex_ held
    QLNXRef NewRef(SimRef ref);
    QLNXStatus Find(QLNXRef ref, RefKind kind, SimRef*& out, bool allowGone = false);
    QLNXStatus NoteBadRef(QLNXRef ref);
    SimCamera* CameraById(int32_t id);
    SimCamera* CameraByName(const std::string& name);
    bool CameraGone(int32_t id);
    void ResetIterator(SimRef& it);
    std::vector<uint64_t> DropRef(QLNXRef ref);
    void Unregister(const std::vector<uint64_t>& registrations);
    QLNXStatus TakePicture(SimCamera& camera, const SimShot& shot);
    static std::string PictureStem(int32_t number);
    static std::vector<uint8_t> RawPicture(SimCamera& camera, int32_t number, uint32_t seed, uint64_t padTo);
    // A picture before it is written, and the key its bytes are kept under.
    struct PictureDescription {
        simraw::SimRawPicture picture;
        std::string key;
    };
    static PictureDescription DescribePicture(SimCamera& camera, int32_t number, uint32_t seed, uint64_t padTo);
    static std::vector<uint8_t> FastPreview(const SimCamera& camera, uint32_t seed);
    // The card folder that "storageFolderName" names (made when missing).
    std::shared_ptr<SimNode> PictureFolder(SimCamera& camera, const std::shared_ptr<SimNode>& card);
    // Pictures a scene puts on the first card before the camera is seen, the first with a sound.
    void PutCardPictures(SimCamera& camera, int32_t count);
    static constexpr int32_t kSecondsBetweenCardPictures = 90;
    // The camera goes away as when its cable is pulled (the studio's lock held).
    void Unplug(SimCamera& camera);
    // The fault rules a camera's setup names, for the whole module.
    void AddSetupFaults(const SimCameraSetup& setup);
    std::shared_ptr<SimNode> AddPictureFile(SimCamera& camera, const std::shared_ptr<SimNode>& folder,
                                            std::shared_ptr<SimNode> file);
    void LoadScene();
    QLNXStatus GetAttribute(QLNXRef ref, int32_t id, int32_t* type, int32_t* count, void* buffer, bool info);
    QLNXStatus ItemAttribute(SimNode& node, int32_t id, int32_t* type, int32_t* count, void* buffer, bool info);
    QLNXStatus RenameItem(SimRef& item, int32_t type, int32_t count, const void* value);
    // The image of an image reference (takes the lock); null with status 0 for a reference of
    // another kind, null with its status for a bad reference or a camera that went.
    std::shared_ptr<SimImage> ImageOf(QLNXRef ref, QLNXStatus& status);
    QLNXRef AddImageRef(SimRef ref);
    void NoteImageWrite(QLNXRef ref, int32_t id, int32_t type, int32_t count, const void* value, QLNXStatus status);
    QLNXStatus StillThere(int32_t camera);

    SimFamily family_;
    std::mutex mutex_;
    SimFaults faults_;
    SimDelivery delivery_;
    QLNXRef lastRef_;
    std::map<QLNXRef, Session> sessions_;
    std::map<QLNXRef, SimRef> refs_;
    std::map<int32_t, std::unique_ptr<SimCamera>> cameras_;
    int32_t nextCamera_ = 1;
    bool sceneLoaded_ = false;
    std::map<int32_t, SimAttributeOverride> sessionOverrides_;
    std::vector<ReadFault> readFaults_;
    int32_t misuse_ = 0;
    int32_t leaked_ = 0;
    std::vector<std::string> attributeJournal_;
    std::vector<QLNXRef> attributeJournalRefs_;
    std::map<QLNXRef, std::string> lastRender_;
    std::string sampledBoxes_;
    void NoteSampledBox(const QLNXRect* box);
    std::vector<QLNXRef> imageRefs_;
    std::atomic<int32_t> rendersNow_{0};
    std::atomic<int32_t> rendersMax_{0};
};

}  // namespace qlnxsim
