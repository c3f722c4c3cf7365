#pragma once
// Status codes of the file-system sources and the sound-file lists (beside the Win32 codes
// of SdkFile, which pass through unchanged).
#include <cstdint>

namespace SdkFileStatus {

constexpr int32_t kNoSuchSound = 0x4402;       // no sound record at that index
constexpr int32_t kNotImageKind = 0x4306;      // an entry that is neither TIF nor JPG
constexpr int32_t kNullListToCarry = 0x5E01;   // no new list to carry open images over, or no memory
constexpr int32_t kNoSuchImage = 0x5E02;       // a camera's image lookup found nothing
constexpr int32_t kBadEntryName = 0x5E08;      // the entry has no name, or one that is no plain file name
constexpr int32_t kNoImageList = 0x5F03;       // no image list, or no memory
constexpr int32_t kNotProvided = 0x5F05;       // listing pattern too long; an operation not provided
constexpr int32_t kNoSuchEntry = 0x5F09;       // no such image entry
constexpr int32_t kNullName = 0x5F0D;          // a lookup by a null name
constexpr int32_t kImageIsOpen = 0x6902;       // the image is open and cannot be deleted
constexpr int32_t kShortRead = 38;             // the file ended before the bytes it promised (Win32 EOF)

// Entry kinds.
constexpr int32_t kKindTif = 0;
constexpr int32_t kKindJpg = 1;
constexpr int32_t kKindWav = 2;
constexpr int32_t kKindNone = 4;

}  // namespace SdkFileStatus
