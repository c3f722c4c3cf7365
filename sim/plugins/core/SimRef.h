#pragma once
// What a reference handed out by the simulator stands for.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/include/qlnx_abi.h"
#include "sim/plugins/core/SimNode.h"

namespace qlnxsim {

class SimImage;

enum class RefKind { Camera, Property, Item, CameraIterator, PropertyIterator, DirectoryIterator, IO, Image };

struct SimRef {
    RefKind kind = RefKind::Camera;
    QLNXRef session = 0;
    int32_t camera = 0;             // device id (0: none)
    int32_t property = -1;          // index into the camera's properties
    std::shared_ptr<SimNode> node;  // item; directory iterator's folder; IO over a file

    // iterators: what the next QLNXIteratorNext hands out, from the last reset
    std::vector<int32_t> indices;  // camera ids or property indices
    std::vector<std::shared_ptr<SimNode>> nodes;
    size_t position = 0;
    bool overCamera = false;  // a directory iterator over a camera (delivers the root)

    // IO references
    const uint8_t* memory = nullptr;
    int fd = -1;
    uint64_t size = 0;
    uint64_t offset = 0;

    // image references
    std::shared_ptr<SimImage> image;
};

}  // namespace qlnxsim
