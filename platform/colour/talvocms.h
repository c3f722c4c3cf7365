#pragma once
// The colour-management library linked by the colour engine (libTALVOCMS.so).
#include <stdint.h>

#include "platform/colour/tcms_records.h"

#define TALVOCMS_API extern "C" __attribute__((visibility("default")))

TALVOCMS_API int32_t SpInitialize(uint32_t* instance, const void* reserved1, const void* reserved2);
TALVOCMS_API int32_t SpTerminate(uint32_t* instance);
TALVOCMS_API int32_t SpProfileGetDefaultDB(int32_t count, int32_t size, SpDirectoryRecord* records);
TALVOCMS_API int32_t SpProfileSearch(uint32_t instance, const SpDatabaseList* database, const SpSearchArgument* search,
                                     uint32_t* results, int32_t capacity, int32_t* found);
TALVOCMS_API int32_t SpProfileLoadProfile(uint32_t instance, const char* path, const SpLoadRecord* record,
                                          uint32_t* profile);
TALVOCMS_API int32_t SpProfileLoadFromBuffer(uint32_t instance, const void* bytes, uint32_t length, uint32_t* profile);
TALVOCMS_API int32_t SpProfileFree(uint32_t* profile);
TALVOCMS_API int32_t SpProfileGetProfileSize(uint32_t profile, uint32_t* size);
TALVOCMS_API int32_t SpProfileSaveToBuffer(uint32_t profile, void* buffer, uint32_t size);
TALVOCMS_API int32_t SpProfileGetHeader(uint32_t profile, SpHeaderRecord* header);
TALVOCMS_API int32_t SpTagExists(uint32_t profile, uint32_t signature, uint16_t* present);
TALVOCMS_API int32_t SpTagGetById(uint32_t profile, uint32_t signature, SpTagRecord* tag);
TALVOCMS_API int32_t SpTagFree(SpTagRecord* tag);
TALVOCMS_API int32_t SpXformGet(uint32_t profile, int32_t variant, int32_t direction, uint32_t* transform);
TALVOCMS_API int32_t SpCombineXforms(int32_t count, const uint32_t* transforms, uint32_t* combined, int32_t* failIndex,
                                     const void* reserved1, const void* reserved2);
TALVOCMS_API int32_t SpXformGetChannels(uint32_t transform, int32_t* inputs, int32_t* outputs);
TALVOCMS_API int32_t SpEvaluate(uint32_t transform, const ColorPixelLayout* source, const ColorPixelLayout* destination,
                                const void* reserved1, const void* reserved2);
TALVOCMS_API int32_t SpXformFree(uint32_t* transform);

// Movable buffers: a handle (0 on failure), its address while locked.
TALVOCMS_API uint32_t allocBufferHandle(uint32_t size);
TALVOCMS_API void* lockBuffer(uint32_t buffer);
TALVOCMS_API int32_t unlockBuffer(uint32_t buffer);
TALVOCMS_API int32_t freeBuffer(uint32_t buffer);
