#pragma once
// The core's error codes, one name each, for every class of the core to throw and to tell
// apart. The user interface maps them to its texts.
#include <cstdint>

namespace TethrixCore {

// Cameras: pictures, properties and cards.
inline constexpr int32_t kErrCardFull = 10000;
inline constexpr int32_t kErrRefused5E05 = 10001;
inline constexpr int32_t kErrRefused5E06 = 10002;
inline constexpr int32_t kErrRefused5E03 = 10003;
inline constexpr int32_t kErrPictureRefused = 10004;
inline constexpr int32_t kErrCameraOpenFailed = 10005;
inline constexpr int32_t kErrNoPropertyList = 10007;
inline constexpr int32_t kErrNoProperty = 10008;
inline constexpr int32_t kErrNoCardList = 10009;
inline constexpr int32_t kErrCardNotOffered = 10010;
inline constexpr int32_t kErrRefreshFailed = 10011;
inline constexpr int32_t kErrValueRefused = 10012;
inline constexpr int32_t kErrApplyFailed = 10013;
inline constexpr int32_t kErrPropertyNotMade = 10015;
inline constexpr int32_t kErrMemoryFull = 10016;
inline constexpr int32_t kErrNoCard = 10017;

// The camera list.
inline constexpr int32_t kErrListRefusedCamera = 10200;
inline constexpr int32_t kErrNoSuchCamera = 10201;
// The camera left before a picture it took was saved.
inline constexpr int32_t kErrCameraGone = 10202;

// Folders and copies.
inline constexpr int32_t kErrRenameRefused = 10300;
inline constexpr int32_t kErrDeleteFailed = 10301;
inline constexpr int32_t kErrPlugInCallFailed = 10302;
inline constexpr int32_t kErrEmptinessUnknown = 10303;
inline constexpr int32_t kErrWalkFailed = 10305;
inline constexpr int32_t kErrTemporaryFolder = 10306;
inline constexpr int32_t kErrCountFailed = 10307;
inline constexpr int32_t kErrDriveFull = 10308;
inline constexpr int32_t kErrUnhandledAnswer = 10309;
inline constexpr int32_t kErrCopyFailed110324 = 10310;
inline constexpr int32_t kErrUnreadableImage = 10311;
inline constexpr int32_t kErrFolderOpenFailed = 10312;
// The running number has reached the largest one a name can take: no number is left.
inline constexpr int32_t kErrNumbersUsedUp = 10313;
// An automatic save was given no destination: the picture waits on the camera for one.
inline constexpr int32_t kErrNoDestination = 10314;
// A saved picture was not deleted from the camera: nothing could confirm that the file the
// camera holds under its name is the picture saved (the camera lost its answer), so it stays.
inline constexpr int32_t kErrDeleteUnproven = 10315;

// The root and its families.
inline constexpr int32_t kErrSdkRefused = 10400;
inline constexpr int32_t kErrFamilyMissing = 10401;
inline constexpr int32_t kErrNoCamera = 10402;
inline constexpr int32_t kErrCameraUnusable = 10403;
inline constexpr int32_t kErrPlugInListingFailed = 10404;
inline constexpr int32_t kErrDriverTooOld = 10405;

inline constexpr int32_t kErrBadPropertyBlock = 10500;

// Plug-in cameras' own walks.
inline constexpr int32_t kErrIteratorFailed = 10600;
inline constexpr int32_t kErrRootFailed = 10601;
inline constexpr int32_t kErrNoCardFolder = 10602;

inline constexpr int32_t kErrListenerNotRegistered = 10700;

// Plug-in files.
inline constexpr int32_t kErrNameUnreadable = 10800;
inline constexpr int32_t kErrReadFailed = 10801;
inline constexpr int32_t kErrStopped = 10803;

// Captures, in the image and file layers' ranges.
inline constexpr int32_t kErrNoImage = 1701;
inline constexpr int32_t kErrAborted = 1711;
inline constexpr int32_t kErrUnexpected = 1805;
inline constexpr int32_t kErrMoveFailed = 1815;

// A code of the file layer the core tells apart: a move whose target exists.
inline constexpr int32_t kFileMoveTargetExists = 1816;

}  // namespace TethrixCore
