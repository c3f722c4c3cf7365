#pragma once
// The raw image layer's tests run without the C interface, whose tables give sources and images
// their handles. While a TestHandleLookup lives, SdkHandleLookup finds the sources and images
// added here instead; a FakeSdkSource of a role adds itself for its lifetime.
#include <cstdint>

namespace TethrixSdk {

class SdkImage;
class SdkSource;

class TestHandleLookup {
public:
    TestHandleLookup();
    ~TestHandleLookup();
    TestHandleLookup(const TestHandleLookup&) = delete;
    TestHandleLookup& operator=(const TestHandleLookup&) = delete;

    // The handle now found for the object (never 0, never given twice).
    static int32_t AddSource(SdkSource* source);
    static int32_t AddImage(SdkImage* image);
    // The handle is found no more.
    static void Remove(int32_t handle);

private:
    static SdkSource* FindSource(int32_t handle);
    static SdkImage* FindImage(int32_t handle);
};

}  // namespace TethrixSdk
