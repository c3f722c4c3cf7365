#pragma once
// The bytes behind one image reference: a file descriptor of the caller's (or one the reader
// opened itself), the caller's memory, or a file of a simulated camera. Reads are positioned
// (pread, memcpy), so two references to one file can be read from two threads at once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sim/plugins/core/SimNode.h"

namespace qlnxsim {

class SimImageSource {
public:
    static std::shared_ptr<SimImageSource> OverDescriptor(int fd, bool owned);
    static std::shared_ptr<SimImageSource> OverMemory(const uint8_t* data, uint64_t size);
    static std::shared_ptr<SimImageSource> OverCameraFile(std::shared_ptr<SimNode> node);
    ~SimImageSource();
    SimImageSource(const SimImageSource&) = delete;
    SimImageSource& operator=(const SimImageSource&) = delete;

    uint64_t Size() const;
    bool ReadAt(uint64_t offset, size_t length, uint8_t* out) const;
    // Only a descriptor opened for writing can be written; memory and camera files never.
    bool Writable() const;
    // Zero bytes up to a multiple of 4, then `bytes`, at the end of the file: where they went.
    bool Append(const std::vector<uint8_t>& bytes, uint64_t& at);
    // One positioned write of all the bytes.
    bool WriteAt(uint64_t offset, const uint8_t* bytes, size_t length);
    const std::shared_ptr<SimNode>& Node() const { return node_; }

private:
    SimImageSource() = default;

    int fd_ = -1;
    bool ownsFd_ = false;
    const uint8_t* memory_ = nullptr;
    uint64_t memorySize_ = 0;
    std::shared_ptr<SimNode> node_;
};

}  // namespace qlnxsim
