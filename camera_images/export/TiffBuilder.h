#pragma once
// Builds a big-endian ("MM") TIFF header block in memory: up to 8 IFDs of entries and a value
// area for every value larger than 4 bytes. Layout places the IFDs back to back from offset 8,
// the value area at V and leaves T, the end of the block, for the data that follows (the main
// image of a TIFF file, or the thumbnail JPEG behind an Exif block), patches the pointer tags
// and swaps everything to big-endian. The laid-out header is the block's data.
//
// Mode 0 builds a TIFF file's header (IFD 0 main, 1 thumbnail, 2 private, 3 Exif, 4 GPS);
// mode 1 the Exif block of a JPEG (0 main, 1 thumbnail, 2 Exif, 3 interoperability, 4 GPS).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camera_images/export/TiffEntry.h"
#include "foundation/BlockOMemory.h"

namespace PictavelCore {

class TiffBuilder : public BlockOMemory {
public:
    enum Mode : int32_t { kTiffFile = 0, kExifBlock = 1 };
    static constexpr int32_t kIfdSlots = 8;
    static constexpr uint32_t kEntryBytes = 12;

    explicit TiffBuilder(int32_t mode);
    ~TiffBuilder() override;

    // Clears the entries first, then frees the laid-out block.
    void Free() override;

    // Starts IFD `index` (0 to 7) with an empty entry list and makes it the current IFD.
    // Returns the index. Throws PTErrorCodes 2110 for an index outside 0 to 7.
    virtual int32_t AddIFD(int32_t index);
    // The current IFD's next IFD; 0 is none.
    virtual void SetNextIFD(int32_t index);
    // Lays the IFDs out into the block and clears the entries. A pointer tag whose IFD was
    // never started is left out: no reader is sent to offset 0. Throws PTErrorCodes 2110 when
    // the block would pass 4 GiB.
    virtual void Layout();
    // Adds one entry to the current IFD and clears the caller's descriptor. Over-long date
    // texts (306, 36867, 36868) are cut to 19 characters and a NUL in the builder's own copy;
    // FLOAT and DOUBLE values are stored as rationals over 100. Throws PTErrorCodes 2110 for a
    // null entry, an entry before any IFD or without data, or a value that cannot be stored.
    virtual void AddEntry(TiffEntry* entry);
    // An empty text adds nothing; otherwise an ASCII entry of the text and its NUL.
    virtual void AddASCII(uint16_t tag, const std::string& text);
    // One SHORT or LONG value.
    void AddShort(uint16_t tag, int32_t value);
    void AddLong(uint16_t tag, int32_t value);
    // A resolution in pixels per unit, stored as the rational over 100 of its float.
    void AddResolution(uint16_t tag, int32_t resolution);
    // Frees the value area and every entry list; a laid-out block stays.
    virtual void ClearEntries();
    // Turns one entry from machine order to big-endian in place. `outOfLine` tells whether
    // the value field holds an offset rather than the value itself.
    virtual void SwapEntry(uint8_t* entry, bool outOfLine);
    // Big-endian values: SHORT and SSHORT by 16-bit units, LONG, SLONG, RATIONAL and
    // SRATIONAL by 32-bit units; other types are left as they are.
    virtual void SwapValues(uint16_t type, uint32_t byteCount, uint8_t* data);

    // The size of the main image, which a thumbnail strip of a TIFF file follows.
    void SetMainImageBytes(uint32_t bytes) { mainImageBytes_ = bytes; }
    int32_t GetMode() const { return mode_; }
    int32_t GetIFDCount() const { return ifdCount_; }
    int32_t GetCurrentIFD() const { return currentIfd_; }
    // Bytes in the value area so far.
    uint32_t GetValueAreaLength() const { return valueAreaLength_; }

private:
    // One entry in machine order; the value field holds the value itself, or the value's
    // offset in the value area when it takes more than 4 bytes.
    struct Entry {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        uint8_t value[4];
    };
    static_assert(sizeof(Entry) == kEntryBytes);

    struct Ifd {
        std::unique_ptr<std::vector<Entry>> entries;
        int32_t sortKey = kIfdSlots;  // the index once started
        int32_t next = 0;
        int32_t entryCount = 0;
        uint32_t fileOffset = 0;
    };

    uint32_t AppendValue(const uint8_t* bytes, uint64_t size);
    uint32_t AppendRationals(uint16_t& type, uint32_t count, const void* data);
    uint32_t OffsetOfIfd(int32_t index) const;
    // The patched value of a pointer tag, or false when the tag is no pointer in this mode.
    bool PointerValue(uint16_t tag, uint32_t current, uint32_t blockEnd, uint32_t& value) const;
    bool IsStarted(int32_t index) const { return index > 0 && index < kIfdSlots && ifds_[size_t(index)].entries; }
    // A tag that points to an IFD of this block that does not exist.
    bool PointsNowhere(uint16_t tag) const;
    void DropPointersToNowhere();

    std::unique_ptr<std::vector<uint8_t>> valueArea_;
    std::array<Ifd, kIfdSlots> ifds_;
    int32_t ifdCount_ = 0;
    int32_t currentIfd_ = -1;
    uint32_t valueAreaLength_ = 0;
    uint32_t mainImageBytes_ = 0;
    int32_t mode_;
};

}  // namespace PictavelCore
