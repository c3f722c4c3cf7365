#pragma once
// Camera raw images over a simulated driver plug-in: the driver of one kind opened as the image
// pool opens it, SimRaw files of the presets in a scratch folder, a fake clock. After every
// test the plug-in holds no reference and saw no misuse.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "camera_images/proimage/ProImage.h"
#include "foundation/OrxErrp.h"
#include "imaging/ImagePool.h"
#include "platform/Clock.h"
#include "platform/testing/FakeClock.h"
#include "sim/plugins/client/SimPlugin.h"
#include "sim/simraw/SimRawPresets.h"
#include "sim/simraw/SimRawWriter.h"
#include "tests/support/common/ScratchFolder.h"

namespace proimagetest {

using PictavelCore::ProImage;

// The IPTC data set of the caption (2:120) in the image's record.
inline constexpr int32_t kCaption = 38;

using AttributeChange = std::function<void(simraw::SimRawAttributes&)>;

inline std::vector<uint8_t> Picture(const std::string& preset, const AttributeChange& change = {}, int32_t width = 64,
                                    int32_t height = 48, const std::string& date = "2026:01:01 12:00:00") {
    simraw::SimRawPicture p;
    p.width = width;
    p.height = height;
    p.date = date;
    p.model = simraw::SimRawPresets::Model(preset);
    p.attributes = simraw::SimRawPresets::Attributes(preset, p, simraw::SimRawIdentity{});
    if (change) change(p.attributes);
    return simraw::SimRawWriter::Write(p);
}

// The code of the OrxErrp that `call` throws; 0 when it throws nothing.
inline int32_t Code(const std::function<void()>& call) {
    try {
        call();
    } catch (const OrxErrp& error) {
        return error->GetCode();
    }
    return 0;
}

class ProImageFixture : public ::testing::Test {
protected:
    explicit ProImageFixture(const char* module = "TLXGen4Body.dll", int32_t kind = ProImage::kGen4Body)
        : sim(module), kind_(kind) {
        sim.Reset();
        OpenDriver(kind_);
    }
    ~ProImageFixture() override {
        EXPECT_EQ(sim.LiveRefs(), 0) << "references left in the plug-in";
        EXPECT_EQ(sim.Misuse(), 0);
        CloseDriver(kind_);
        delete PictavelCore::ImagePool::Peek();
    }

    static void OpenDriver(int32_t kind) {
        if (kind == ProImage::kGen3Body) ProImage::OpenGen3BodyDriver();
        if (kind == ProImage::kOmniBack) ProImage::OpenOmniBackDriver();
        if (kind == ProImage::kGen4Body) ProImage::OpenGen4BodyDriver();
    }
    static void CloseDriver(int32_t kind) {
        if (kind == ProImage::kGen3Body) ProImage::CloseGen3BodyDriver();
        if (kind == ProImage::kOmniBack) ProImage::CloseOmniBackDriver();
        if (kind == ProImage::kGen4Body) ProImage::CloseGen4BodyDriver();
    }

    std::string File(const std::string& preset, const AttributeChange& change = {}, const std::string& name = "",
                     int32_t width = 64, int32_t height = 48) {
        const auto bytes = Picture(preset, change, width, height);
        return scratch_.Write(name.empty() ? preset + ".DCR" : name, std::string(bytes.begin(), bytes.end()));
    }
    OrxRef<ProImage> Image(const std::string& path) {
        return OrxRef<ProImage>(new ProImage(PictavelCore::FilePathSpec(path), kind_));
    }
    OrxRef<ProImage> Opened(const std::string& path) {
        OrxRef<ProImage> image = Image(path);
        EXPECT_EQ(image->Open(), 0) << path;
        return image;
    }
    std::vector<qlnxsim::SimAttributeWrite> Journal() const { return sim.AttributeJournal(); }
    // The ids of the journal, in order.
    std::vector<int32_t> WrittenIds() const {
        std::vector<int32_t> ids;
        for (const auto& w : sim.AttributeJournal()) ids.push_back(w.id);
        return ids;
    }

    Platform::FakeClock clock_{1000, 1700000000};
    Platform::ScopedClock useClock_{clock_};
    ScratchFolder scratch_;
    qlnxsim::SimPlugin sim;
    int32_t kind_;
};

}  // namespace proimagetest
