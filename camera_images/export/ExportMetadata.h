#pragma once
// The metadata an export gathers from its image, shared by the TIFF and the JPEG exporter:
// the Exif block read from the image's file and completed by the exporter, the IPTC record
// (a copy of the image's), the copyright text kept in step between Exif 33432 and IPTC 2:116,
// the sound file names, and the Exif and GPS IFDs built into the TIFF builder.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/PTRect.h"
#include "imaging/metadata/Exif.h"
#include "imaging/metadata/IPTCNAARecord2.h"

namespace PictavelCore {

class Image;
class TiffBuilder;

class ExportMetadata {
public:
    // The exporter kinds: the TIFF file and the JPEG exporter's Exif block.
    enum Kind : int32_t { kTiff = 0, kJpeg = 1 };
    // What AddExifIFD needs of the export besides the image.
    struct ExifRequest {
        int32_t kind = kTiff;
        PTRect output;             // the written picture
        int32_t resolution = 300;  // pixels per unit
        int32_t tiffUnit = 2;      // 2 inch, 3 centimetre
        int32_t samplesPerPixel = 3;
    };

    static const char* const kSoftwareName;

    // Takes a copy of the image's IPTC record (an empty one without an image).
    explicit ExportMetadata(Image* image);
    ExportMetadata(const ExportMetadata&) = delete;
    ExportMetadata& operator=(const ExportMetadata&) = delete;
    ~ExportMetadata();

    // 3 (centimetre) for unit 1, 2 (inch) for every other unit.
    static int32_t TiffResolutionUnit(int32_t unit) { return unit == 1 ? 3 : 2; }

    // Tag 272: the image's model ("Unknown" when empty), prefixed "Talvo " when the make is
    // exactly "Talvo" and the model does not name it.
    void AddModelTag(TiffBuilder& builder, Image& image);
    // Exif 40964 from the file names of the image's sounds, each ended by a NUL.
    void AddSoundFileNames(Image& image);
    // The Exif IFD as IFD `ifd`: the source file's Exif data completed by the export's own.
    // 0, or the status of a source IFD the block could not read; the IFD is made either way,
    // with the entries of the IFDs that could be read.
    int32_t AddExifIFD(TiffBuilder& builder, int32_t ifd, Image& image, const ExifRequest& request);
    // AddExifIFD in two steps: the source read and completed (its copyright, GPS and sound file
    // names known from then on), then the entries put into the builder as IFD `ifd`.
    int32_t ReadExif(Image& image, const ExifRequest& request);
    void AddExifEntries(TiffBuilder& builder, int32_t ifd);
    // The source's GPS IFD as IFD `ifd`, when AddExifIFD found it usable.
    int32_t AddGPSIFD(TiffBuilder& builder, int32_t ifd);
    void AddEntriesToIFD(TiffBuilder& builder, const std::vector<ExifEntry>& entries, int32_t ifd);
    // The record's Copyright Notice (2:116) becomes the copyright text; a record without one
    // receives the copyright text, when there is one (at most 128 bytes).
    void CopyrightToIPTC();

    Exif& GetExif() { return exif_; }
    IPTCNAARecord2& GetIPTCRecord() { return iptc_; }
    const std::string& GetCopyright() const { return copyright_; }
    void SetCopyright(const std::string& text) { copyright_ = text; }
    bool IsGPSPresent() const { return gpsPresent_; }
    const std::vector<char>& GetSoundNames() const { return soundNames_; }

private:
    void LoadSource(Image& image);
    void AddExportEntries(const ExifRequest& request);
    void AddISOSpeedFromExposureIndex();
    std::vector<ExifEntry> ExifGroupEntries() const;

    Exif exif_;
    IPTCNAARecord2 iptc_;
    std::string copyright_;
    std::vector<char> soundNames_;
    bool gpsPresent_ = false;
};

}  // namespace PictavelCore
