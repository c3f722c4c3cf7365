#pragma once
// Turns rows of 8-bit gray or RGB pixels into a baseline JPEG stream through libjpeg: into a
// memory buffer that grows by whole chunks, or through one chunk that is flushed into a File.
// Every row is handed to up to two thumbnails before it is compressed, so the thumbnails of
// an export are built in the same pass. Failures are statuses (2100 to 2114, 2202); no
// exception leaves it, and no library error skips a destructor.
//
// Calling order: construct, Start, WriteRow once for each of the rows from top to bottom,
// Finish, then GetSize and GetData.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/BlockOMemory.h"
#include "foundation/OrxErrp.h"

namespace PictavelCore {

class File;
class Thumbnail;

class JPEGCompressor {
public:
    static constexpr int32_t kLibraryError = 2100;  // preparing, creating, or writing a row
    static constexpr int32_t kParameterError = 2101;
    static constexpr int32_t kBadArguments = 2102;  // size outside 1..18000, components not 1 or 3
    static constexpr int32_t kQuantTableError = 2103;
    static constexpr int32_t kFinishError = 2108;
    static constexpr int32_t kOutOfMemory = 2111;  // the memory buffer could not be had or grown
    static constexpr int32_t kSinkWriteError = 2114;
    static constexpr int32_t kThumbnailRefusedRow = 2202;
    static constexpr int32_t kMaxSide = 18000;

    // Tables are 64 values in natural order (either may be null: the library's defaults stay).
    // With `expandGrayToRGB` rows arrive with one sample and are written as three equal ones.
    // Only the row buffer of expansion is allocated here (OrxError 1502 when it cannot be).
    JPEGCompressor(int32_t width, int32_t height, int32_t components, const int32_t* luminanceTable,
                   const int32_t* chrominanceTable, int32_t quality, int32_t density, int32_t densityUnit,
                   int32_t chunkSize, Thumbnail* thumbnailA, Thumbnail* thumbnailB, bool writeAllTables,
                   bool expandGrayToRGB, File* sink);
    virtual ~JPEGCompressor();
    JPEGCompressor(const JPEGCompressor&) = delete;
    JPEGCompressor& operator=(const JPEGCompressor&) = delete;

    int32_t Start();
    int32_t WriteRow(const uint8_t* row);
    int32_t Finish();
    // Bytes of the stream produced so far.
    int64_t GetSize() const { return total_; }
    // The memory buffer's start; null when nothing was produced. With a sink it holds only
    // the last chunk.
    const uint8_t* GetData() const;
    int32_t GetStatus() const { return status_; }
    // After status 2114: the error of the sink's write that failed, whose words say why (null
    // when the sink threw something else).
    const OrxErrp& GetSinkFailure() const { return sinkFailure_; }
    // Bytes the memory buffer holds room for (whole chunks).
    size_t GetCapacity() const { return buffer_.size(); }
    int32_t GetComponents() const { return components_; }

    struct Library;  // the library's records, kept out of this header

private:
    friend struct Library;
    // The destination operations of the library; they never throw.
    void InitDestination() noexcept;
    void EmptyBuffer() noexcept;
    void TermDestination() noexcept;
    void WriteToSink(const uint8_t* bytes, size_t count) noexcept;
    void PointLibraryAt(uint8_t* start, size_t free) noexcept;

    const int32_t* luminanceTable_;
    const int32_t* chrominanceTable_;
    int32_t quality_;
    Thumbnail* thumbnailA_;
    Thumbnail* thumbnailB_;
    std::unique_ptr<Library> library_;
    int32_t status_ = 0;
    std::vector<uint8_t> buffer_;
    // Where the library writes after the buffer could not grow: what follows is dropped.
    std::vector<uint8_t> scratch_;
    bool inScratch_ = false;
    int32_t chunkSize_;
    int64_t total_ = 0;
    File* sink_;
    OrxErrp sinkFailure_;
    bool created_ = false;
    bool writeAllTables_;
    bool expandGrayToRGB_;
    BlockOMemory rowBuffer_;
    int32_t width_;
    int32_t height_;
    int32_t components_;
    int32_t density_;
    int32_t densityUnit_;
};

}  // namespace PictavelCore
