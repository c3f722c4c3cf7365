// IPTC blocks from camera files and drivers: taking one, walking it, validating, comparing and
// extending it must stay inside the buffer and keep the record's own promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "imaging/metadata/IPTCNAARecord2.h"

using PictavelCore::IPTCNAARecord2;

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

// Every dataset a walk yields lies inside the block the record reports.
void CheckWalk(IPTCNAARecord2& record) {
    const uint8_t* block = nullptr;
    uint16_t blockLength = 0;
    const bool hasBlock = record.GetBlock(block, blockLength);
    int32_t index = -1;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    size_t count = 0;
    for (bool more = record.GetFirstDataSet(index, data, length); more;
         more = record.GetNextDataSet(index, data, length)) {
        Require(hasBlock);
        Require(index >= 0 && index <= IPTCNAARecord2::kNotInTable);
        Require(data >= block + 5 && data + length <= block + blockLength);
        Require(++count <= blockLength / 5u);
    }
}

void CheckBlockBounds(const IPTCNAARecord2& record) {
    const uint8_t* block = nullptr;
    uint16_t length = 0;
    if (record.GetBlock(block, length)) Require(record.GetCapacity() == length && record.UsedLength() <= length);
    Require(record.GetCapacity() <= IPTCNAARecord2::kMaxCapacity);
}

}  // namespace

// The first byte splits the input into two blocks; the second chooses a dataset to add.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 2) return 0;
    const size_t split = 2 + size_t(bytes[0]) * (size - 2) / 255;
    const int32_t addIndex = bytes[1] % 50;
    const uint8_t* first = bytes + 2;
    const size_t firstLength = split - 2;
    const uint8_t* second = bytes + split;
    const size_t secondLength = size - split;

    IPTCNAARecord2 a;
    IPTCNAARecord2 b;
    const bool valid = a.SetBlock(first, uint16_t(firstLength > 65535 ? 65535 : firstLength));
    b.SetBlock(second, uint16_t(secondLength > 65535 ? 65535 : secondLength));
    CheckBlockBounds(a);
    CheckWalk(a);
    CheckWalk(b);
    const bool ab = a.IsEqual(b);
    Require(ab == b.IsEqual(a));
    Require(a.IsEqual(a));
    if (valid) Require(a.Validate());

    IPTCNAARecord2 copy(a);
    Require(copy.IsEqual(a));
    a.AddDataSet(addIndex, second, uint32_t(secondLength));
    CheckBlockBounds(a);
    CheckWalk(a);
    copy = b;
    Require(copy.IsEqual(b));
    CheckWalk(copy);
    return 0;
}
