#pragma once
// The directory records of an IEEE-1394 camera's file system: 32 bytes each, a name of
// 16 bytes (NUL-padded, or none when the name fills them) and four big-endian words (time
// in seconds since 1970, size, flags, one more word). A folder's listing is its records
// one after another; bytes that do not make a whole record are not a record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <tethrix_sdk.h>

namespace TethrixSdk {

namespace SdkFireDirectory {

constexpr uint32_t kRecordBytes = 32;
constexpr uint32_t kNameBytes = 16;
// Flag bits that keep a record out of folder lists: hidden, and a "resource.frk" folder.
constexpr uint32_t kHiddenFlags = 0x1 | 0x4;
constexpr uint32_t kAttributeFlag = 0x2;

// The record at `raw` in host order.
SdkFolderRecord Decode(const uint8_t* raw);
// The record's name: at most 16 bytes, up to its first NUL.
std::string NameOf(const SdkFolderRecord& record);
std::string NameOf(const uint8_t* raw);
// The whole records of a listing.
size_t RecordCount(const std::vector<uint8_t>& listing);
// The first whole record whose name equals `name` without regard to ASCII case; -1 when none.
long Find(const std::vector<uint8_t>& listing, const std::string& name);
// The listing without the records whose flags hide them.
std::vector<uint8_t> VisibleRecords(const std::vector<uint8_t>& listing);

}  // namespace SdkFireDirectory

}  // namespace TethrixSdk
