#pragma once
// The eleven calls of the colour-management library that the SDK loads by name ("TalvoCMSC").
#include <stdint.h>

#include "platform/colour/tcms_records.h"

extern "C" {
typedef int32_t (*SpInitializeProc)(uint32_t* instance, const void* reserved1, const void* reserved2);
typedef int32_t (*SpXformFreeProc)(uint32_t* transform);
typedef int32_t (*SpEvaluateProc)(uint32_t transform, const ColorPixelLayout* source,
                                  const ColorPixelLayout* destination, const void* reserved1, const void* reserved2);
typedef int32_t (*SpProfileLoadHeaderProc)(const char* path, SpLoadRecord* record, SpHeaderBlock* block);
typedef int32_t (*SpProfileLoadProfileProc)(uint32_t instance, const char* path, const SpLoadRecord* record,
                                            uint32_t* profile);
typedef int32_t (*SpXformGetProc)(uint32_t profile, int32_t variant, int32_t direction, uint32_t* transform);
typedef int32_t (*SpProfileFreeProc)(uint32_t* profile);
typedef int32_t (*SpXformGetChannelsProc)(uint32_t transform, int32_t* inputs, int32_t* outputs);
typedef int32_t (*SpCombineXformsProc)(int32_t count, const uint32_t* transforms, uint32_t* combined,
                                       int32_t* failIndex, const void* reserved1, const void* reserved2);
typedef int32_t (*SpTerminateProc)(uint32_t* instance);
typedef int32_t (*SpGetErrorTextProc)(int32_t status, char* buffer, int32_t size);

// Test builds of the module also export this: the n-th call of the named Sp function fails.
typedef void (*TcmsTestingFailCallProc)(const char* function, int32_t n, int32_t status, int32_t failIndex);
}
