#pragma once
// The process-wide state behind the C interface: open count, driver state, handle
// tables, IEEE-1394 manager and memory counter. The exported functions run on one
// thread; the frame keeps no locks. The state is never destroyed: a client that ends with
// objects open leaves them to the end of the process, whose static objects go in no order the
// frame could follow.

#include <cstdint>
#include <vector>
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkDriverState;
class SdkFireManager;
class SdkImageTable;
class SdkSource;
class SdkSourceTable;

namespace SdkFrame {

uint32_t OpenCount();
// Null while the SDK is closed (the driver state may outlive a failed open, and the tables a
// close that waits for the running calls).
SdkDriverState* DriverState();
SdkSourceTable* Sources();
SdkImageTable* Images();
SdkFireManager* FireManager();

// Creates and initialises the manager when there is none: 0, or sdk_status::kNoFireManager.
SdkStatus EnsureFireManager();

int32_t MemoryCounter();
void AddMemory(int64_t bytes);
// Subtracts; floorAtZero keeps the counter from going below 0.
void SubtractMemory(int64_t bytes, bool floorAtZero);

// An image holds its source by pointer: closes, through the source, every registered image
// of that source (before the source goes, so that no image handle outlives it).
void CloseImagesOf(SdkSource& source);

// Every exported call runs between EnterCall and LeaveCall (SdkRunningCall). A call made from
// inside a client's callback runs inside another call, which still uses its sources, images,
// manager and tables when the callback returns. A close asked for there takes effect for the
// client at once (the handle names nothing any more, the SDK is closed) and frees what it
// closes when the outermost call returns.
void EnterCall() noexcept;
void LeaveCall() noexcept;
// Whether the calling exported function runs inside another one.
bool InsideRunningCall();
// The closes held back while calls run: the source goes from the table at once, with the
// images registered on it, and is closed and destroyed when the outermost call returns.
void DeferSourceClose(int32_t handle);
// The same for an image; an image-file image takes its private source along.
void DeferImageClose(int32_t handle);

// Camera folders hold their camera source by pointer: the frame remembers which folder
// handle is bound to which camera handle, so that a camera never leaves a folder behind.
void BindFolderToCamera(int32_t folder, int32_t camera);
void ForgetFolder(int32_t folder);
// The folder handles bound to a camera, in increasing order.
std::vector<int32_t> FoldersOfCamera(int32_t camera);

SdkStatus Open(uint32_t flags);
SdkStatus Close();

}  // namespace SdkFrame

// sdk_status::kSdkNotOpen when the SDK is closed, sdk_status::kNoFireManager without a
// manager, else 0.
SdkStatus SdkRequireFireManager();

// The status callback of the IEEE-1394 manager: hands the big-endian value of the four
// bytes to every registered source on that device, in increasing handle order.
void OnCindraStatus(uint32_t device, const uint8_t* bytes);

}  // namespace TethrixSdk
