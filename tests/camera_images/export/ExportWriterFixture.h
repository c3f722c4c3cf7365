#pragma once
// Exports of the test picture through the writers, into a scratch folder: one call per file,
// the settings as a record. Also a bounds-checked reader of the written files: the IFDs of a
// TIFF (every offset visited once) and the segments of a JPEG.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "camera_images/export/ExportImageArray.h"
#include "camera_images/export/ExportJPEGImage.h"
#include "camera_images/export/ExportTIFFImage.h"
#include "foundation/OrxErrp.h"
#include "imaging/ColorEngine.h"
#include "imaging/Image.h"
#include "imaging/ImagePool.h"
#include "imaging/ImageRendering.h"
#include "imaging/PTErrorCodes.h"
#include "tests/camera_images/export/ExportTestImage.h"
#include "tests/support/common/ScratchFolder.h"

namespace exporttest {

using PictavelCore::BlockOMemoryBase;
using PictavelCore::ColorEngine;
using PictavelCore::ExportImage;
using PictavelCore::ExportImageArray;
using PictavelCore::ExportJPEGImage;
using PictavelCore::ExportSettings;
using PictavelCore::ExportTIFFImage;
using PictavelCore::FilePathSpec;
using PictavelCore::Image;
using PictavelCore::ImagePool;
using PictavelCore::ImageProcessParam;
using PictavelCore::ImageRendering;
using PictavelCore::PTErrorCodes;
using PictavelCore::PTRect;

struct ExportCase {
    std::string label;
    int32_t format = 0;  // 0 TIFF, 1 JPEG
    int32_t width = 120;
    int32_t height = 80;
    int32_t bytesPerSample = 1;
    int32_t colorMode = 1;  // 1 the linear copy, 2 gray, 0 through the output profile
    bool colour = true;
    bool scaling = false;
    int32_t scalingMode = 0;
    int32_t percent = 100;
    int32_t boxWidth = 0, boxHeight = 0;
    bool gps = false;
    bool farSubIfd = false;   // the source's first SubIFD past the bytes the Exif reader buffers
    int32_t iptcLength = 0;   // 0: the image's fresh record
    uint32_t iptcUsed = 0;    // not 0: a record grown to datasets of this many bytes
    std::string profileName;  // the output profile
    bool imprint = false;
    int32_t qualityKind = 0;
    int32_t resolutionUnit = 0;
    std::string settingsText;  // empty: the image's own
    std::string comment = "A still life";
    bool noise = false;           // noise in place of the formula
    bool flat = false;            // one grey in place of the formula
    PTRect crop;                  // the rendering's crop; empty: the whole picture
    bool cameraCropRules = true;  // the picture refuses crops as a camera raw image does
    float rotation = 0.0f;
    PTRect viewCrop;              // not empty: set through ImageRendering::SetCrop, in the rotated view
    bool refuseOddCrops = false;  // the picture refuses parameters whose crop is odd
};

// In one read: files of several megabytes are read in a blink, also under the sanitizers.
inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::vector<uint8_t> bytes(size_t(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    bytes.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

inline uint16_t Be16(const std::vector<uint8_t>& b, uint64_t at) {
    if (at + 2 > b.size()) {
        ADD_FAILURE() << "read past the end at " << at;
        return 0;
    }
    return uint16_t(b[at] << 8 | b[at + 1]);
}
inline uint32_t Be32(const std::vector<uint8_t>& b, uint64_t at) {
    if (at + 4 > b.size()) {
        ADD_FAILURE() << "read past the end at " << at;
        return 0;
    }
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

struct FileEntry {
    uint16_t tag = 0, type = 0;
    uint32_t count = 0, value = 0;
};

// The IFDs of a big-endian TIFF (or Exif block) from `base`, following next links and the
// pointer tags; fails the test when an offset is visited twice or lies outside the bytes.
class TiffWalker {
public:
    TiffWalker(const std::vector<uint8_t>& bytes, uint64_t base = 0) : b_(bytes), base_(base) {
        EXPECT_EQ(Be16(b_, base_), 0x4D4D);
        EXPECT_EQ(Be16(b_, base_ + 2), 42);
        uint32_t ifd = Be32(b_, base_ + 4);
        while (ifd != 0 && Visit(ifd)) {
            chain_.push_back(ifd);
            ifd = Next(ifd);
        }
        for (uint32_t start : std::vector<uint32_t>(chain_)) FollowPointers(start);
    }
    const std::vector<uint32_t>& Chain() const { return chain_; }
    std::vector<FileEntry> Entries(uint32_t ifd) const {
        std::vector<FileEntry> out;
        const uint16_t n = Be16(b_, base_ + ifd);
        for (uint16_t i = 0; i < n; ++i) {
            const uint64_t e = base_ + ifd + 2 + 12ull * i;
            out.push_back({Be16(b_, e), Be16(b_, e + 2), Be32(b_, e + 4), Be32(b_, e + 8)});
        }
        return out;
    }
    bool Has(uint32_t ifd, uint16_t tag) const {
        for (const FileEntry& e : Entries(ifd))
            if (e.tag == tag) return true;
        return false;
    }
    FileEntry Find(uint32_t ifd, uint16_t tag) const {
        for (const FileEntry& e : Entries(ifd))
            if (e.tag == tag) return e;
        ADD_FAILURE() << "no tag " << tag << " in the IFD at " << ifd;
        return {};
    }
    uint32_t Number(uint32_t ifd, uint16_t tag) const {
        const FileEntry e = Find(ifd, tag);
        return e.type == 3 ? e.value >> 16 : e.value;
    }
    uint32_t Next(uint32_t ifd) const { return Be32(b_, base_ + ifd + 2 + 12ull * Be16(b_, base_ + ifd)); }
    const std::set<uint32_t>& Visited() const { return visited_; }

private:
    bool Visit(uint32_t ifd) {
        EXPECT_TRUE(visited_.insert(ifd).second) << "IFD offset " << ifd << " visited twice";
        if (visited_.count(ifd) && visited_.size() > 64) return false;
        const uint64_t at = base_ + ifd;
        if (at + 2 > b_.size() || at + 2 + 12ull * Be16(b_, at) + 4 > b_.size()) {
            ADD_FAILURE() << "IFD at " << ifd << " outside the file";
            return false;
        }
        // Every out-of-line value lies inside the bytes.
        for (const FileEntry& e : Entries(ifd)) {
            const uint64_t size = uint64_t(TypeSize(e.type)) * e.count;
            if (size > 4) {
                EXPECT_LE(base_ + e.value + size, b_.size()) << "tag " << e.tag;
            }
        }
        return true;
    }
    void FollowPointers(uint32_t ifd) {
        for (const FileEntry& e : Entries(ifd)) {
            if (e.tag != 34665 && e.tag != 34853 && e.tag != 40965 && e.tag != 33424) continue;
            if (visited_.count(e.value)) {
                ADD_FAILURE() << "pointer tag " << e.tag << " leads to IFD " << e.value << " again";
                continue;
            }
            if (Visit(e.value)) FollowPointers(e.value);
        }
    }
    static uint32_t TypeSize(uint16_t type) {
        switch (type) {
            case 3:
            case 8:
                return 2;
            case 4:
            case 9:
                return 4;
            case 5:
            case 10:
            case 11:
            case 12:
                return 8;
            default:
                return 1;
        }
    }

    const std::vector<uint8_t>& b_;
    uint64_t base_;
    std::vector<uint32_t> chain_;
    std::set<uint32_t> visited_;
};

struct Segment {
    uint8_t marker = 0;
    uint64_t offset = 0;  // of the marker's FF
    uint32_t length = 0;  // the length field (0 for SOI, EOI)
};

// The segments up to SOS, then EOI at the end; fails on anything malformed.
inline std::vector<Segment> JpegSegments(const std::vector<uint8_t>& b) {
    std::vector<Segment> out;
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) {
        ADD_FAILURE() << "no SOI";
        return out;
    }
    out.push_back({0xD8, 0, 0});
    uint64_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) {
            ADD_FAILURE() << "no marker at " << at;
            return out;
        }
        const uint8_t marker = b[at + 1];
        const uint32_t length = Be16(b, at + 2);
        out.push_back({marker, at, length});
        if (marker == 0xDA) break;
        at += 2 + uint64_t(length);
    }
    if (b.size() >= 2 && b[b.size() - 2] == 0xFF && b[b.size() - 1] == 0xD9) out.push_back({0xD9, b.size() - 2, 0});
    return out;
}

inline std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    return names;
}

class ExportWriterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Image::OpenScaleModule();
        ColorEngine::Get(0, 1);
    }
    void TearDown() override {
        Image::CloseScaleModule();
        delete ImagePool::Peek();
    }

    // The picture of a case, made once per export.
    OrxRef<ExportTestImage> Picture(const ExportCase& c) {
        const std::string source =
            folder_ / (std::string(c.gps ? "source-gps" : "source") + (c.farSubIfd ? "-far.tif" : ".tif"));
        WriteExifSource(source, c.gps, c.farSubIfd);
        OrxRef<ExportTestImage> image(new ExportTestImage(c.width, c.height, source, c.colour));
        if (c.iptcLength) image->SetIptcBlockLength(uint16_t(c.iptcLength));
        if (c.iptcUsed) image->FillIptcTo(c.iptcUsed);
        if (c.imprint) image->SetImprint("Studio Nord 2026");
        if (!c.settingsText.empty()) image->SetSettingsText(c.settingsText);
        image->SetComment(c.comment);
        image->SetNoise(c.noise);
        image->SetFlat(c.flat);
        image->SetCameraRules(c.cameraCropRules);
        image->RefuseOddCrops(c.refuseOddCrops);
        return image;
    }

    ImageProcessParam Parameters(const ExportCase& c) {
        ImageProcessParam param;
        param.colorMode = c.colorMode;
        param.outputProfileName = c.profileName;
        param.crop = c.crop;
        param.rotation = c.rotation;
        return param;
    }

    // Exports the case to `target`; answers the thrown code, 0 on success.
    int32_t Export(const ExportCase& c, const std::string& target, ExportImageArray* rendered = nullptr) {
        OrxRef<ExportTestImage> image = Picture(c);
        image_ = image;
        ImageRendering rendering(OrxRef<Image>(image.Get()), Parameters(c));
        ExportImageArray output;
        output.SetBytesPerSample(c.bytesPerSample);
        output.SetSamplesPerPixel(c.colour ? 3 : 1);
        exporter_.reset();
        if (c.format == 0)
            exporter_ = std::make_unique<ExportTIFFImage>(&rendering, FilePathSpec(target), &output);
        else
            exporter_ = std::make_unique<ExportJPEGImage>(&rendering, FilePathSpec(target), &output);
        ExportImage* exporter = exporter_.get();
        ExportSettings settings;
        settings.scaling = c.scaling;
        settings.scalingMode = c.scalingMode;
        settings.percent = c.percent;
        settings.boxWidth = c.boxWidth;
        settings.boxHeight = c.boxHeight;
        settings.resolutionUnit = c.resolutionUnit;
        exporter->SetExportSettings(settings);
        exporter->SetImprintCaption(c.imprint);
        if (auto* jpeg = dynamic_cast<ExportJPEGImage*>(exporter)) jpeg->SetQualityKind(c.qualityKind);
        int32_t code = 0;
        lastError_ = OrxErrp();
        try {
            if (!c.viewCrop.IsEmpty()) exporter->GetRendering()->SetCrop(c.viewCrop);
            exporter->SaveFile();
        } catch (const OrxErrp& e) {
            code = e->GetCode();
            lastError_ = e;
        } catch (PTErrorCodes e) {
            code = int32_t(e);
        }
        if (rendered && code == 0) {
            // The same pixels rendered in one piece, as the writer should have written them.
            ImageRendering again(OrxRef<Image>(image.Get()), Parameters(c));
            again.SetCrop(again.GetImageRect());
            rendered->SetBytesPerSample(c.bytesPerSample);
            rendered->SetSamplesPerPixel(output.GetSamplesPerPixel());
            // Pinned, so the memory-block pool never purges it while the test reads it.
            rendered->SetPurgeLevel(BlockOMemoryBase::kPinned);
            rendered->Render(&again, nullptr, 1);
        }
        return code;
    }

    ScratchFolder folder_;
    OrxRef<ExportTestImage> image_;
    std::unique_ptr<ExportImage> exporter_;  // the last one, kept for its metadata
    OrxErrp lastError_;                      // what the last export threw, if an OrxError
};

}  // namespace exporttest
