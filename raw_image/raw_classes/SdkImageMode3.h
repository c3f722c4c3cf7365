#pragma once
// The image of a wide camera TIFF file (wider than 512 pixels, of a known model) whose raster is
// 8-bit red, green and blue behind the header. It is read as a camera JPEG file's TIFF structure
// is, renders the stored pixels as they are, and offers nothing beyond that: no white-balance
// file, no saved settings, no exposure adjustment and no class capabilities. Its IPTC record and
// resolution live in the TIFF entries, as in the plain image.
#include "raw_image/raw_classes/SdkJpegImage.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkImageMode3 : public SdkJpegImage {
public:
    SdkImageMode3(const SdkSourceDescriptor* source, const SdkDriverSettings* settings);

    SdkStatus SaveProcessParameters() override;
    SdkStatus WriteWhiteBalanceFile(const char* path, const char* description) override;
    SdkStatus StoreIptcBlock(uint32_t newLength) override;
    SdkStatus LoadIptcBlock(const SdkTiffHeader& header) override;
    SdkStatus WriteResolution() override;
    SdkStatus SetCapabilities(int32_t colourFlag) override;
    SdkStatus CreatePipeline() override;
    SdkStatus ReportUnknownModel() override;
    SdkStatus MapStatus(SdkStatus status) override;
    SdkStatus NotSupported() override;
    SdkStatus ResetJpegState() override;

private:
    void SetWideDefaults();
};

}  // namespace TethrixSdk
