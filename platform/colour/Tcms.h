#pragma once
// tcms: our colour-management layer over lcms2. Every handle is a 32-bit id from one table,
// never reused; 0 means none. Every call returns 0 or a TcmsStatus. The two front ends
// (libTALVOCMS.so and libTalvoCMSC.so) export these calls under their Sp names.
#include <cstdint>
#include <string>

#include "platform/colour/tcms_records.h"

namespace Platform::cms {

using Handle = uint32_t;

int32_t Initialize(Handle* instance, const void* reserved1, const void* reserved2);
int32_t Terminate(Handle* instance);

int32_t GetDefaultDatabase(int32_t count, int32_t size, SpDirectoryRecord* records);
int32_t SearchProfiles(Handle instance, const SpDatabaseList* database, const SpSearchArgument* search, Handle* results,
                       int32_t capacity, int32_t* found);

int32_t LoadProfile(Handle instance, const char* path, const SpLoadRecord* record, Handle* profile);
int32_t LoadProfileFromBuffer(Handle instance, const void* bytes, uint32_t length, Handle* profile);
int32_t LoadHeaderBlock(const char* path, SpLoadRecord* record, SpHeaderBlock* block);
int32_t FreeProfile(Handle* profile);

int32_t GetProfileSize(Handle profile, uint32_t* size);
int32_t SaveProfileToBuffer(Handle profile, void* buffer, uint32_t size);
int32_t GetProfileHeader(Handle profile, SpHeaderRecord* header);

int32_t TagExists(Handle profile, uint32_t signature, uint16_t* present);
int32_t GetTag(Handle profile, uint32_t signature, SpTagRecord* tag);
int32_t FreeTag(SpTagRecord* tag);

// variant 0..3 is the ICC intent, 4 the header's intent; direction 1 = device to PCS,
// 2 = PCS to device. Links and abstract profiles run forward whatever the direction.
int32_t GetTransform(Handle profile, int32_t variant, int32_t direction, Handle* transform);
// failIndex: 1-based index of the step that does not connect, 0 when lcms2 refused.
int32_t CombineTransforms(int32_t count, const Handle* transforms, Handle* combined, int32_t* failIndex,
                          const void* reserved1, const void* reserved2);
int32_t GetTransformChannels(Handle transform, int32_t* inputs, int32_t* outputs);
int32_t Evaluate(Handle transform, const ColorPixelLayout* source, const ColorPixelLayout* destination,
                 const void* reserved1, const void* reserved2);
int32_t FreeTransform(Handle* transform);

int32_t GetErrorText(int32_t status, char* buffer, int32_t size);

// Buffer handles: a 32-bit id, a lock count, memory that never moves. 0 means failure.
uint32_t AllocBuffer(uint32_t size);
void* LockBuffer(uint32_t buffer);
int32_t UnlockBuffer(uint32_t buffer);  // 1 while still locked, 0 when unlocked or unknown
int32_t FreeBuffer(uint32_t buffer);    // 0 on success, else the handle

// Pure decoders of untrusted bytes, used by the calls above and by the fuzz targets.
// Checks the 128-byte header and the size field; answers the profile's own length.
int32_t CheckProfileBytes(const uint8_t* bytes, uint64_t length, uint32_t* profileLength);
void DecodeHeaderRecord(const uint8_t* header128, SpHeaderRecord* record);
void DecodeHeaderBlock(const uint8_t* header128, SpHeaderBlock* block);
// The header block of SpProfileLoadHeader from the first bytes of a file: only the 128-byte
// header and its 'acsp' are checked, never the size field.
int32_t ReadHeaderBlock(const uint8_t* bytes, uint64_t length, SpHeaderBlock* block);
// A private tag's raw bytes: text types give text, integer arrays their first value.
struct DecodedTag {
    uint32_t type = 0;
    bool isText = false;
    std::string text;
    uint32_t number = 0;
};
int32_t DecodeRawTag(const uint8_t* bytes, uint64_t length, DecodedTag* out);

}  // namespace Platform::cms
