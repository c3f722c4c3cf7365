#pragma once
// The process-wide count of copy retries of the SDK's files, read and reset by
// DCGetHidden (id 13).

#include <cstdint>

uint32_t SdkTakeCopyRetryCount();
