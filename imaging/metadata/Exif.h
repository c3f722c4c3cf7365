#pragma once
// The Exif metadata that an export carries over from its source file, and the entries the
// exporter adds itself. The source is a TIFF-structured file (the camera raw files) or a JPEG
// with an APP1 "Exif" segment; only its first 1,000,000 bytes are read, and every offset,
// count and size from it is checked against those bytes in 64-bit arithmetic. Entries of the
// requested tag groups are kept in one list, with TIFF/EP tag numbers moved to their Exif
// numbers and values in the machine's byte order; the first entry of a tag wins, and adding
// never replaces an entry.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/BlockOMemory.h"
#include "foundation/File.h"
#include "imaging/metadata/ExifEntry.h"

namespace PictavelCore {

class Exif {
public:
    // Statuses (0 is success).
    static constexpr int32_t kNoAPEXData = 2109;
    static constexpr int32_t kNoEntry = 2116;
    static constexpr int32_t kNoExifBeforeImage = 2117;
    static constexpr int32_t kBadSource = 2203;
    static constexpr int32_t kBadIFD = 2205;

    // Tag groups, selected by their flags, and the flags that choose the IFDs ReadGroups reads.
    enum Group : int32_t { kIFD0Group = 1, kExifGroup = 4, kGPSGroup = 16 };
    static constexpr int32_t kReadIFD0 = 0x01;
    static constexpr int32_t kReadExif = 0x04;  // the private IFD of a TIFF, the Exif IFD of a JPEG
    static constexpr int32_t kReadSubIFD2 = 0x08;
    static constexpr int32_t kReadGPS = 0x10;
    static constexpr int32_t kReadTiffExif = 0x20;  // the Exif IFD of a TIFF source
    static constexpr int32_t kReadSubIFD1 = 0x40;
    static constexpr int32_t kAllButGPS = -17;

    static constexpr uint32_t kMaxBufferedBytes = 1000000;
    static constexpr uint32_t kMaxIFDEntries = 1000;

    Exif();
    virtual ~Exif();
    Exif(const Exif&) = delete;
    Exif& operator=(const Exif&) = delete;

    // Reads the source's first bytes and finds its IFDs. File errors are thrown (1802, 1811);
    // a source that is no readable TIFF or Exif JPEG gives 2203 or 2117.
    virtual int32_t Open(const FilePathSpec& path);
    virtual bool IsOpen() const;
    // Frees the buffered bytes and closes the source; the entries stay.
    virtual void Close();
    virtual void ClearEntries();
    // Parses the IFDs that `flags` select into the entry list, then sorts it by tag.
    virtual int32_t ReadGroups(int32_t flags);
    // The entries of group 1, 4 or 16, sorted by tag (reading the group first when nothing was
    // read yet). Always 0.
    virtual int32_t GetGroup(int32_t group, std::vector<ExifEntry>& list);
    virtual void SetPixelDimensions(uint32_t width, uint32_t height);
    virtual void SetASCII(const std::string& text, uint16_t tag);
    // Adds a copy of the entry; a value of more than 4 bytes is copied from its data.
    virtual void SetEntry(const ExifEntry& entry);
    virtual int32_t GetEntry(uint16_t tag, ExifEntry* entry) const;
    virtual int32_t GetASCII(uint16_t tag, std::string* text) const;
    virtual int32_t CopyEntry(uint16_t newTag, uint16_t fromTag);
    virtual void SetResolution(float x, float y, int32_t unit);
    // Aperture, shutter speed and brightness from exposure time, exposure index and F-number.
    virtual int32_t ComputeAPEXValues();
    // The source has a GPS IFD whose rationals are all readable.
    virtual bool IsGPSUsable() const;
    // Recognises a TIFF header in 4 bytes and takes its byte order.
    virtual bool CheckByteOrder(const uint8_t* bytes);

    // Removes the first entry of the tag, keeping the order of the rest.
    bool RemoveTag(uint16_t tag);
    bool HasTag(uint16_t tag) const;

    const std::vector<ExifEntry>& GetEntries() const { return entries_; }
    const std::string& GetPath() const { return path_; }
    bool IsTiffSource() const { return tiffSource_; }
    bool IsBigEndianData() const { return bigEndianData_; }
    // The TIFF/EP number of a tag moved to its Exif number; any other tag unchanged.
    static uint16_t RemapTag(uint16_t tag);
    static bool IsTagInGroup(uint16_t tag, int32_t group);

private:
    enum IfdSlot { kIFD0, kTiffExifIFD, kGroup4IFD, kSubIFD1, kSubIFD2, kSubIFD3, kUnsetIFD, kGPSIFD, kSlotCount };

    int32_t ReadTIFFHeader();
    int32_t ReadJPEGHeader();
    // Takes the IFD pointers of IFD0 that the source kind uses.
    void FindPointersInIFD0();
    void TakeSubIFDs(uint32_t count, uint32_t value);
    int32_t ReadIFD(int32_t flags, uint32_t offset);
    // Reads the entry at `at` into `entry`; false when the entry is to be skipped.
    bool ReadEntry(int32_t flags, uint64_t at, ExifEntry& entry);
    bool TakeValueData(uint32_t offset, uint64_t size, ExifEntry& entry);

    // Bytes behind the TIFF header that are buffered.
    uint64_t Available() const;
    bool Fits(uint64_t offset, uint64_t length) const {
        return offset <= Available() && length <= Available() - offset;
    }
    const uint8_t* At(uint64_t offset) const;
    uint16_t Read16(uint64_t offset) const;
    uint32_t Read32(uint64_t offset) const;

    void AddIfAbsent(uint16_t tag, uint16_t type, uint32_t count, uint32_t value, const uint8_t* bytes, size_t size);
    const uint8_t* Keep(const uint8_t* bytes, size_t size);
    void AddRational(uint16_t tag, uint16_t type, uint32_t numerator, uint32_t denominator);
    bool RationalValue(uint16_t tag, double& value) const;

    std::unique_ptr<File> sourceFile_;
    BlockOMemory buffer_;
    uint64_t bufferedBytes_ = 0;
    std::vector<ExifEntry> entries_;
    std::vector<ExifEntry> groupList_;
    bool hostBigEndian_ = false;
    bool bigEndianData_ = false;
    bool swap_ = false;
    bool tiffSource_ = false;
    uint64_t tiffHeaderOffset_ = 0;
    uint32_t ifdOffsets_[kSlotCount] = {};
    uint64_t endOffset_ = 0;
    // Value bytes of the entries: converted copies of the source's values and the exporter's
    // own values. Kept until the block is destroyed, so no entry handed out ever dangles.
    std::vector<std::unique_ptr<uint8_t[]>> ownedValues_;
    std::string path_;
    bool read_ = false;
};

}  // namespace PictavelCore
