#include "raw_image/pipeline/JpegRowBlocks.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "raw_image/pipeline/SdkImagePipeline.h"
#include "raw_image/stages/StageAlloc.h"

namespace TethrixSdk {

bool JpegRowBlocks::Begin(uint64_t rowBytes, uint64_t rows)
{
    blocks_.clear();
    rowBytes_ = rowBytes;
    rows_ = rows;
    if (rowBytes == 0 || rows == 0 || rowBytes > SdkImagePipeline::kLargestBuffer / rows) return false;
    rowsPerBlock_ = std::max<uint64_t>(kBlockBytes / rowBytes, 1);
    return true;
}

uint8_t* JpegRowBlocks::Row(uint64_t index)
{
    if (index >= rows_) return nullptr;
    const uint64_t block = index / rowsPerBlock_;
    if (block > blocks_.size()) return nullptr;  // rows arrive in order
    if (block == blocks_.size()) {
        const uint64_t rows = std::min(rowsPerBlock_, rows_ - block * rowsPerBlock_);
        std::unique_ptr<uint8_t[]> storage = StageAlloc<uint8_t>(static_cast<size_t>(rows * rowBytes_));
        if (!storage) return nullptr;
        try {
            blocks_.push_back(std::move(storage));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return blocks_[static_cast<size_t>(block)].get() + (index % rowsPerBlock_) * rowBytes_;
}

std::unique_ptr<uint8_t[]> JpegRowBlocks::Join()
{
    const uint64_t count = (rows_ + rowsPerBlock_ - 1) / rowsPerBlock_;
    if (rows_ == 0 || blocks_.size() != count) return nullptr;
    if (count == 1) {
        std::unique_ptr<uint8_t[]> only = std::move(blocks_.front());
        blocks_.clear();
        return only;
    }
    std::unique_ptr<uint8_t[]> all = StageAlloc<uint8_t>(static_cast<size_t>(Bytes()));
    if (!all) return nullptr;
    const uint64_t blockBytes = rowsPerBlock_ * rowBytes_;
    for (size_t k = 0; k < blocks_.size(); ++k) {
        const uint64_t at = k * blockBytes;
        std::memcpy(all.get() + at, blocks_[k].get(), static_cast<size_t>(std::min(blockBytes, Bytes() - at)));
        blocks_[k].reset();
    }
    blocks_.clear();
    return all;
}

}  // namespace TethrixSdk
