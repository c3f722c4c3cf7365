#include "camera_sdk/frame/SdkRunningCall.h"

#include "camera_sdk/frame/SdkFrame.h"

namespace TethrixSdk {

SdkRunningCall::SdkRunningCall() noexcept { SdkFrame::EnterCall(); }

SdkRunningCall::~SdkRunningCall() { SdkFrame::LeaveCall(); }

}  // namespace TethrixSdk
