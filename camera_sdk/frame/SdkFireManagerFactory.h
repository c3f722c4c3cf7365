#pragma once
// Where the frame gets its IEEE-1394 manager; tests replace the creator.

#include <memory>

#include "camera_sdk/fire/SdkFireManager.h"

namespace TethrixSdk {

namespace SdkFireManagerFactory {

using Create = std::unique_ptr<SdkFireManager> (*)();

// A new manager, or null when none can be created.
std::unique_ptr<SdkFireManager> CreateManager();

// Replaces the creator (null restores the built-in one); returns the previous creator.
Create SetCreator(Create creator);

}  // namespace SdkFireManagerFactory

}  // namespace TethrixSdk
