#include "sim/rawgen/CameraTagSets.h"

#include <vector>

namespace rawgen {

void AddRgbThumbnailIfd(TiffIfd& ifd, int thumbnailBlob, uint32_t width, uint32_t height)
{
    ifd.Add(256, kLong, {width}).Add(257, kLong, {height});
    ifd.AddRefs(273, {{TiffRef::Kind::Blob, thumbnailBlob}});
    ifd.Add(279, kLong, {width * height * 3});
    ifd.PadToEntries(9);
}

void AddCommonMakerTags(TiffIfd& maker, const std::string& caption)
{
    maker.AddAscii(1001, caption);
    maker.Add(1002, kLong, {250});
    maker.Add(1009, kAscii, {'o', 'k', 0});
    maker.Add(1018, kShort, {1}).Add(1020, kShort, {2});
    std::vector<uint8_t> settings(34, 0);
    settings[0] = 1;
    maker.AddBytes(1021, kUndefined, settings);
    maker.Add(1026, kLong, {3});
    for (uint16_t tag = 2120; tag <= 2125; ++tag) maker.AddRationals(tag, {2, 1, 1, 1, 3, 1});
}

}  // namespace rawgen
