#include "raw_image/formats/SdkWbFileWriter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/ByteOrder.h"
#include "raw_image/common/ImageUtilities.h"
#include "raw_image/formats/SdkTiffHeader.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint16_t kShort = 3;
constexpr uint16_t kLastTiffType = 12;
constexpr size_t kLongestNamePart = 12;  // the separator, 8 characters, ".WB"

// Bytes of one element that swap together when an II value is turned big-endian.
uint32_t SwapWidth(uint16_t type)
{
    switch (type) {
    case 3:
    case 8:
        return 2;
    case 4:
    case 9:
    case 11:
    case 5:
    case 10:
        return 4;
    case 12:
        return 8;
    default:
        return 1;
    }
}

}  // namespace

const std::array<uint16_t, 8>& SdkWbFileWriter::FirstTags()
{
    static const std::array<uint16_t, 8> kTags = {270, 271, 272, 305, 306, 315, 33405, 33424};
    return kTags;
}

const std::array<uint16_t, 37>& SdkWbFileWriter::SecondTags()
{
    static const std::array<uint16_t, 37> kTags = {1001, 1036, 2000, 2001, 2002, 2003, 2004, 2010, 2011, 2012,
                                                   2013, 2014, 2020, 2021, 2022, 2023, 2024, 2100, 2101, 2102,
                                                   2103, 2104, 2110, 2111, 2112, 2113, 2114, 2120, 2121, 2122,
                                                   2123, 2124, 2200, 2201, 2202, 2203, 2204};
    return kTags;
}

SdkWbFileWriter::~SdkWbFileWriter()
{
    sdk_status::Ignore(file_.Close(),
                       "WriteFile closes the file and returns its status; this only guards an early end");
}

SdkStatus SdkWbFileWriter::CheckName(const std::string& path)
{
    SdkStatus result = sdk_status::kValueOutOfRange;
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos) {
        const std::string extension = path.substr(dot);
        for (const char* allowed : {".WB", ".wB", ".wb", ".Wb"}) {
            if (extension == allowed) result = sdk_status::kOk;
        }
    }
    const size_t slash = path.rfind(SdkFile::kSeparator);
    if (slash == std::string::npos) return sdk_status::kValueOutOfRange;
    if (path.size() - slash > kLongestNamePart) return sdk_status::kNewNameTooLong;
    return result;
}

void SdkWbFileWriter::SetSource(const uint8_t* bytes, uint32_t length, bool bigEndian)
{
    source_ = bytes;
    sourceLength_ = length;
    sourceBigEndian_ = bigEndian;
}

SdkStatus SdkWbFileWriter::Begin(uint32_t bufferBytes, uint32_t valuePosition)
{
    try {
        buffer_.assign(bufferBytes, 0);
    } catch (const std::bad_alloc&) {
        return sdk_status::kFileNoMemory;
    }
    if (bufferBytes < valuePosition || bufferBytes < 8) return sdk_status::kTagNotFound;
    buffer_[0] = buffer_[1] = 'M';
    Put16(2, 42);
    Put32(4, 8);
    writePosition_ = 8;
    valuePosition_ = valuePosition;
    return sdk_status::kOk;
}

void SdkWbFileWriter::Put16(uint32_t at, uint16_t value) { Platform::StoreBig16(&buffer_[at], value); }

void SdkWbFileWriter::Put32(uint32_t at, uint32_t value) { Platform::StoreBig32(&buffer_[at], value); }

void SdkWbFileWriter::PutShort(uint16_t value)
{
    Put16(writePosition_, value);
    writePosition_ += 2;
}

void SdkWbFileWriter::PutNextIfd(bool last)
{
    Put32(writePosition_, last ? 0 : writePosition_ + 4);
    writePosition_ += 4;
}

void SdkWbFileWriter::PutEntryHead(uint16_t tag, uint16_t type, uint32_t count)
{
    Put16(writePosition_, tag);
    Put16(writePosition_ + 2, type);
    Put32(writePosition_ + 4, count);
}

bool SdkWbFileWriter::TakeValueRoom(uint32_t bytes, uint32_t& at)
{
    if (uint64_t{valuePosition_} + bytes > buffer_.size()) return false;
    at = valuePosition_;
    valuePosition_ += bytes;
    return true;
}

SdkStatus SdkWbFileWriter::CopyValue(uint16_t type, uint32_t bytes, uint32_t from, uint8_t* to)
{
    if (source_ == nullptr || uint64_t{from} + bytes > sourceLength_) return sdk_status::kTagNotFound;
    std::memcpy(to, source_ + from, bytes);
    const uint32_t width = SwapWidth(type);
    if (!sourceBigEndian_) Platform::SwapEachElement(to, bytes, width);
    return sdk_status::kOk;
}

SdkStatus SdkWbFileWriter::PutEntry(const SourceTag& source)
{
    if (source.type < 1 || source.type > kLastTiffType) return sdk_status::kTagNotFound;
    const uint64_t bytes = uint64_t{source.count} * TiffTypeSize(source.type);
    if (bytes > buffer_.size()) return sdk_status::kTagNotFound;
    const auto size = static_cast<uint32_t>(bytes);
    if (writePosition_ + kTiffEntryBytes > kValueStart) return sdk_status::kTagNotFound;
    PutEntryHead(source.tag, source.type, source.count);
    uint8_t* field = buffer_.data() + writePosition_ + 8;
    if (size <= 4) {
        // Raw files keep a single value (or up to four bytes) in the entry and any longer list at
        // an offset, however short; the white-balance file holds every short value in its entry.
        const bool inEntry = SwapWidth(source.type) == 1 || source.count == 1;
        const uint32_t from = inEntry ? source.entryPosition + 8 : source.valueOffset;
        if (const SdkStatus status = CopyValue(source.type, size, from, field)) return status;
    } else {
        uint32_t at = 0;
        if (!TakeValueRoom(size, at)) return sdk_status::kTagNotFound;
        if (const SdkStatus status = CopyValue(source.type, size, source.valueOffset, buffer_.data() + at))
            return status;
        Put32(writePosition_ + 8, at);
    }
    writePosition_ += kTiffEntryBytes;
    return sdk_status::kOk;
}

SdkStatus SdkWbFileWriter::PutTextEntry(const char* description, const SourceTag& source)
{
    if (description == nullptr) return PutEntry(source);
    if (source.type < 1 || source.type > kLastTiffType) return sdk_status::kTagNotFound;
    const size_t length = std::strlen(description);
    if (length > buffer_.size()) return sdk_status::kTagNotFound;
    const auto count = static_cast<uint32_t>(length);
    PutEntryHead(source.tag, source.type, count);
    if (count <= 4) {
        std::memcpy(buffer_.data() + writePosition_ + 8, description, count);
    } else {
        uint32_t at = 0;
        if (!TakeValueRoom(count, at)) return sdk_status::kTagNotFound;
        std::memcpy(buffer_.data() + at, description, count);
        Put32(writePosition_ + 8, at);
    }
    writePosition_ += kTiffEntryBytes;
    return sdk_status::kOk;
}

// The pointer keeps the raw file's type and count; as many value bytes as its count are left
// empty after the values written so far.
SdkStatus SdkWbFileWriter::PutIfdPointerEntry(const SourceTag& source)
{
    if (source.type < 1 || source.type > kLastTiffType) return sdk_status::kTagNotFound;
    PutEntryHead(source.tag, source.type, source.count);
    Put32(writePosition_ + 8, writePosition_ + 16);
    uint32_t at = 0;
    if (!TakeValueRoom(source.count, at)) return sdk_status::kTagNotFound;
    writePosition_ += kTiffEntryBytes;
    return sdk_status::kOk;
}

SdkStatus SdkWbFileWriter::PutBalanceEntry(const uint16_t* values)
{
    PutEntryHead(1036, kShort, 3);
    uint32_t at = 0;
    if (!TakeValueRoom(6, at)) return sdk_status::kTagNotFound;
    for (uint32_t i = 0; i < 3; ++i) Put16(at + 2 * i, values[i]);
    Put32(writePosition_ + 8, at);
    writePosition_ += kTiffEntryBytes;
    return sdk_status::kOk;
}

SdkStatus SdkWbFileWriter::WriteFile(const std::string& path)
{
    if (const SdkStatus status = file_.Open(path, SdkFile::kModeCreateNew)) return status;
    SdkStatus status = file_.Write(buffer_.data(), valuePosition_);
    if (status == 0)
        status = file_.FinishWriting(path);
    else
        sdk_status::Ignore(file_.Close(), "the write has failed already and the file is deleted");
    if (status) {
        const size_t slash = path.rfind(SdkFile::kSeparator);
        sdk_status::Ignore(SdkFile::DeleteFile(path.substr(0, slash + 1), path.substr(slash + 1)),
                           "clean-up after a failure that is already returned");
    }
    return status;
}

}  // namespace TethrixSdk
