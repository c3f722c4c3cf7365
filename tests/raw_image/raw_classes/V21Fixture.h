#pragma once
// Small V21 raw files over an in-memory source, opened by the factory, and the image and pipeline
// behind them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "raw_image/pipeline/SdkPipelineV21.h"
#include "raw_image/raw_classes/SdkImageV21.h"
#include "sim/rawgen/RawFileBuilder.h"
#include "tests/raw_image/image/ImageFixture.h"

namespace TethrixSdk::v21test {

using Hook = std::function<void(rawgen::TiffBuilder&, const rawgen::RawFileLayout&)>;

// A 48 x 32 file of a seeded scene; `change` adjusts its options.
inline rawgen::RawFileBuilder File(const std::function<void(rawgen::RawFileOptions&)>& change = nullptr)
{
    rawgen::RawFileBuilder builder = rawgen::RawFileBuilder::RawV21();
    rawgen::RawFileOptions& o = builder.Options();
    o.width = 48;
    o.height = 32;
    o.thumbnailWidth = 12;
    o.thumbnailHeight = 8;
    o.scene = rawgen::SceneSpec{};
    o.scene->noise = 16;
    if (change) change(o);
    return builder;
}

// A maker-IFD tag replaced (or added) by a hook.
inline Hook MakerTag(uint16_t tag, uint16_t type, std::vector<uint32_t> values)
{
    return [=](rawgen::TiffBuilder& t, const rawgen::RawFileLayout& l) {
        t.Ifd(l.maker).Remove(tag);
        t.Ifd(l.maker).Add(tag, type, values);
    };
}

inline Hook WithoutMakerTag(uint16_t tag)
{
    return [=](rawgen::TiffBuilder& t, const rawgen::RawFileLayout& l) {
        t.Ifd(l.maker).Remove(tag);
        t.Ifd(l.maker).PadToEntries(9);
    };
}

class RawClassTest : public rawiotest::ImageTest {
protected:
    rawiotest::Opened OpenV21(rawgen::RawFileBuilder builder, const Hook& hook = nullptr,
                              FakeSdkSource::Role role = FakeSdkSource::Role::Folder)
    {
        if (hook) builder.MutateTiff(hook);
        file_ = builder.Build();
        builder_ = builder;
        source_ = &Source(role);
        entry_ = source_->AddEntry("IMG_0001.TIF", file_, 0);
        return Open(*source_, entry_);
    }

    static SdkImageV21& V21(const rawiotest::Opened& opened) { return static_cast<SdkImageV21&>(*opened.image); }
    static SdkPipelineV21& Pipeline(const rawiotest::Opened& opened)
    {
        return static_cast<SdkPipelineV21&>(*opened.image->Pipeline());
    }

    std::vector<uint8_t> file_;
    rawgen::RawFileBuilder builder_ = rawgen::RawFileBuilder::RawV21();
    FakeSdkSource* source_ = nullptr;
    int32_t entry_ = 0;
};

}  // namespace TethrixSdk::v21test
