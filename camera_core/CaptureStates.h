#pragma once
// The save modes of a capture session and the two state words of a capture: what the user
// sees of the picture (its preview) and what has become of its file.
#include <cstdint>

namespace TethrixCore {

enum SaveMode : int32_t {
    kSaveToCard = 1,     // pictures stay on the camera card; no captures are made
    kSaveAutomatic = 2,  // every picture is copied as soon as its file is complete
    kSaveManual = 3,     // pictures wait on the camera until the user saves them
};

enum CaptureState : int32_t {
    kCaptureNew = 0,
    kCapturePreviewed = 1,  // the preview has been (or is being) rendered
    kCaptureReleased = 2,   // given up by the manager, or a newer raw file came
    kCaptureFinished = 3,   // its preview file is gone from the camera, or the camera is gone
};

enum ImageFileState : int32_t {
    kFileAwaitingCopy = 0,  // the automatic copy will take it
    kFileHeld = 1,          // stays on the camera until somebody saves it
    kFileCopying = 2,
    kFileCopyEnded = 3,  // copied, no destination given, or failed
    kFileGone = 4,       // deleted from the camera, or the camera is gone
};

}  // namespace TethrixCore
