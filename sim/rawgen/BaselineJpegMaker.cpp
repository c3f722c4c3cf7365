#include "sim/rawgen/BaselineJpegMaker.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

#include "platform/ByteOrder.h"
#include "sim/rawgen/MosaicPattern.h"

namespace rawgen {
namespace {

// A fixture that cannot be written ends the run: no exception may cross the library.
[[noreturn]] void AbortOnError(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    std::fprintf(stderr, "rawgen: libjpeg failed: %s\n", message);
    std::abort();
}

struct CountingErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void JumpOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<CountingErrors*>(info->err)->jump, 1);
}

void CountWarning(j_common_ptr info, int level)
{
    if (level < 0) ++info->err->num_warnings;
}

void Silent(j_common_ptr) {}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height, bool grey,
                              int quality, bool arithmetic)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    errors.error_exit = AbortOnError;
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    info.write_JFIF_header = FALSE;
    jpeg_set_quality(&info, quality, TRUE);
    info.arith_code = arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    const size_t stride = static_cast<size_t>(width) * (grey ? 1 : 3);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(pixels.data()) + info.next_scanline * stride;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Position of the SOF0 marker's height field, and of each marker in front of the scan data.
std::vector<size_t> HeaderMarkers(const std::vector<uint8_t>& stream, size_t& heightAt)
{
    std::vector<size_t> markers;
    size_t p = 2;
    while (p + 4 <= stream.size() && stream[p] == 0xFF) {
        const uint8_t marker = stream[p + 1];
        markers.push_back(p);
        if (marker == 0xC0) heightAt = p + 5;
        if (marker == 0xDA) break;
        p += 2 + size_t{Platform::LoadBig16(&stream[p + 2])};
    }
    return markers;
}

}  // namespace

BaselineJpegMaker::BaselineJpegMaker(uint32_t width, uint32_t height, bool grey, int quality)
    : width_(width), height_(height), grey_(grey), quality_(quality)
{
}

std::vector<uint8_t> BaselineJpegMaker::Pixels() const
{
    const std::vector<uint8_t> rgb = RgbThumbnail(width_, height_);
    if (!grey_) return rgb;
    std::vector<uint8_t> grey;
    grey.reserve(rgb.size() / 3);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        grey.push_back(static_cast<uint8_t>((rgb[i] + 2 * rgb[i + 1] + rgb[i + 2]) / 4));
    return grey;
}

BaselineJpegMaker& BaselineJpegMaker::TallerBy(uint32_t rows)
{
    tallerBy_ = rows;
    return *this;
}

BaselineJpegMaker& BaselineJpegMaker::TruncateTo(size_t bytes)
{
    truncateTo_ = bytes;
    return *this;
}

BaselineJpegMaker& BaselineJpegMaker::JunkBeforeMarkers(int markers)
{
    junkMarkers_ = markers;
    return *this;
}

BaselineJpegMaker& BaselineJpegMaker::Arithmetic()
{
    arithmetic_ = true;
    return *this;
}

std::vector<uint8_t> BaselineJpegMaker::Build() const
{
    std::vector<uint8_t> stream = Compress(Pixels(), width_, height_, grey_, quality_, arithmetic_);
    size_t heightAt = 0;
    std::vector<size_t> markers = HeaderMarkers(stream, heightAt);
    if (tallerBy_ != 0 && heightAt != 0) {
        Platform::StoreBig16(&stream[heightAt], static_cast<uint16_t>(height_ + tallerBy_));
    }
    if (junkMarkers_ > static_cast<int>(markers.size()))
        throw std::invalid_argument("BaselineJpegMaker: the stream has fewer markers than asked for");
    // From the last marker backwards, so earlier positions stay where they are.
    for (int k = junkMarkers_ - 1; k >= 0; --k)
        stream.insert(stream.begin() + static_cast<ptrdiff_t>(markers[static_cast<size_t>(k)]), {0x5A, 0x00, 0x7E});
    if (truncateTo_ != 0 && truncateTo_ < stream.size()) stream.resize(truncateTo_);
    if (junkMarkers_ != 0 && Decode(stream).warnings != junkMarkers_)
        throw std::logic_error("BaselineJpegMaker: the decode does not raise the warnings the stream was made for");
    return stream;
}

JpegDecodeReport BaselineJpegMaker::Decode(const std::vector<uint8_t>& stream, std::vector<uint8_t>* pixels,
                                           bool asGrey)
{
    JpegDecodeReport report;
    std::vector<uint8_t> scratch;  // before the jump context: an error leaves it to this frame's end
    jpeg_decompress_struct info{};
    CountingErrors errors{};
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = JumpOnError;
    errors.pub.emit_message = CountWarning;
    errors.pub.output_message = Silent;
    if (setjmp(errors.jump) != 0) {
        report.ok = false;
        report.warnings = static_cast<int>(errors.pub.num_warnings);
        jpeg_destroy_decompress(&info);
        return report;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, stream.data(), static_cast<unsigned long>(stream.size()));
    jpeg_read_header(&info, TRUE);
    report.width = info.image_width;
    report.height = info.image_height;
    report.components = info.num_components;
    if (asGrey) info.out_color_space = JCS_GRAYSCALE;
    info.dct_method = JDCT_IFAST;
    jpeg_start_decompress(&info);
    const size_t row = static_cast<size_t>(info.output_width) * static_cast<size_t>(info.output_components);
    if (pixels != nullptr) pixels->assign(row * info.output_height, 0);
    scratch.assign(row, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW target = pixels != nullptr ? pixels->data() + info.output_scanline * row : scratch.data();
        jpeg_read_scanlines(&info, &target, 1);
    }
    jpeg_finish_decompress(&info);
    report.warnings = static_cast<int>(errors.pub.num_warnings);
    jpeg_destroy_decompress(&info);
    report.ok = true;
    return report;
}

}  // namespace rawgen
