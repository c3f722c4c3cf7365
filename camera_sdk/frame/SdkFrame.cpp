#include "camera_sdk/frame/SdkFrame.h"

#include <limits>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include <tethrix_sdk.h>
#include "camera_sdk/frame/SdkDriverState.h"
#include "camera_sdk/frame/SdkFireManagerFactory.h"
#include "camera_sdk/frame/SdkImageTable.h"
#include "camera_sdk/frame/SdkSourceTable.h"
#include "platform/ByteOrder.h"
#include "raw_image/image/SdkHandleLookup.h"
#include "raw_image/image/SdkImage.h"
#include "sdk_base/source/SdkSource.h"
#include "sdk_base/status/FireStatus.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

// The version the SDK carries in its data; the version record of DCOpenDriver is not read.
[[gnu::used]] constexpr char kSdkVersionText[] = "RVK_SDKversion 02.01.02. 01.028";

struct FrameState {
    uint32_t openCount = 0;
    int32_t memoryCounter = 0;
    std::unique_ptr<SdkDriverState> driverState;
    // What the memory counter holds for the driver state, so that it is taken back exactly once.
    int32_t driverStateCounted = 0;
    std::unique_ptr<SdkSourceTable> sources;
    std::unique_ptr<SdkImageTable> images;
    // Every manager the frame created; the last close destroys it.
    std::unique_ptr<SdkFireManager> fireManager;
    // Camera-folder handle -> the handle of the camera it is bound to.
    std::map<int32_t, int32_t> folderCameras;
};

FrameState& State() {
    static FrameState state;
    return state;
}

int32_t ClampToCounter(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

bool IsManagerCodeThatKeepsTheSdkOpen(int32_t code) {
    return code == fire_status::kOsNotSupported || code == fire_status::kSetupLibraryMissing ||
           code == fire_status::kSetupRefused;
}

void CountDriverState() {
    FrameState& state = State();
    const auto size = static_cast<int32_t>(SdkDriverState::MemorySize());
    SdkFrame::AddMemory(size);
    state.driverStateCounted = size;
}

void ReleaseDriverState() {
    FrameState& state = State();
    SdkFrame::SubtractMemory(state.driverStateCounted, true);
    state.driverStateCounted = 0;
    state.driverState.reset();
}

void ReleaseTables() {
    FrameState& state = State();
    state.images.reset();
    state.sources.reset();
    state.folderCameras.clear();
}

// Closes and destroys an image the caller left open: through its source, which owns it, or
// directly when it never found one.
void ReleaseImage(int32_t handle) {
    SdkImageTable* images = State().images.get();
    SdkImage* image = images->Find(handle);
    if (image == nullptr) {
        return;
    }
    images->Remove(handle);
    const int32_t size = image->GetMemorySize();
    if (SdkSource* source = image->GetSource()) {
        sdk_status::Ignore(source->CloseImage(image), "the source destroys the image whatever its close answers");
    } else {
        std::unique_ptr<SdkImage> orphan(image);
    }
    SdkFrame::SubtractMemory(size, true);
}

// Closes and destroys a source the caller left open, whatever its close answers.
void ReleaseSource(int32_t handle) {
    const std::unique_ptr<SdkSource> owned = State().sources->Take(handle);
    if (!owned) {
        return;
    }
    const int32_t size = owned->MemorySize();
    sdk_status::Ignore(owned->Close(), "the source is destroyed whatever its close answers");
    SdkFrame::SubtractMemory(size, true);
}

template <typename Table>
std::vector<int32_t> HandlesOf(const Table& table) {
    std::vector<int32_t> handles;
    handles.reserve(table.Count());
    table.ForEach([&](int32_t handle, auto*) { handles.push_back(handle); });
    return handles;
}

// The last close ends everything a caller left open: images first (they read through their
// sources), then camera folders (they hold their camera), then every other source. Nothing
// leaks, no file stays open, and the memory counter holds nothing of them afterwards.
void ReleaseOpenObjects() {
    FrameState& state = State();
    if (state.images) {
        for (const int32_t handle : HandlesOf(*state.images)) {
            ReleaseImage(handle);
        }
    }
    if (state.sources) {
        for (const auto& [folder, camera] : state.folderCameras) {
            ReleaseSource(folder);
        }
        state.folderCameras.clear();
        for (const int32_t handle : HandlesOf(*state.sources)) {
            ReleaseSource(handle);
        }
    }
}

void ReleaseManager() {
    FrameState& state = State();
    if (state.fireManager) {
        state.fireManager->CloseManager();
        state.fireManager.reset();
    }
}

// Creates and initialises a manager. Answers false when none could be created; else the
// code of its initialisation in code (on failure the manager is closed and destroyed).
bool CreateFireManager(int32_t& code) {
    FrameState& state = State();
    code = 0;
    state.fireManager = SdkFireManagerFactory::CreateManager();
    if (!state.fireManager) {
        return false;
    }
    try {
        code = state.fireManager->Initialize(&OnCindraStatus);
    } catch (...) {
        ReleaseManager();  // never kept half-initialised
        throw;
    }
    if (code != 0) {
        ReleaseManager();
    }
    return true;
}

// Steps 2 on of the first open: the driver state, the tables and the manager.
// The raw image layer finds sources and images through these, in the tables of the open SDK.
SdkSource* FrameSourceOfHandle(int32_t handle) {
    SdkSourceTable* sources = State().sources.get();
    return sources != nullptr ? sources->Find(handle) : nullptr;
}

SdkImage* FrameImageOfHandle(int32_t handle) {
    SdkImageTable* images = State().images.get();
    return images != nullptr ? images->Find(handle) : nullptr;
}

SdkStatus OpenFirst(uint32_t flags) {
    FrameState& state = State();
    state.driverState.reset(new (std::nothrow) SdkDriverState());
    if (!state.driverState) {
        return sdk_status::kNoMemory;
    }
    SdkStatus result = state.driverState->Open(flags);
    if (result != sdk_status::kOpenedWithDefaults && result != sdk_status::kOpenedWithProfile) {
        return result;
    }
    state.sources.reset(new (std::nothrow) SdkSourceTable());
    state.images.reset(new (std::nothrow) SdkImageTable());
    if (!state.sources || !state.images) {
        ReleaseTables();
        CountDriverState();
        return sdk_status::kNoMemory;
    }
    if ((flags & DC_OPEN_WITHOUT_FIRE_MANAGER) == 0 && !state.fireManager) {
        int32_t code = 0;
        CreateFireManager(code);  // without a manager the SDK opens all the same
        if (IsManagerCodeThatKeepsTheSdkOpen(code)) {
            result = FromCode(code);  // the manager's own code
        } else if (code != 0) {
            ReleaseTables();
            CountDriverState();
            return FromCode(code);
        }
    }
    ++state.openCount;
    CountDriverState();
    return result;
}

}  // namespace

namespace SdkFrame {

uint32_t OpenCount() { return State().openCount; }
SdkDriverState* DriverState() { return State().openCount != 0 ? State().driverState.get() : nullptr; }
SdkSourceTable* Sources() { return State().sources.get(); }
SdkImageTable* Images() { return State().images.get(); }
SdkFireManager* FireManager() { return State().fireManager.get(); }

SdkStatus EnsureFireManager() {
    if (State().fireManager) {
        return sdk_status::kOk;
    }
    int32_t code = 0;
    return CreateFireManager(code) && code == 0 ? sdk_status::kOk : sdk_status::kNoFireManager;
}

void CloseImagesOf(SdkSource& source) {
    SdkImageTable* images = Images();
    if (images == nullptr) {
        return;
    }
    std::vector<int32_t> handles;
    images->ForEach([&](int32_t handle, SdkImage* image) {
        if (image->GetSource() == &source) {
            handles.push_back(handle);
        }
    });
    for (const int32_t handle : handles) {
        SdkImage* image = images->Find(handle);
        images->Remove(handle);
        const int32_t size = image->GetMemorySize();
        sdk_status::Ignore(source.CloseImage(image), "the source destroys the image whatever its close answers");
        SubtractMemory(size, true);
    }
}

void BindFolderToCamera(int32_t folder, int32_t camera) { State().folderCameras[folder] = camera; }

void ForgetFolder(int32_t folder) { State().folderCameras.erase(folder); }

std::vector<int32_t> FoldersOfCamera(int32_t camera) {
    std::vector<int32_t> folders;
    for (const auto& [folder, boundCamera] : State().folderCameras) {
        if (boundCamera == camera) {
            folders.push_back(folder);
        }
    }
    return folders;
}

int32_t MemoryCounter() { return State().memoryCounter; }

void AddMemory(int64_t bytes) {
    FrameState& state = State();
    state.memoryCounter = ClampToCounter(int64_t{state.memoryCounter} + bytes);
}

void SubtractMemory(int64_t bytes, bool floorAtZero) {
    FrameState& state = State();
    int64_t value = int64_t{state.memoryCounter} - bytes;
    if (floorAtZero && value < 0) {
        value = 0;
    }
    state.memoryCounter = ClampToCounter(value);
}

SdkStatus Open(uint32_t flags) {
    FrameState& state = State();
    if (state.openCount != 0) {
        ++state.openCount;
        return sdk_status::kOk;
    }
    SdkHandleLookup::Install(&FrameSourceOfHandle, &FrameImageOfHandle);
    // A failed open may have left its driver state behind.
    ReleaseTables();
    ReleaseDriverState();
    try {
        return OpenFirst(flags);
    } catch (...) {
        // Memory ran out half-way: the SDK stays closed, as after any failed open.
        ReleaseTables();
        throw;
    }
}

SdkStatus Close() {
    FrameState& state = State();
    if (state.openCount >= 2) {
        --state.openCount;
        return sdk_status::kOk;
    }
    state.openCount = 0;
    if (!state.driverState) {
        ReleaseManager();  // one that enumeration made while the SDK was closed
        return sdk_status::kInvalid;
    }
    ReleaseOpenObjects();
    ReleaseManager();
    ReleaseTables();
    ReleaseDriverState();
    return sdk_status::kOk;
}

}  // namespace SdkFrame

SdkStatus SdkRequireFireManager() {
    if (SdkFrame::OpenCount() == 0) {
        return sdk_status::kSdkNotOpen;
    }
    return SdkFrame::FireManager() != nullptr ? sdk_status::kOk : sdk_status::kNoFireManager;
}

void OnCindraStatus(uint32_t device, const uint8_t* bytes) {
    SdkSourceTable* sources = SdkFrame::Sources();
    if (sources == nullptr || bytes == nullptr) {
        return;
    }
    const uint32_t value = Platform::LoadBig32(bytes);
    // A source's reaction may reach the client, which may close sources: walk a snapshot
    // of the handles and look each one up again.
    std::vector<int32_t> handles;
    handles.reserve(sources->Count());
    sources->ForEach([&](int32_t handle, SdkSource*) { handles.push_back(handle); });
    for (const int32_t handle : handles) {
        SdkSourceTable* current = SdkFrame::Sources();
        SdkSource* source = current != nullptr ? current->Find(handle) : nullptr;
        if (source == nullptr) {
            continue;
        }
        uint32_t sourceDevice = 0;
        sdk_status::Ignore(source->GetDeviceHandle(&sourceDevice),
                           "a source without a device keeps 0, which no device has");
        if (sourceDevice == device) {
            source->OnStatus(value);
        }
    }
}

}  // namespace TethrixSdk
