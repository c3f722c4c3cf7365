#pragma once
// Writes a rendered image as a big-endian TIFF file: one uncompressed strip of 8- or 16-bit
// samples, a 160 x 120 thumbnail in IFD 1, a private IFD with the camera-settings text, the
// Exif IFD, an optional GPS IFD, the IPTC record, the output profile, and white margins when
// the picture is padded into a box. The file is written beside the target and takes its
// place only when everything was written, so a failure leaves the old file (if any) alone.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camera_images/export/ExportImage.h"
#include "foundation/BlockOMemory.h"

namespace PictavelCore {

class File;

class ExportTIFFImage : public ExportImage {
public:
    static constexpr int32_t kThumbnailWidth = 160;
    static constexpr int32_t kThumbnailHeight = 120;

    ExportTIFFImage(ImageRendering* rendering, const FilePathSpec& target, PixelArray* output);
    ~ExportTIFFImage() override;

    // Nothing happens without a rendering and an output array. Failures are thrown as
    // OrxError (2807 an output profile neither gray nor RGB, 2804 scaling or a file over
    // 4 GiB, 1802 the target, 1812 writing) or PTErrorCodes; the target is then untouched.
    void SaveFile() override;

    virtual void WriteIFD0(int32_t next);
    virtual void WriteThumbnailIFD();
    virtual void WriteExifIFD();
    virtual void WritePrivateIFD();
    // Builds the header block (when not built yet) and writes it.
    virtual void WriteHeader(File& file);
    virtual void WriteStrips(File& file);
    virtual void WriteScaledStrips(File& file);
    virtual void WriteWhiteLinesOnTopOrBottom(File& file, int32_t count, BlockOMemory& line);

    // The colour code of the private IFD's tag 3303.
    int32_t ColourCode() const;

private:
    // Step 3 of saving: samples and pixel type of the output. 2807 for an output profile
    // whose space is neither gray nor RGB.
    void ChooseOutputFormat();
    void PrepareThumbnail();
    void BuildHeader();
    uint64_t MainImageBytes() const;
    int32_t OutputWidth() const;
    int32_t OutputHeight() const;
    void WriteRow(File& file, uint8_t* row, uint64_t bytes, bool reportAs1812);
    void FeedThumbnail(const uint8_t* row);

    std::vector<uint8_t> profile_;
    std::vector<uint8_t> iptcBlock_;
    bool headerBuilt_ = false;
};

}  // namespace PictavelCore
