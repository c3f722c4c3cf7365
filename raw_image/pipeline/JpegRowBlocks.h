#pragma once
// The rows of a JPEG decode kept in blocks that are taken as the rows arrive: a stream that ends
// early has taken memory for the rows it held and one block more, never for the whole frame it
// claims. Join then hands all rows over in one piece.
#include <cstdint>
#include <memory>
#include <vector>

#include "raw_image/pipeline/JpegRowTarget.h"

namespace TethrixSdk {

class JpegRowBlocks : public JpegRowTarget {
public:
    // Bytes of one block (at least one row). A frame larger than a pipeline's largest buffer is
    // not taken at all.
    static constexpr uint64_t kBlockBytes = uint64_t{16} << 20;

    bool Begin(uint64_t rowBytes, uint64_t rows) override;
    uint8_t* Row(uint64_t index) override;
    // Once every row is decoded: all of them in one allocation of Bytes() bytes (the only block
    // itself when there is one); the blocks are let go. Null when a block was never taken or the
    // memory cannot be had.
    std::unique_ptr<uint8_t[]> Join();
    uint64_t Bytes() const { return rowBytes_ * rows_; }

private:
    uint64_t rowBytes_ = 0;
    uint64_t rows_ = 0;
    uint64_t rowsPerBlock_ = 1;
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
};

}  // namespace TethrixSdk
