#pragma once
// Stands in for the image layer's factory: reads the first 8192 bytes of the file through the
// source, marks a file that starts with FF D8 as JPEG (kind 1), and opens a FakeFileImage that
// serves the image's sound files. Fails on demand. Installed while it lives.
#include <cstdint>
#include <vector>

#include "raw_image/image/SdkImageFactory.h"
#include "sdk_base/status/SdkStatus.h"
#include "tests/support/camera_sdk/FakeFileImage.h"
#include "tests/support/sdk_base/ScriptedStatus.h"

namespace TethrixSdk {

class FakeImageFactory : public SdkImageFactory {
public:
    static constexpr uint32_t kHeadBytes = 8192;

    FakeImageFactory();
    ~FakeImageFactory() override;
    FakeImageFactory(const FakeImageFactory&) = delete;
    FakeImageFactory& operator=(const FakeImageFactory&) = delete;

    // The next creations fail with `status`, a status or a raw code (success: they succeed again).
    template <class Answer>
    void FailWith(Answer status) {
        failure_ = ScriptedStatus(status);
    }
    int Calls() const { return calls_; }
    // The images created so far, in order (destroyed ones included: compare, do not use).
    const std::vector<FakeFileImage*>& Created() const { return created_; }

    SdkStatus CreateForFile(SdkSource& source, int32_t index, int32_t kind, SdkImageDescriptor* imageDescriptor,
                            uint32_t sourceKind, const SdkDriverSettings* settings,
                            SdkSourceDescriptor* sourceDescriptor, SdkImage*& image,
                            const SdkImageEntry& entry) override;

private:
    SdkImageFactory* previous_;
    SdkStatus failure_ = sdk_status::kOk;
    int calls_ = 0;
    std::vector<FakeFileImage*> created_;
};

}  // namespace TethrixSdk
