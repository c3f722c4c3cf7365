// libTalvoCMSC.so: the SDK's front end over the colour layer, loaded by name.
#include <cstdint>

#include "platform/colour/Tcms.h"

#define TALVOCMSC_API extern "C" __attribute__((visibility("default")))

TALVOCMSC_API int32_t SpInitialize(uint32_t* instance, const void* r1, const void* r2) {
    return Platform::cms::Initialize(instance, r1, r2);
}
TALVOCMSC_API int32_t SpTerminate(uint32_t* instance) { return Platform::cms::Terminate(instance); }
TALVOCMSC_API int32_t SpProfileLoadHeader(const char* path, SpLoadRecord* record, SpHeaderBlock* block) {
    return Platform::cms::LoadHeaderBlock(path, record, block);
}
TALVOCMSC_API int32_t SpProfileLoadProfile(uint32_t instance, const char* path, const SpLoadRecord* record,
                                           uint32_t* profile) {
    return Platform::cms::LoadProfile(instance, path, record, profile);
}
TALVOCMSC_API int32_t SpProfileFree(uint32_t* profile) { return Platform::cms::FreeProfile(profile); }
TALVOCMSC_API int32_t SpXformGet(uint32_t profile, int32_t variant, int32_t direction, uint32_t* transform) {
    return Platform::cms::GetTransform(profile, variant, direction, transform);
}
TALVOCMSC_API int32_t SpCombineXforms(int32_t count, const uint32_t* transforms, uint32_t* combined, int32_t* failIndex,
                                      const void* r1, const void* r2) {
    return Platform::cms::CombineTransforms(count, transforms, combined, failIndex, r1, r2);
}
TALVOCMSC_API int32_t SpXformGetChannels(uint32_t transform, int32_t* inputs, int32_t* outputs) {
    return Platform::cms::GetTransformChannels(transform, inputs, outputs);
}
#ifndef TALVOCMSC_WITHOUT_EVALUATE
TALVOCMSC_API int32_t SpEvaluate(uint32_t transform, const ColorPixelLayout* source,
                                 const ColorPixelLayout* destination, const void* r1, const void* r2) {
    return Platform::cms::Evaluate(transform, source, destination, r1, r2);
}
#endif
TALVOCMSC_API int32_t SpXformFree(uint32_t* transform) { return Platform::cms::FreeTransform(transform); }
TALVOCMSC_API int32_t SpGetErrorText(int32_t status, char* buffer, int32_t size) {
    return Platform::cms::GetErrorText(status, buffer, size);
}
