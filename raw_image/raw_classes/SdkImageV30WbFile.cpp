// The white-balance file of a version-3 raw image: the current white balance with the raw file's
// identification and calibration tags, assembled whole before the file is created.
#include <string>
#include <vector>

#include "raw_image/common/ImageUtilities.h"
#include "raw_image/formats/SdkTiffReader.h"
#include "raw_image/formats/SdkWbFileWriter.h"
#include "raw_image/raw_classes/SdkImageV30.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint16_t kDescriptionTag = 270;
constexpr uint16_t kMakerPointerTag = 33424;
constexpr uint16_t kBalanceTag = 1036;
constexpr int32_t kFirstIfdOnly = 0;
constexpr int32_t kFirstFourIfds = 3;

// A tag of the raw file in the given IFDs of its walk; false when it has none.
bool LookUp(const std::vector<uint8_t>& bytes, uint16_t tag, int32_t lastIfd, SdkWbFileWriter::SourceTag& out)
{
    SdkTiffReader reader;
    uint32_t first = 0;
    if (reader.CheckHeader(bytes.data(), bytes.size(), first) != 0) return false;
    SdkTiffEntry entry;
    uint32_t position = 0;
    if (reader.FindTag(bytes.data(), bytes.size(), first, tag, 0, lastIfd, entry, position) != 0) return false;
    out = {entry.tag, entry.type, entry.count, position, entry.value};
    return true;
}

}  // namespace

SdkStatus SdkImageV30::WriteWhiteBalanceFile(const char* path, const char* description)
{
    const SdkStatus fileStatus = WhiteBalanceFileStatus();
    info_.whiteBalanceFileStatus = ToCode(fileStatus);
    if (fileStatus != 0) return fileStatus;
    const std::string target = path != nullptr ? path : "";
    if (const SdkStatus status = SdkWbFileWriter::CheckName(target)) return status;

    std::vector<uint8_t> bytes;
    try {
        bytes.assign(headerLength_, 0);
    } catch (const std::bad_alloc&) {
        return sdk_status::kFileNoMemory;
    }
    if (const SdkStatus status = ReadFileBytes(bytes.data(), 0, bytes.size())) return status;

    SdkWbFileWriter writer;
    writer.SetSource(bytes.data(), static_cast<uint32_t>(bytes.size()), bigEndian_ != 0);
    if (const SdkStatus status = writer.Begin(SdkWbFileWriter::kBufferBytes, SdkWbFileWriter::kValueStart))
        return status;
    writer.PutShort(static_cast<uint16_t>(SdkWbFileWriter::FirstTags().size()));
    for (uint16_t tag : SdkWbFileWriter::FirstTags()) {
        SdkWbFileWriter::SourceTag source;
        if (!LookUp(bytes, tag, kFirstIfdOnly, source)) return sdk_status::kTagNotFound;
        SdkStatus status = sdk_status::kOk;
        if (tag == kDescriptionTag)
            status = writer.PutTextEntry(description, source);
        else if (tag == kMakerPointerTag)
            status = writer.PutIfdPointerEntry(source);
        else
            status = writer.PutEntry(source);
        if (status != 0) return status;
    }
    writer.PutNextIfd(true);
    writer.PutShort(static_cast<uint16_t>(SdkWbFileWriter::SecondTags().size()));
    for (uint16_t tag : SdkWbFileWriter::SecondTags()) {
        if (tag == kBalanceTag) {
            if (const SdkStatus status = writer.PutBalanceEntry(record_.values)) return status;
            continue;
        }
        SdkWbFileWriter::SourceTag source;
        if (!LookUp(bytes, tag, kFirstFourIfds, source)) return sdk_status::kTagNotFound;
        const SdkStatus status = writer.PutEntry(source);
        if (status != 0) return status;
    }
    writer.PutNextIfd(true);
    wbNeutral_ = {record_.values[0], record_.values[1], record_.values[2]};
    return writer.WriteFile(target);
}

}  // namespace TethrixSdk
