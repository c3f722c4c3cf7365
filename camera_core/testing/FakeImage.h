#pragma once
// An image as a capture sees it, scripted by a test: its rectangles by key, its setting values,
// the status of Open, its own processing parameters and colour, and a render that asks the
// progress listener and stops as a real one does. It writes down what it was asked. An image
// over a plug-in IO reference reads the file's first bytes when it opens, and frees the
// reference when it closes or goes, as the camera raw image does.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/BBPlugIn.h"
#include "foundation/OrxRef.h"
#include "imaging/ImageProcessParam.h"
#include "imaging/testing/MinimalImage.h"

namespace TethrixCore::testing {

struct FakeImageScript {
    std::map<int32_t, PictavelCore::PTRect> resolutions{{1, PictavelCore::PTRect(0, 0, 2999, 1999)},
                                                        {2, PictavelCore::PTRect(0, 0, 1499, 999)},
                                                        {4, PictavelCore::PTRect(0, 0, 749, 499)}};
    std::vector<int32_t> settingValues{0, 1, 2};
    int32_t openStatus = 0;
    bool color = true;
    PictavelCore::ImageProcessParam ownParam;
    // The render fails with this code (an OrxError) when not 0.
    int32_t renderFailure = 0;
    // Bytes Open reads through the IO reference; 0 reads nothing.
    uint32_t headerBytes = 8;
};

class FakeImage : public PictavelCore::testing::MinimalImage {
public:
    // An image over the IO reference `io` of `plugin` (it owns the reference), or on `path`.
    FakeImage(const FakeImageScript& script, const OrxRef<PictavelCore::BBPlugIn>& plugin, QLNXRef io,
              const PictavelCore::FilePathSpec& path);
    ~FakeImage() override;

    int32_t Open() override;
    void Close() override;
    std::map<int32_t, PictavelCore::PTRect> GetResolutions() override { return script_.resolutions; }
    std::vector<int32_t> GetSettingValues() override { return script_.settingValues; }
    bool IsColor() override { return script_.color; }
    bool SetProcessParam(const PictavelCore::ImageProcessParam& param) override;
    int32_t ValidateProcessParam(const PictavelCore::ImageProcessParam& param) override;
    void WriteAllMetaDataToFile() override;
    // Asks the listener at 0, 50 and 100; 1711 when it says stop.
    void Render(const PictavelCore::ImageProcessParam& param, PictavelCore::PixelArray* destination, bool useCrop,
                PictavelCore::ProgressCB* progress, int32_t subsample) override;

    // What it was asked, a line each: "Open", "Close", "Render 4", "Validate", "SetProcessParam",
    // "WriteAllMetaDataToFile".
    std::vector<std::string> calls;
    // The bytes Open read through the IO reference.
    std::vector<uint8_t> header;
    std::vector<PictavelCore::ImageProcessParam> setParams;
    std::vector<PictavelCore::ImageProcessParam> renderParams;
    std::vector<PictavelCore::ImageProcessParam> validatedParams;
    QLNXRef GetIORef() const { return io_; }

private:
    void FreeIORef();

    FakeImageScript script_;
    OrxRef<PictavelCore::BBPlugIn> plugin_;
    QLNXRef io_ = 0;
};

}  // namespace TethrixCore::testing
