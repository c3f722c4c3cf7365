#include "camera_sdk/frame/SdkCopyRetryCount.h"

// Interim until the SDK file object keeps the count.
uint32_t SdkTakeCopyRetryCount() { return 0; }
