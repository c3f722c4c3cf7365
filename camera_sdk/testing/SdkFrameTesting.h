#pragma once
// Test seams of the frame: compiled into tethrixsdk_testing, which tests and benchmarks link,
// never into libtethrixsdk.so.

#include <cstdint>

#include "camera_sdk/frame/SdkFireManagerFactory.h"

namespace TethrixSdk {

class SdkImage;
class SdkSource;

namespace SdkFrameTesting {

// Sets the three process-wide id counters (the next ids are one step further).
void SetHandleCounters(uint32_t source, uint32_t image, uint32_t transfer);
int32_t MemoryCounter();
// Registers an object in the open SDK's table; its handle, or 0 when the SDK is closed.
int32_t RegisterSource(SdkSource* source);
int32_t RegisterImage(SdkImage* image);
void UnregisterSource(int32_t handle);
void UnregisterImage(int32_t handle);
SdkFireManagerFactory::Create SetFireManagerFactory(SdkFireManagerFactory::Create create);

}  // namespace SdkFrameTesting

}  // namespace TethrixSdk
