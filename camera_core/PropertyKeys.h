#pragma once
// The names of the camera properties and the file extensions that the core, the user
// interface and the camera images share.

namespace TethrixCore {

inline constexpr char kClockSec[] = "clockSec";
inline constexpr char kStorageFolderName[] = "storageFolderName";
inline constexpr char kStorageCard[] = "storageCard";
inline constexpr char kSaveEnable[] = "saveEnable";
inline constexpr char kMaxMemoryImages[] = "maxMemoryImages";
inline constexpr char kStorageCardsPresent[] = "storageCardsPresent";
inline constexpr char kDcfSystem[] = "dcfSystem";
inline constexpr char kEnableFastPreview[] = "enableFastPreview";
inline constexpr char kMemoryFileType[] = "memoryFileType";
// The first card of an SDK-driven camera.
inline constexpr char kCard0[] = "CARD0";

inline constexpr char kRawExtension[] = ".DCR";
inline constexpr char kRcfExtension[] = ".RCF";
inline constexpr char kJpgExtension[] = ".JPG";
inline constexpr char kTifExtension[] = ".TIF";
// Sound files recorded with a picture.
inline constexpr char kWavExtension[] = ".WAV";

}  // namespace TethrixCore
