#pragma once
// The SDK's process-wide colour manager: the loaded colour library, its context, and a cache
// of profile and transform objects with per-kind limits and least-recently-used eviction.
#include <cstdint>
#include <map>
#include <memory>

#include <tethrix_sdk.h>
#include "sdk_base/colour/SdkColorLibrary.h"
#include "sdk_base/colour/SdkColorTransform.h"
#include "sdk_base/colour/SdkImageColorRecord.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkColorManager {
public:
    // Creates the manager on first use; null when it cannot be allocated.
    static SdkColorManager* Instance();
    static SdkColorManager* Peek();
    static bool IsOpen() { return s_context != 0; }
    static uint32_t Context() { return s_context; }

    // DCTCMSOpen and DCTCMSClose; Close destroys the manager.
    static SdkStatus Open(uint32_t* context, int32_t* libraryStatus);
    static SdkStatus Close(uint32_t context, int32_t* libraryStatus);

    SdkStatus LoadProfile(const char* path, int32_t kind, int32_t variant, SdkProfileRecord* record,
                          SdkProfileHeader* header, uint32_t* id, int32_t* libraryStatus);
    SdkStatus GetProfileInfo(const SdkImageColorRecord& image, int32_t kind, char* path, SdkProfileRecord* record,
                             SdkProfileHeader* header);
    SdkStatus PrepareImageTransform(SdkImageColorRecord* image);
    // Converts three (or four) separate 16-bit planes in place.
    SdkStatus ApplyImageTransform(SdkImageColorRecord* image, uint8_t* plane1, uint8_t* plane2, uint8_t* plane3,
                                  uint8_t* plane4, uint32_t pixels1, uint32_t rows, uint32_t pixels2, uint32_t pixels3);
    SdkStatus ReleaseImageTransform(SdkImageColorRecord* image);

    void SetCacheControl(const SdkColorCacheControl& control);
    SdkColorCacheControl CacheControl() const { return control_; }
    SdkColorCacheStats SenseCache();
    SdkStatus GetErrorText(int32_t code, char* buffer, uint32_t size);

    // The object under an id of this manager, or null.
    SdkColorTransform* Find(uint32_t id);
    size_t ObjectCount() const { return objects_.size(); }

private:
    SdkColorManager();
    ~SdkColorManager();

    SdkStatus LoadNewProfile(SdkColorTransform& object, const char* path, int32_t variant, int32_t* libraryStatus);
    SdkStatus LoadTransform(SdkColorTransform& object, int32_t* libraryStatus);
    SdkStatus EnsureLoaded(SdkColorTransform* object, int32_t* libraryStatus);
    SdkStatus Combine(SdkImageColorRecord* image, int32_t slot, SdkColorTransform& input,
                      SdkColorTransform* intermediate, SdkColorTransform& output);
    static bool BuiltFromCurrentSlots(const SdkImageColorRecord& image, const SdkColorTransform& combined);
    void Stamp(SdkColorTransform& object) { object.stamp = useCounter_++; }
    void FreeTransform(SdkColorTransform& object);
    void DestroyAll();
    void Trim();
    bool EvictOverKindLimits();
    bool EvictOverTotal();
    SdkColorTransform* LeastRecentlyUsed(int32_t kind);  // kind 0: any kind

    static SdkColorManager* s_manager;
    static uint32_t s_context;
    static uint32_t s_nextId;  // process-wide: an id never names another object

    SdkColorLibrary library_;
    uint32_t useCounter_ = 1;
    std::map<uint32_t, std::unique_ptr<SdkColorTransform>> objects_;
    SdkColorCacheControl control_;
};

// The combined-transform slot of a colour mode: 1 for mode 2, 2 for mode 3, 3 for mode 4; 0 otherwise.
int32_t ModeToSlot(int32_t mode);

}  // namespace TethrixSdk
