#include "sim/rawgen/CameraJpegBuilder.h"

#include "platform/ByteOrder.h"
#include "sim/rawgen/BaselineJpegMaker.h"
#include "sim/rawgen/CameraTagSets.h"
#include "sim/rawgen/MosaicPattern.h"

namespace rawgen {

std::vector<uint8_t> BaselineJpeg(uint32_t width, uint32_t height, bool grey, int quality)
{
    return BaselineJpegMaker(width, height, grey, quality).Build();
}

std::vector<uint8_t> App8Segment(App8Form form, uint16_t density)
{
    if (form == App8Form::None) return {};
    const bool iForm = form == App8Form::IForm;
    std::vector<uint8_t> segment(iForm ? 36 : 32, 0);
    segment[0] = 0xFF;
    segment[1] = 0xE8;
    segment[2] = 0;
    segment[3] = static_cast<uint8_t>(segment.size() - 2);
    segment[4] = 'T';
    segment[5] = 'X';
    segment[6] = iForm ? 'I' : 'R';
    if (iForm) {
        segment[29] = 1;  // per inch
        Platform::StoreBig16(&segment[30], density);
        Platform::StoreBig16(&segment[32], density);
    } else {
        segment[13] = 1;
        Platform::StoreBig16(&segment[24], density);
        Platform::StoreBig16(&segment[28], density);
    }
    return segment;
}

CameraJpegBuilder& CameraJpegBuilder::MutateTiff(std::function<void(TiffBuilder&)> hook)
{
    hooks_.push_back(std::move(hook));
    return *this;
}

void CameraJpegBuilder::FillTiff(uint32_t stripOffset, uint32_t stripBytes)
{
    const CameraJpegOptions& o = options_;
    tiff_ = TiffBuilder(o.order);
    if (o.headerLengthWord) tiff_.HeaderLengthWord();
    TiffIfd& ifd0 = tiff_.AddIfd();
    TiffIfd& ifd1 = tiff_.AddIfd();
    TiffIfd& maker = tiff_.AddIfd();
    const int thumbnail = tiff_.AddBlob(RgbThumbnail(o.thumbnailWidth, o.thumbnailHeight));

    ifd0.Add(256, kLong, {o.width}).Add(257, kLong, {o.height}).Add(277, kShort, {o.grey ? 1u : 3u});
    ifd0.Add(259, kShort, {7});
    ifd0.AddAscii(270, "Camera frame");
    std::vector<uint8_t> model(o.model.begin(), o.model.end());
    model.resize(16, 0);
    ifd0.AddBytes(272, kAscii, model);
    ifd0.Add(273, kLong, {stripOffset}).Add(279, kLong, {stripBytes});
    ifd0.AddAscii(305, "tethrix rawgen 1");
    ifd0.AddAscii(306, "2026:12:12 10:11:12");
    ifd0.AddAscii(33405, o.model + " body");
    ifd0.AddRationals(282, {300, 1}).AddRationals(283, {300, 1}).Add(296, kShort, {2});
    ifd0.AddRefs(33424, {{TiffRef::Kind::Ifd, 2}});
    ifd0.Add(37393, kLong, {o.imageNumber});
    ifd0.AddRationals(37397, {200, 1});
    ifd0.LinkTo(1);
    ifd0.PadToEntries(9);

    AddRgbThumbnailIfd(ifd1, thumbnail, o.thumbnailWidth, o.thumbnailHeight);

    AddCommonMakerTags(maker, "caption");
    // Sensitivity pairs: without positive values the exposure gain has no denominator.
    for (uint16_t tag = 2320; tag <= 2323; ++tag) maker.AddRationals(tag, {3, 2, 5, 4});
    maker.Add(3502, kLong, {o.fileVersion});
    for (const auto& [tag, table] : o.quantTables) maker.AddBytes(tag, kUndefined, table);
    maker.PadToEntries(9);
    for (auto& hook : hooks_) hook(tiff_);
}

std::vector<uint8_t> CameraJpegBuilder::Build()
{
    const std::vector<uint8_t> baseline =
        options_.stream.size() > 2 ? options_.stream
                                   : BaselineJpeg(options_.width, options_.height, options_.grey, options_.quality);
    std::vector<uint8_t> head = {0xFF, 0xD8};
    if (options_.jfif) {
        head.insert(head.end(), {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, 0x01});
        Platform::AppendBig16(head, options_.jfifDensity);
        Platform::AppendBig16(head, options_.jfifDensity);
        head.insert(head.end(), {0x00, 0x00});
    }
    const std::vector<uint8_t> app8 = App8Segment(options_.app8, options_.app8Density);
    head.insert(head.end(), app8.begin(), app8.end());
    const std::vector<uint8_t>& app13 = options_.app13;
    if (!options_.app13AfterApp1) head.insert(head.end(), app13.begin(), app13.end());
    const auto app1At = static_cast<uint32_t>(head.size());
    jpegOffset_ = app1At + 10;

    // The TIFF's size does not depend on the strip values, so lay it out once to learn it.
    // The strip runs from the end of APP1 to the end of the file.
    FillTiff(0, 0);
    const size_t tiffSize = tiff_.Build().size();
    const uint32_t app1End = app1At + 10 + static_cast<uint32_t>(tiffSize);
    const size_t behind = options_.app13AfterApp1 ? app13.size() : 0;
    const auto fileSize = static_cast<uint32_t>(app1End + behind + baseline.size() - 2);
    FillTiff(app1End - jpegOffset_, fileSize - app1End);
    const std::vector<uint8_t> tiff = tiff_.Build();

    std::vector<uint8_t> out = head;
    out.insert(out.end(), {0xFF, 0xE1});
    Platform::AppendBig16(out, static_cast<uint16_t>(tiff.size() + 8));
    out.insert(out.end(), {'E', 'x', 'i', 'f', 0, 0});
    out.insert(out.end(), tiff.begin(), tiff.end());
    if (options_.app13AfterApp1) out.insert(out.end(), app13.begin(), app13.end());
    out.insert(out.end(), baseline.begin() + 2, baseline.end());  // everything after the library's SOI
    return out;
}

}  // namespace rawgen
