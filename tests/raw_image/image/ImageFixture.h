#pragma once
// Images of generated files over an in-memory source: the files live in a FakeSdkSource, which
// the images find through the tests' handle lookup, and the factory opens them with the driver
// settings the test chooses (the built-in ones unless it changes them).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "raw_image/image/SdkImageBase.h"
#include "sdk_base/source/SdkDriverSettings.h"
#include "sdk_base/source/SdkImageEntry.h"
#include "sdk_base/status/SdkStatus.h"
#include "sim/rawgen/RawFileBuilder.h"
#include "tests/support/raw_image/FakeSdkSource.h"
#include "tests/support/raw_image/TestHandleLookup.h"

namespace TethrixSdk::rawiotest {

// The result of one factory run.
struct Opened {
    SdkStatus status = sdk_status::kOk;
    std::unique_ptr<SdkImageBase> image;
    SdkImageDescriptor descriptor{};
};

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override { settings_.SetBuiltInConstants(); }

    FakeSdkSource& Source(FakeSdkSource::Role role = FakeSdkSource::Role::Folder)
    {
        sources_.push_back(std::make_unique<FakeSdkSource>(role));
        return *sources_.back();
    }

    Opened Open(FakeSdkSource& source, int32_t entry, int32_t kind = -1)
    {
        Opened result;
        SdkImageEntry record{};
        uint32_t size = 0;
        const SdkStatus info = source.GetImageInfo(entry, &size, nullptr, nullptr);
        record.kind = kind >= 0 ? kind : source.Kind(entry);
        record.size = size;
        record.attributes = source.Attributes(entry);
        result.status = SdkImageBase::CreateForFile(source, entry, record.kind, &result.descriptor, &settings_,
                                                    source.Descriptor(), result.image, record);
        // A fault a test scripts into the entry's information reaches the open, which passes it on.
        EXPECT_TRUE(info == sdk_status::kOk || result.status == info);
        return result;
    }

    // A file of `bytes` in a new folder source, opened.
    Opened OpenBytes(std::vector<uint8_t> bytes, int32_t kind = 0,
                     FakeSdkSource::Role role = FakeSdkSource::Role::Folder)
    {
        FakeSdkSource& source = Source(role);
        const int32_t entry = source.AddEntry("IMG_0001.TIF", std::move(bytes), kind);
        return Open(source, entry);
    }

    Opened OpenFamily0(rawgen::RawFileBuilder builder) { return OpenBytes(builder.Build()); }

    static rawgen::RawFileBuilder Family0(uint32_t width = 64, uint32_t height = 48, bool colour = true)
    {
        rawgen::RawFileBuilder builder = rawgen::RawFileBuilder::Family0Raw();
        builder.Options().width = width;
        builder.Options().height = height;
        builder.Options().colourThumbnail = colour;
        return builder;
    }

    TestHandleLookup handles_;
    SdkDriverSettings settings_{};
    std::vector<std::unique_ptr<FakeSdkSource>> sources_;
};

inline std::string Tag(const char (&colourSpace)[4]) { return std::string(colourSpace, 4); }

}  // namespace TethrixSdk::rawiotest
