#pragma once
// The JPEG library's data source over a stream held in memory. The whole stream is handed to the
// library at its first request; a further request finds nothing left and raises the library's
// premature-end error, so a truncated stream ends the decode instead of being read again. A skip
// past the end only drains what is left.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace TethrixSdk {

struct JpegMemorySource {
    struct jpeg_source_mgr pub;
    const JOCTET* start;
    size_t len;
    size_t pos;  // where the next refill starts
};

// Makes `source` the data source of `info` over `length` bytes at `data`; both must outlive the
// decompression.
void AttachJpegMemorySource(j_decompress_ptr info, JpegMemorySource& source, const uint8_t* data, size_t length);

}  // namespace TethrixSdk
