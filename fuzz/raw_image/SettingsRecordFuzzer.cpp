// Puts arbitrary bytes in place of the 58-byte settings record (tag 1021) of a small raw file,
// opens it, reads its white balance back, changes the settings and saves them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <tethrix_sdk.h>
#include "fuzz/raw_image/BuiltInSettings.h"
#include "raw_image/image/SdkImageBase.h"
#include "sdk_base/source/SdkDriverSettings.h"
#include "sdk_base/source/SdkImageEntry.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/rawgen/RawFileBuilder.h"
#include "sim/rawgen/SavedSettingsBuilder.h"
#include "tests/support/raw_image/FakeSdkSource.h"

using namespace TethrixSdk;

namespace {

// Each step only has to stay inside the file and the record; whether it succeeds on an arbitrary
// record does not matter.
constexpr const char* kAnyStepFails = "a fuzzed record may be refused at any step";

struct Fixture {
    std::vector<uint8_t> file;
    uint32_t recordAt = 0;
};

const Fixture& File()
{
    static const Fixture fixture = [] {
        rawgen::RawFileBuilder builder = rawgen::RawFileBuilder::RawV21();
        builder.Options().width = 24;
        builder.Options().height = 16;
        builder.Options().thumbnailWidth = 6;
        builder.Options().thumbnailHeight = 4;
        builder.Options().develop.savedSettings = rawgen::SavedSettingsBuilder{}.Build();
        Fixture f;
        f.file = builder.Build();
        // The record is the only 58-byte value; find it by its bytes.
        const std::vector<uint8_t> record = rawgen::SavedSettingsBuilder{}.Build();
        const auto at = std::search(f.file.begin(), f.file.end(), record.begin(), record.end());
        f.recordAt = static_cast<uint32_t>(at - f.file.begin());
        return f;
    }();
    return fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const SdkDriverSettings* settings = fuzzing::BuiltInSettings();
    const Fixture& fixture = File();
    std::vector<uint8_t> file = fixture.file;
    std::copy(data, data + std::min<size_t>(size, 58), file.begin() + fixture.recordAt);
    FakeSdkSource source(FakeSdkSource::Role::Folder);
    const int32_t entry = source.AddEntry("A.TIF", std::move(file), 0);
    SdkImageEntry record{};
    SdkImageDescriptor descriptor{};
    std::unique_ptr<SdkImageBase> image;
    if (SdkImageBase::CreateForFile(source, entry, 0, &descriptor, settings, source.Descriptor(), image, record) != 0 ||
        !image)
        return 0;
    uint8_t balance[20] = {};
    sdk_status::Ignore(image->GetExtension(20, balance), kAnyStepFails);
    sdk_status::Ignore(image->SaveProcessParameters(), kAnyStepFails);
    sdk_status::Ignore(image->SetRotateType(90.0f), kAnyStepFails);
    sdk_status::Ignore(image->SetExtension(38, 7, 8, 9, 0, 0), kAnyStepFails);
    sdk_status::Ignore(image->SaveProcessParameters(), kAnyStepFails);
    return 0;
}
