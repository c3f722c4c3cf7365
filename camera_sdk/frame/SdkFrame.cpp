#include "camera_sdk/frame/SdkFrame.h"

#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <tethrix_sdk.h>
#include "camera_sdk/frame/SdkDriverState.h"
#include "camera_sdk/frame/SdkFireManagerFactory.h"
#include "camera_sdk/frame/SdkImageTable.h"
#include "camera_sdk/frame/SdkSourceTable.h"
#include "platform/ByteOrder.h"
#include "platform/DebugOutput.h"
#include "raw_image/image/SdkHandleLookup.h"
#include "raw_image/image/SdkImage.h"
#include "sdk_base/source/SdkSource.h"
#include "sdk_base/status/FireStatus.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

// The version the SDK carries in its data; the version record of DCOpenDriver is not read.
[[gnu::used]] constexpr char kSdkVersionText[] = "RVK_SDKversion 02.01.02. 01.028";

// A close held back until the outermost running call returns: an image (closed through its
// source), or a source taken from the table.
struct HeldClose {
    SdkImage* image = nullptr;
    std::unique_ptr<SdkSource> source;
};

struct FrameState {
    uint32_t openCount = 0;
    int32_t memoryCounter = 0;
    std::unique_ptr<SdkDriverState> driverState;
    // What the memory counter holds for the driver state, so that it is taken back exactly once.
    int32_t driverStateCounted = 0;
    // What the first open answered, for an open that finds the last close still held back.
    SdkStatus openStatus = sdk_status::kOk;
    std::unique_ptr<SdkSourceTable> sources;
    std::unique_ptr<SdkImageTable> images;
    // Every manager the frame created; the last close destroys it.
    std::unique_ptr<SdkFireManager> fireManager;
    // Camera-folder handle -> the handle of the camera it is bound to.
    std::map<int32_t, int32_t> folderCameras;
    // Exported calls running, one inside the other.
    int32_t runningCalls = 0;
    // Closes asked for inside running calls, in the order they are carried out.
    std::vector<HeldClose> heldCloses;
    // The last close came inside a running call: the manager, the tables and the driver state go
    // when the outermost call returns.
    bool teardownHeld = false;
};

// Never destroyed: the objects a client left open stay to the end of the process, and no exit
// handler reaches into statics (the module table, the buses) that may have gone before it.
FrameState& State() {
    static FrameState* const state = new FrameState;
    return *state;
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

// Closes and destroys an image no table holds any more: through its source, which owns it, or
// directly when it never found one.
void CloseUnregisteredImage(SdkImage* image) {
    const int32_t size = image->GetMemorySize();
    if (SdkSource* source = image->GetSource()) {
        const int32_t sourceBefore = source->MemorySize();
        sdk_status::Ignore(source->CloseImage(image), "the source destroys the image whatever its close answers");
        // The source may let go of an entry it kept only for this image (an orphan).
        SdkFrame::AddMemory(int64_t{source->MemorySize()} - sourceBefore);
    } else {
        std::unique_ptr<SdkImage> orphan(image);
    }
    SdkFrame::SubtractMemory(size, true);
}

// Closes and destroys an image the caller left open.
void ReleaseImage(int32_t handle) {
    SdkImageTable* images = State().images.get();
    SdkImage* image = images->Find(handle);
    if (image == nullptr) {
        return;
    }
    images->Remove(handle);
    CloseUnregisteredImage(image);
}

// Closes and destroys a source no table holds any more, whatever its close answers.
void CloseUnregisteredSource(std::unique_ptr<SdkSource> owned, bool floorAtZero) {
    const int32_t size = owned->MemorySize();
    sdk_status::Ignore(owned->Close(), "the source is destroyed whatever its close answers");
    SdkFrame::SubtractMemory(size, floorAtZero);
}

// Closes and destroys a source the caller left open.
void ReleaseSource(int32_t handle) {
    std::unique_ptr<SdkSource> owned = State().sources->Take(handle);
    if (owned) {
        CloseUnregisteredSource(std::move(owned), true);
    }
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

// The handles of the registered images of `source`.
std::vector<int32_t> ImageHandlesOf(const SdkSource& source) {
    std::vector<int32_t> handles;
    if (SdkImageTable* images = State().images.get()) {
        images->ForEach([&](int32_t handle, SdkImage* image) {
            if (image->GetSource() == &source) {
                handles.push_back(handle);
            }
        });
    }
    return handles;
}

void HoldImageClose(int32_t handle) {
    FrameState& state = State();
    SdkImage* image = state.images ? state.images->Find(handle) : nullptr;
    if (image == nullptr) {
        return;
    }
    state.heldCloses.emplace_back();  // made before the table lets go, so that nothing is lost
    state.images->Remove(handle);
    state.heldCloses.back().image = image;
}

void HoldSourceClose(int32_t handle) {
    FrameState& state = State();
    SdkSource* source = state.sources ? state.sources->Find(handle) : nullptr;
    if (source == nullptr) {
        return;
    }
    for (const int32_t image : ImageHandlesOf(*source)) {
        HoldImageClose(image);
    }
    state.heldCloses.emplace_back();
    state.heldCloses.back().source = state.sources->Take(handle);
    state.folderCameras.erase(handle);
}

// The last close inside a running call: what ReleaseOpenObjects closes, in its order, is held.
void HoldOpenObjectCloses() {
    FrameState& state = State();
    if (state.images) {
        for (const int32_t handle : HandlesOf(*state.images)) {
            HoldImageClose(handle);
        }
    }
    if (state.sources) {
        std::vector<int32_t> folders;
        for (const auto& [folder, camera] : state.folderCameras) {
            folders.push_back(folder);
        }
        for (const int32_t folder : folders) {
            HoldSourceClose(folder);
        }
        for (const int32_t handle : HandlesOf(*state.sources)) {
            HoldSourceClose(handle);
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
    state.openStatus = result;
    return result;
}

void ReportHeldCloseFailure() noexcept {
    static constexpr char kWords[] = "SDK: a close held back for the end of a call ran out of memory";
    try {
        Platform::OutputDebugString(kWords);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s\n", kWords);
    }
}

// Carries out what the closes inside the calls that just ended held back, in order: an image
// before its source, a camera's folders before the camera, and the manager, the tables and
// the driver state last. Whatever a close answers, its object goes.
void CarryOutHeldCloses() {
    FrameState& state = State();
    while (!state.heldCloses.empty()) {
        HeldClose next = std::move(state.heldCloses.front());
        state.heldCloses.erase(state.heldCloses.begin());
        if (next.image != nullptr) {
            CloseUnregisteredImage(next.image);
        } else if (next.source) {
            // The calls that ran on may have opened images on it meanwhile.
            for (const int32_t image : ImageHandlesOf(*next.source)) {
                ReleaseImage(image);
            }
            CloseUnregisteredSource(std::move(next.source), false);
        }
    }
    if (state.teardownHeld) {
        state.teardownHeld = false;
        ReleaseOpenObjects();
        ReleaseManager();
        ReleaseTables();
        ReleaseDriverState();
    }
}

}  // namespace

namespace SdkFrame {

uint32_t OpenCount() { return State().openCount; }
SdkDriverState* DriverState() { return State().openCount != 0 ? State().driverState.get() : nullptr; }
SdkSourceTable* Sources() { return State().openCount != 0 ? State().sources.get() : nullptr; }
SdkImageTable* Images() { return State().openCount != 0 ? State().images.get() : nullptr; }
SdkFireManager* FireManager() { return State().fireManager.get(); }

SdkStatus EnsureFireManager() {
    if (State().fireManager) {
        return sdk_status::kOk;
    }
    int32_t code = 0;
    return CreateFireManager(code) && code == 0 ? sdk_status::kOk : sdk_status::kNoFireManager;
}

void CloseImagesOf(SdkSource& source) {
    for (const int32_t handle : ImageHandlesOf(source)) {
        ReleaseImage(handle);
    }
}

void EnterCall() noexcept { ++State().runningCalls; }

void LeaveCall() noexcept {
    FrameState& state = State();
    if (state.runningCalls > 1) {
        --state.runningCalls;
        return;
    }
    // The outermost call has returned: nothing uses what the held closes free any more.
    try {
        CarryOutHeldCloses();
    } catch (...) {
        // Only memory can run out here; what is left waits for the end of the next call.
        ReportHeldCloseFailure();
    }
    state.runningCalls = 0;
}

bool InsideRunningCall() { return State().runningCalls > 1; }

void DeferSourceClose(int32_t handle) { HoldSourceClose(handle); }

void DeferImageClose(int32_t handle) {
    FrameState& state = State();
    SdkImage* image = state.images ? state.images->Find(handle) : nullptr;
    if (image == nullptr) {
        return;
    }
    SdkSource* source = image->GetSource();
    HoldImageClose(handle);
    // The private source of an image file lives exactly as long as its image.
    if (source != nullptr && source->Descriptor()->type == DC_DESCRIPTOR_IMAGE_FILE) {
        HoldSourceClose(static_cast<int32_t>(source->Descriptor()->handle));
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
    if (std::exchange(state.teardownHeld, false) && state.sources && state.images) {
        // The last close waits for the running calls, which still use what it would free: the
        // SDK opens again on it, as it was (the objects that close closed stay closed).
        state.openCount = 1;
        return state.openStatus;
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
    if (state.teardownHeld) {
        return sdk_status::kInvalid;  // closed already; its teardown waits for the running calls
    }
    state.openCount = 0;
    const SdkStatus status = state.driverState ? sdk_status::kOk : sdk_status::kInvalid;
    if (InsideRunningCall()) {
        // The calls around this one still use the manager, the tables and the objects.
        HoldOpenObjectCloses();
        state.teardownHeld = true;
        return status;
    }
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
