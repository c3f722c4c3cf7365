#pragma once
// Status codes of the SCSI transport, the SCSI camera source and its card volume.
#include <cstdint>

namespace SdkScsiStatus {

constexpr int32_t kInvalid = 0x410D;             // no ASPI, no owner, a null buffer or no memory
constexpr int32_t kStoppedByClient = 0x4205;     // the progress callback answered 0
constexpr int32_t kNoCard = 0x4206;              // no card (or a memory image deleted by name)

constexpr int32_t kTargetBusy = 0x500B;
constexpr int32_t kBufferTooBig = 0x500C;
constexpr int32_t kAdapterError = 0x5011;        // an adapter or target status the transport does not know
constexpr int32_t kNotReady = 0x5012;
constexpr int32_t kHardwareError = 0x5013;
constexpr int32_t kIllegalRequest = 0x5014;
constexpr int32_t kOtherSense = 0x5015;
constexpr int32_t kNoAdapters = 0x5016;
constexpr int32_t kNoCamera = 0x5017;            // no supported camera found
constexpr int32_t kBadAdapter = 0x5018;
constexpr int32_t kBadTarget = 0x5019;
constexpr int32_t kTimedOut = 0x501A;

constexpr int32_t kNoList = 0x5E01;              // no memory for an image list
constexpr int32_t kNoSuchImage = 0x5E02;         // image index outside the list
constexpr int32_t kCameraNotReady = 0x5E03;
constexpr int32_t kCaptureRefused = 0x5E04;
constexpr int32_t kCaptureNotReady = 0x5E05;
constexpr int32_t kCaptureModeMissing = 0x5E06;
constexpr int32_t kCaptureNotDone = 0x5E07;
constexpr int32_t kMemoryImagesLeft = 0x5E0B;
constexpr int32_t kNoHostAccess = 0x5E0C;
constexpr int32_t kCaptureStateChanged = 0x5E0D;
constexpr int32_t kVendorNotReady = 0x5E0E;

constexpr int32_t kImageIsOpen = 0x6902;

constexpr int32_t kBadFileName = 0x7102;         // not name.ext, or the end of the directory reached
constexpr int32_t kNoMatch = 0x7103;             // no entry matched the extension
constexpr int32_t kIndexBeyondMatches = 0x7104;
constexpr int32_t kNoClusterBuffer = 0x7105;
constexpr int32_t kBadSectorSize = 0x7106;
constexpr int32_t kBadClusterSize = 0x7107;
constexpr int32_t kBadFatCount = 0x7108;
constexpr int32_t kBadRootEntries = 0x7109;
constexpr int32_t kBadFatSize = 0x710B;          // also a card too large (or too small) for FAT16
constexpr int32_t kBadFirstCluster = 0x710C;
constexpr int32_t kChainLeavesFat = 0x710E;
constexpr int32_t kChainIntoFree = 0x710F;       // a free, reserved or bad cluster, a cycle or an early end
constexpr int32_t kCardUnmountable = 0x7110;
constexpr int32_t kFormatWhileOpen = 0x7111;
constexpr int32_t kRecoverWhileOpen = 0x7112;
constexpr int32_t kNoFirmwareMemory = 0x7201;
constexpr int32_t kMediumError = 0x7302;

constexpr int32_t kFileTooLarge = 223;           // firmware of 16 MiB or more
constexpr int32_t kNotEnoughMemory = 8;

// Transport answers that come back unchanged from ASPI: the target no longer answers selection,
// or ASPI no longer knows it.
constexpr int32_t kSelectionTimeout = 0x11;
constexpr int32_t kNoDevice = 0x82;

// The camera has left the bus: no wait brings it back, so the handshakes stop asking.
inline bool LeftTheBus(int32_t status) { return status == kSelectionTimeout || status == kNoDevice; }

}  // namespace SdkScsiStatus
