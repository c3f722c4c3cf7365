#pragma once
// One marker segment of a lossless JPEG stream, the bytes behind its length field cut from the
// stream as a stream of their own: a parser reads no further than the length the segment
// declares (reading on is an error in the data), and what of the segment the stream lacks reads
// as the decode's filler.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "raw_image/common/TableView.h"
#include "raw_image/formats/JpegErrorData.h"
#include "raw_image/formats/LosslessJpegFiller.h"

namespace TethrixSdk {

class LosslessJpegSegment {
public:
    // `rest`: the stream's bytes from the segment's first on; `length`: its length field, which
    // counts itself.
    LosslessJpegSegment(TableView<uint8_t> rest, uint32_t length, LosslessJpegFiller& filler)
        : length_(length), declared_(length > 2 ? length - 2 : 0), bytes_(rest.First(declared_)), filler_(filler)
    {
    }

    uint32_t Length() const { return length_; }
    size_t Left() const { return declared_ - read_; }

    uint8_t Byte()
    {
        if (read_ >= declared_) RaiseJpegDataError("a segment ends before the fields it holds");
        return read_ < bytes_.size() ? bytes_[read_++] : (++read_, filler_.Next());
    }

    uint32_t Read16()
    {
        const uint32_t high = Byte();
        return (high << 8) | Byte();
    }

    // Passes over what is left of the segment.
    void Skip() { read_ = declared_; }

    // The stream's bytes read so far, which the stream moves past.
    size_t Consumed() const { return std::min(read_, bytes_.size()); }
    // Whether the segment reached beyond the stream's end.
    bool RanOut() const { return read_ > bytes_.size(); }

private:
    uint32_t length_;
    size_t declared_;
    TableView<uint8_t> bytes_;
    LosslessJpegFiller& filler_;
    size_t read_ = 0;
};

}  // namespace TethrixSdk
