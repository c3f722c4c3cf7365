#include "raw_image/pipeline/JpegMemorySource.h"

#include <jerror.h>

namespace TethrixSdk {

namespace {

static_assert(offsetof(JpegMemorySource, pub) == 0, "the library sees the source as its own record");

JpegMemorySource& SourceOf(j_decompress_ptr info) { return *reinterpret_cast<JpegMemorySource*>(info->src); }

void InitSource(j_decompress_ptr info)
{
    JpegMemorySource& source = SourceOf(info);
    source.pub.next_input_byte = source.start;
    source.pub.bytes_in_buffer = 0;
    source.pos = 0;
}

boolean FillInputBuffer(j_decompress_ptr info)
{
    JpegMemorySource& source = SourceOf(info);
    if (source.pos >= source.len) ERREXIT(info, JERR_INPUT_EOF);
    source.pub.next_input_byte = source.start + source.pos;
    source.pub.bytes_in_buffer = source.len - source.pos;
    source.pos = source.len;
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0) return;
    JpegMemorySource& source = SourceOf(info);
    const auto skip = static_cast<size_t>(count);
    const size_t taken = skip < source.pub.bytes_in_buffer ? skip : source.pub.bytes_in_buffer;
    source.pub.next_input_byte += taken;
    source.pub.bytes_in_buffer -= taken;
    // What lies beyond the buffer is skipped from the bytes not yet handed over, never past them.
    const size_t beyond = skip - taken;
    source.pos = beyond < source.len - source.pos ? source.pos + beyond : source.len;
}

void TermSource(j_decompress_ptr) {}

}  // namespace

void AttachJpegMemorySource(j_decompress_ptr info, JpegMemorySource& source, const uint8_t* data, size_t length)
{
    source.pub.init_source = InitSource;
    source.pub.fill_input_buffer = FillInputBuffer;
    source.pub.skip_input_data = SkipInputData;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = TermSource;
    source.pub.next_input_byte = data;
    source.pub.bytes_in_buffer = 0;
    source.start = data;
    source.len = length;
    source.pos = 0;
    info->src = &source.pub;
}

}  // namespace TethrixSdk
