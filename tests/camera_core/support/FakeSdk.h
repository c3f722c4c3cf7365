#pragma once
// A scripted SDK behind the core's SDK table, installed while it lives. It enumerates the
// IEEE-1394 cameras it was given as 480-byte descriptors, opens and closes their sources, and
// delivers queued camera events inside DCFindFirstCamera through the event callback and user
// data that the descriptor carried into DCOpenSource. Each camera has properties (records,
// property-list block and values), a tree of folders holding images with their sound files,
// and the folder calls work on that tree: open, poll, names, copies to the computer (created
// exclusively, with progress; sounds beside the picture and named after it, all or nothing),
// deletions, renames and sub-folder walks. A camera with folders open does not close. Any call can be
// scripted to answer a status instead of doing its work; calls it does not serve answer 0x5305.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "camera_core/SdkApi.h"
#include "tests/camera_core/support/SdkPropertyBlockBuilder.h"

namespace coretest {

class FakeSdk {
public:
    // A file on a camera folder: an image, and the sound files recorded with it.
    struct File {
        std::string name;
        std::string bytes;
    };
    struct Image {
        std::string name;
        std::string bytes;
        std::vector<File> sounds{};
        uint32_t time = 0;  // as the camera lists it, in seconds since 1970
    };
    struct Folder {
        std::vector<Image> images;
        std::vector<std::string> folders;  // the names of the sub-folders, in walk order
    };

    struct Camera {
        std::string name;  // the second identification text (offset 62)
        int32_t modelId = 1;
        std::string firmware = "1.0.0";
        int32_t openStatus = 0;  // what DCOpenSource answers for this camera
        SdkPropertyBlock properties{};
        // Property values by id, as the camera holds them (little-endian numbers, texts).
        std::map<int32_t, std::string> values{};
        // Folders by camera path ("\", "\CARD0", "\CARD0\DCIM"); the root always exists.
        std::map<std::string, Folder> folders{};
    };

    // One DCSetProperty, as the camera received it.
    struct Write {
        std::string camera;
        int32_t id;
        std::string bytes;
    };

    FakeSdk();
    ~FakeSdk();
    FakeSdk(const FakeSdk&) = delete;
    FakeSdk& operator=(const FakeSdk&) = delete;

    // Cameras are enumerated in the order they were added.
    void AddCamera(Camera camera);
    void RemoveAllCameras() { cameras_.clear(); }
    Camera& CameraNamed(const std::string& name);
    // The next `times` calls of `function` ("DCOpenDriver", ...) answer `status` and do nothing
    // else; times 0: every call from now on. With `after`, that many calls first do their work.
    void Script(const std::string& function, int32_t status, int32_t times = 1, int32_t after = 0);
    // Ends every script of `function`: its calls do their work again.
    void Unscript(const std::string& function);
    // An event for the open source of the named camera, delivered inside the next DCFindFirstCamera.
    void QueueEvent(const std::string& camera, int32_t type);

    // Properties: the records and block, and the values the camera holds.
    void SetProperties(const std::string& camera, SdkPropertyBlock properties);
    void SetValue(const std::string& camera, int32_t id, std::string bytes);
    void SetInt(const std::string& camera, int32_t id, int32_t value);
    void SetBool(const std::string& camera, int32_t id, bool value);
    std::string Value(const std::string& camera, int32_t id);
    int32_t IntValue(const std::string& camera, int32_t id);
    const std::vector<Write>& Writes() const { return writes_; }

    // Folders and images. A folder is made with its parents, each listed in its parent.
    void AddFolder(const std::string& camera, const std::string& path);
    void AddImage(const std::string& camera, const std::string& folder, Image image);
    std::vector<std::string> ImageNames(const std::string& camera, const std::string& folder);
    bool HasFolder(const std::string& camera, const std::string& path);

    // The percentages each copy reports (the first with state 0, the others with state 1)
    // before a final 100 with state 2.
    std::vector<int32_t> copyPercentages{0};
    // Runs inside every copy once its target exists, before the bytes are written, with the
    // target's path: for tests that act in the middle of a copy.
    std::function<void(const std::string& target)> duringCopy;

    // Off: calls are only counted, not logged, and searches are not kept (for long runs).
    void SetRecording(bool on) { recording_ = on; }

    int32_t Calls(const std::string& function) const;
    // One line per call: the function, then the camera it named where there is one.
    const std::vector<std::string>& CallLog() const { return log_; }
    int32_t OpenSources() const { return static_cast<int32_t>(sources_.size()); }
    int32_t OpenFolders() const { return static_cast<int32_t>(folderSources_.size()); }
    int32_t DriverOpenCount() const { return openCount_; }
    // The descriptor of every DCFindFirstCamera call, as it arrived.
    const std::vector<SdkSourceDescriptor>& SearchDescriptors() const { return searches_; }
    // The image names of every DCDeleteImage that deleted, as "<folder>:<name>".
    const std::vector<std::string>& Deleted() const { return deleted_; }

private:
    struct OpenFolder {
        std::string camera;
        std::string path;
        uint32_t cameraHandle;  // the source of the camera it was opened on
    };
    // A walk over a folder's records: its sub-folders, then its images (as the camera lists
    // every file of a folder).
    struct Walk {
        std::vector<SdkFolderRecord> records;
        size_t next = 0;
    };

    static FakeSdk& Self();
    bool Scripted(const std::string& function, int32_t& status);
    void Log(const std::string& function, const SdkSourceDescriptor* descriptor = nullptr);
    void Fill(SdkSourceDescriptor& descriptor, size_t index) const;
    void DeliverEvents();
    Camera* CameraOf(const SdkSourceDescriptor* descriptor);
    Folder* FolderOf(const SdkSourceDescriptor* descriptor);
    OpenFolder* OpenFolderOf(const SdkSourceDescriptor* descriptor);
    // The image of a call that names it by number (name null) or by name (number -1).
    Image* ImageOf(Folder& folder, int32_t number, const char* name, size_t* index);
    int32_t NextFolder(Walk& walk, SdkFolderRecord* record);
    int32_t CopyImage(Folder& folder, int32_t number, const char* destination, const char* name, int32_t withSound,
                      const DCProgressRecord* progress);

    static int32_t OpenDriver(const SdkVersionRecord* version, uint32_t flags);
    static int32_t CloseDriver();
    static int32_t FindFirstCamera(SdkSourceDescriptor* camera);
    static int32_t FindNextCamera(SdkSourceDescriptor* camera);
    static int32_t OpenSource(SdkSourceDescriptor* source);
    static int32_t CloseSource(SdkSourceDescriptor* source);
    static int32_t CaptureImage(SdkSourceDescriptor* camera);
    static int32_t GetPropertyList(SdkSourceDescriptor* camera, uint32_t* size, void** block);
    static int32_t FindFirstProperty(SdkSourceDescriptor* camera, SdkPropertyRecord* record);
    static int32_t FindNextProperty(SdkSourceDescriptor* camera, SdkPropertyRecord* record);
    static int32_t GetProperty(SdkSourceDescriptor* camera, int32_t id, uint32_t size, void* value);
    static int32_t SetProperty(SdkSourceDescriptor* camera, int32_t id, uint32_t size, const void* value);
    static int32_t OpenCameraFolder(SdkSourceDescriptor* camera, SdkSourceDescriptor* folder);
    static int32_t ModifyFolder(SdkSourceDescriptor* folder, const char* path, const char* newName, int32_t mode,
                                int32_t, int32_t, int32_t);
    static int32_t PollImages(SdkSourceDescriptor* folder, SdkPollRecord* record);
    static int32_t GetImageName(SdkSourceDescriptor* folder, int32_t number, char* buffer);
    static int32_t CopyImageToFolder(SdkSourceDescriptor* folder, int32_t number, const char* destination,
                                     const char* name, int32_t withSound, const DCProgressRecord* progress);
    static int32_t DeleteImage(SdkSourceDescriptor* folder, int32_t number, const char* name);
    static int32_t FindFirstFolder(SdkSourceDescriptor* camera, const char* path, SdkFolderRecord* record);
    static int32_t FindNextFolder(SdkSourceDescriptor* camera, SdkFolderRecord* record);

    TethrixCore::SdkApi api_;
    const TethrixCore::SdkApi* previous_ = nullptr;
    std::vector<Camera> cameras_;
    std::map<std::string, std::deque<int32_t>> scripts_;
    std::map<std::string, int32_t> everyCall_;
    std::vector<std::pair<std::string, int32_t>> events_;
    std::map<std::string, int32_t> calls_;
    std::vector<std::string> log_;
    std::vector<SdkSourceDescriptor> searches_;
    std::map<uint32_t, SdkSourceDescriptor> sources_;
    std::map<uint32_t, OpenFolder> folderSources_;
    std::map<std::string, size_t> propertyCursors_;
    std::map<std::string, Walk> walks_;
    std::vector<Write> writes_;
    std::vector<std::string> deleted_;
    uint32_t nextHandle_ = 0x10000;
    int32_t openCount_ = 0;
    bool recording_ = true;
};

}  // namespace coretest
