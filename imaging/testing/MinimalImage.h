#pragma once
// An image that supplies only what every concrete image must: the pure operations of the image
// table, with neutral answers. Everything else is the base class's, so tests see its behaviour.
#include "imaging/Image.h"

namespace PictavelCore::testing {

class MinimalImage : public Image {
public:
    explicit MinimalImage(const FilePathSpec& path) : Image(path) {}

    ImageProcessParam GetCameraProcessParam() override { return ImageProcessParam(); }
    ImageProcessParam GetAutoProcessParam() override { return ImageProcessParam(); }
    ImageProcessParam GetCustomProcessParam() override { return ImageProcessParam(); }
    int32_t GetCaptureTime() override { return captureTime_; }
    void Render(const ImageProcessParam&, PixelArray*, bool, ProgressCB*, int32_t) override {}
    void RenderLevel2(const ImageProcessParam&, PixelArray*) override {}
    int32_t MapRectForRotation(const PTRect& in, float, PTRect& out, float) override {
        out = in;
        return 0;
    }
    int32_t ValidateProcessParam(const ImageProcessParam&) override { return 0; }
    bool EnsureAttributesLoaded() override { return true; }
    void OnExportStripRendered() override {}
    bool GetJPEGQuantTable(int32_t, int32_t, int32_t, QuantTable&, int32_t&) override { return false; }
    bool SupportsOptionD() override { return false; }
    bool PrepareJPEGQuantTable(int32_t, int32_t, int32_t, QuantTable&, int32_t&) override { return false; }
    int32_t EnsureOpen() override { return IsOpen() ? 0 : Open(); }

    // What a concrete image fills from its file.
    void SetCaptureTime(int32_t seconds) { captureTime_ = seconds; }
    void SetDateText(const std::string& text) { dateText_ = text; }
    void SetTexts(const std::string& title, const std::string& model, const std::string& serial,
                  const std::string& firmware, const std::string& settings) {
        titleText_ = title;
        cameraModel_ = model;
        serialNumber_ = serial;
        firmwareVersion_ = firmware;
        cameraSettingsText_ = settings;
    }
    void SetImageNumber(int32_t number) { imageNumber_ = number; }
    void SetRightsText(const std::string& text) { rightsText_ = text; }
    void SetColorImage(bool color) { colorImage_ = color; }
    void SetLevels(const Triple32& limits, float gap) {
        levelLimits_ = limits;
        levelGap_ = gap;
        levelsOffered_ = true;
    }
    void SetColorSpaceName(const std::string& name) { colorSpaceName_ = name; }
    void SetSharpenTriples(const std::array<Triple32, 4>& triples) { sharpenTriples_ = triples; }
    void SetKind(int32_t kind) { kind_ = kind; }
};

}  // namespace PictavelCore::testing
