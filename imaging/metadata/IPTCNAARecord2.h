#pragma once
// The IPTC-NAA application record (record 2) of one image, kept as the raw dataset bytes that
// image files carry: 0x1C, record 2, dataset number, big-endian 16-bit length, data; then zero
// bytes up to the end of the buffer. Datasets are addressed by their row in a fixed table of
// the 49 datasets the program knows (49 = not in the table).
//
// Blocks come from files and camera drivers: every walk stays inside the buffer, and the
// buffer never grows past 65,535 bytes, so its length always fits the 16-bit fields that carry
// it. Nothing throws; a refused operation answers false and leaves the record usable.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace PictavelCore {

class IPTCNAARecord2 {
public:
    static constexpr int32_t kTableSize = 49;
    static constexpr int32_t kNotInTable = 49;
    static constexpr int32_t kRecordVersion = 0;     // 2:00
    static constexpr int32_t kCopyrightNotice = 36;  // 2:116
    static constexpr size_t kInitialCapacity = 4096;
    static constexpr size_t kMaxCapacity = 65535;

    // The dataset number of a table row and the longest data it may carry (0 outside the table).
    static int32_t DataSetNumber(int32_t index);
    static uint32_t MaxLength(int32_t index);
    // The table row of a dataset number; kNotInTable when the program does not know it.
    static int32_t IndexOf(uint8_t dataSetNumber);

    // 4096 zero bytes, no datasets.
    IPTCNAARecord2();
    IPTCNAARecord2(const IPTCNAARecord2& other);
    IPTCNAARecord2& operator=(const IPTCNAARecord2& other);
    virtual ~IPTCNAARecord2();

    // The other record's bytes and cursors; the buffer keeps its capacity when that is larger.
    void Assign(const IPTCNAARecord2& other);
    // Compares the datasets that describe the picture (caption, keywords, credits, ...), not
    // their order or padding; keywords and the other repeatable datasets as sets of texts.
    bool IsEqual(const IPTCNAARecord2& other) const;

    // Zero bytes, then the record version 2:00 = 3 as the only dataset.
    void Init();
    // Walks the datasets from the start; true when they are well-formed and followed by at
    // least one byte that is not a dataset. The write end then follows the last dataset.
    bool Validate();
    // Appends one dataset; grows the buffer (to at most 65,535 bytes) when it must.
    bool AddDataSet(int32_t index, const void* data, uint32_t length);
    // The read cursor is shared: a first call restarts it, so two walks must not interleave.
    // `data` points into the record and is valid until the record changes.
    bool GetFirstDataSet(int32_t& index, const uint8_t*& data, uint32_t& length);
    bool GetNextDataSet(int32_t& index, const uint8_t*& data, uint32_t& length);
    // The whole zero-padded buffer, not only the used part.
    bool GetBlock(const uint8_t*& data, uint16_t& length) const;
    // Takes a copy of a block from a file. Refuses null data, an empty block and blocks over
    // 65,534 bytes. Answers Validate; after false the bytes are held but not trusted, and
    // callers start again with Init.
    bool SetBlock(const void* data, uint16_t length);

    size_t UsedLength() const { return writeEnd_; }
    size_t GetCapacity() const { return buffer_.size(); }

private:
    bool NextDataSetFrom(size_t& cursor, int32_t& index, const uint8_t*& data, uint32_t& length) const;
    bool Reserve(size_t needed);
    bool CopyIn(const uint8_t* data, size_t length);

    std::vector<uint8_t> buffer_;
    size_t readCursor_ = 0;
    size_t writeEnd_ = 0;
};

}  // namespace PictavelCore
