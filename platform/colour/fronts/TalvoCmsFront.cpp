// libTALVOCMS.so: the colour engine's front end over the colour layer.
#include "platform/colour/Tcms.h"
#include "platform/colour/talvocms.h"

int32_t SpInitialize(uint32_t* instance, const void* r1, const void* r2) {
    return Platform::cms::Initialize(instance, r1, r2);
}
int32_t SpTerminate(uint32_t* instance) { return Platform::cms::Terminate(instance); }
int32_t SpProfileGetDefaultDB(int32_t count, int32_t size, SpDirectoryRecord* records) {
    return Platform::cms::GetDefaultDatabase(count, size, records);
}
int32_t SpProfileSearch(uint32_t instance, const SpDatabaseList* database, const SpSearchArgument* search,
                        uint32_t* results, int32_t capacity, int32_t* found) {
    return Platform::cms::SearchProfiles(instance, database, search, results, capacity, found);
}
int32_t SpProfileLoadProfile(uint32_t instance, const char* path, const SpLoadRecord* record, uint32_t* profile) {
    return Platform::cms::LoadProfile(instance, path, record, profile);
}
int32_t SpProfileLoadFromBuffer(uint32_t instance, const void* bytes, uint32_t length, uint32_t* profile) {
    return Platform::cms::LoadProfileFromBuffer(instance, bytes, length, profile);
}
int32_t SpProfileFree(uint32_t* profile) { return Platform::cms::FreeProfile(profile); }
int32_t SpProfileGetProfileSize(uint32_t profile, uint32_t* size) {
    return Platform::cms::GetProfileSize(profile, size);
}
int32_t SpProfileSaveToBuffer(uint32_t profile, void* buffer, uint32_t size) {
    return Platform::cms::SaveProfileToBuffer(profile, buffer, size);
}
int32_t SpProfileGetHeader(uint32_t profile, SpHeaderRecord* header) {
    return Platform::cms::GetProfileHeader(profile, header);
}
int32_t SpTagExists(uint32_t profile, uint32_t signature, uint16_t* present) {
    return Platform::cms::TagExists(profile, signature, present);
}
int32_t SpTagGetById(uint32_t profile, uint32_t signature, SpTagRecord* tag) {
    return Platform::cms::GetTag(profile, signature, tag);
}
int32_t SpTagFree(SpTagRecord* tag) { return Platform::cms::FreeTag(tag); }
int32_t SpXformGet(uint32_t profile, int32_t variant, int32_t direction, uint32_t* transform) {
    return Platform::cms::GetTransform(profile, variant, direction, transform);
}
int32_t SpCombineXforms(int32_t count, const uint32_t* transforms, uint32_t* combined, int32_t* failIndex,
                        const void* r1, const void* r2) {
    return Platform::cms::CombineTransforms(count, transforms, combined, failIndex, r1, r2);
}
int32_t SpXformGetChannels(uint32_t transform, int32_t* inputs, int32_t* outputs) {
    return Platform::cms::GetTransformChannels(transform, inputs, outputs);
}
int32_t SpEvaluate(uint32_t transform, const ColorPixelLayout* source, const ColorPixelLayout* destination,
                   const void* r1, const void* r2) {
    return Platform::cms::Evaluate(transform, source, destination, r1, r2);
}
int32_t SpXformFree(uint32_t* transform) { return Platform::cms::FreeTransform(transform); }

uint32_t allocBufferHandle(uint32_t size) { return Platform::cms::AllocBuffer(size); }
void* lockBuffer(uint32_t buffer) { return Platform::cms::LockBuffer(buffer); }
int32_t unlockBuffer(uint32_t buffer) { return Platform::cms::UnlockBuffer(buffer); }
int32_t freeBuffer(uint32_t buffer) { return Platform::cms::FreeBuffer(buffer); }
