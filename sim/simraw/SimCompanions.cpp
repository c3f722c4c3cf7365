#include "sim/simraw/SimCompanions.h"

#include <jpeglib.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ByteOrder.h"
#include "sim/simraw/SimChart.h"

namespace simraw {
namespace {

std::vector<uint8_t> Rgb8(int32_t width, int32_t height, uint32_t seed) {
    const RgbImage img = SimChart::Render(width, height, seed);
    std::vector<uint8_t> out(img.samples.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(img.samples[i] >> 4);
    return out;
}

}  // namespace

std::vector<uint8_t> SimCompanions::Jpeg(int32_t width, int32_t height, uint32_t seed) {
    const auto rgb = Rgb8(width, height, seed);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(&rgb[static_cast<size_t>(cinfo.next_scanline) * static_cast<size_t>(width) * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(mem, mem + memSize);
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return out;
}

std::vector<uint8_t> SimCompanions::Wav(uint32_t milliseconds, uint32_t seed) {
    const uint32_t rate = 8000;
    const uint32_t samples = rate * milliseconds / 1000;
    std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
    Platform::AppendLittle32(out, 36 + samples * 2);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Platform::AppendLittle32(out, 16);
    Platform::AppendLittle16(out, 1);  // PCM
    Platform::AppendLittle16(out, 1);  // mono
    Platform::AppendLittle32(out, rate);
    Platform::AppendLittle32(out, rate * 2);
    Platform::AppendLittle16(out, 2);
    Platform::AppendLittle16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Platform::AppendLittle32(out, samples * 2);
    const uint32_t period = 8 + seed % 32;
    for (uint32_t i = 0; i < samples; ++i) {
        Platform::AppendLittle16(out, static_cast<uint16_t>((i % period) < period / 2 ? 6000 : -6000));
    }
    return out;
}

std::vector<uint8_t> SimCompanions::Tiff(int32_t width, int32_t height, uint32_t seed) {
    const auto rgb = Rgb8(width, height, seed);
    std::vector<uint8_t> out{'I', 'I', 42, 0};
    Platform::AppendLittle32(out, 8);
    const uint16_t entries = 10;
    const uint32_t ifdSize = 2 + entries * 12 + 4;
    const uint32_t bitsAt = 8 + ifdSize;
    const uint32_t stripAt = bitsAt + 8;
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        Platform::AppendLittle16(out, tag);
        Platform::AppendLittle16(out, type);
        Platform::AppendLittle32(out, count);
        Platform::AppendLittle32(out, value);
    };
    Platform::AppendLittle16(out, entries);
    entry(256, 4, 1, static_cast<uint32_t>(width));
    entry(257, 4, 1, static_cast<uint32_t>(height));
    entry(258, 3, 3, bitsAt);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, 1, stripAt);
    entry(277, 3, 1, 3);
    entry(278, 4, 1, static_cast<uint32_t>(height));
    entry(279, 4, 1, static_cast<uint32_t>(rgb.size()));
    entry(284, 3, 1, 1);
    Platform::AppendLittle32(out, 0);
    for (int i = 0; i < 3; ++i) Platform::AppendLittle16(out, 8);
    Platform::AppendLittle16(out, 0);
    out.insert(out.end(), rgb.begin(), rgb.end());
    return out;
}

uint8_t SimCompanions::OpaqueByte(uint64_t offset, uint32_t seed) {
    uint64_t x = offset * 0x9E3779B97F4A7C15ull + seed * 0xD1B54A32D192ED03ull + 0x632BE59BD9B4E019ull;
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 32;
    return static_cast<uint8_t>(x);
}

std::vector<uint8_t> SimCompanions::Opaque(uint64_t size, uint32_t seed) {
    std::vector<uint8_t> out(size);
    for (uint64_t i = 0; i < size; ++i) out[i] = OpaqueByte(i, seed);
    return out;
}

}  // namespace simraw
