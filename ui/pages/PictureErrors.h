#pragma once
// The words of an error that befell a picture on its way from the camera, one rule for both
// kinds of camera: the code of the error (the core's, or the SDK's for a copy) gives its
// cause, and the cause gives the text, which names the picture when it is known.
#include <cstdint>
#include <string>

namespace TethrixUi {

namespace PictureErrors {

enum class Cause {
    kCameraGone,      // the camera left before or while the picture was read from it
    kReadFailed,      // the camera is there, and the picture could not be read from it
    kDriveFull,       // the destination has no room
    kNoDestination,   // an automatic save had no destination: the picture waits on the camera
    kNumbersUsedUp,   // no running number is left for the name
    kDeleteFailed,    // the camera file could not be deleted
    kDeleteUnproven,  // a saved picture stays: nothing confirmed the camera's file is the one saved
    kMemoryFull,      // the camera's memory is full
    kNoCard,          // the camera has no card
    kFileNotFound,    // a file or folder of the computer is missing
    kFileInUse,       // a file of the computer is held by another program
    kOther,           // any other code, told with the code
};

Cause CauseOf(int32_t code);

// The message for an error of code `code` that befell `picture` (a file name; empty when none
// is known) on its way to `destination` (a folder; empty when none is told): "interrupted …
// still on the camera" for a camera that left, "could not be read … still on the camera" for
// a read that failed while the camera stayed, a full disk named by its destination, a saved
// picture that stays on the camera because nothing confirmed the file there is the one saved,
// the text of each other cause, and 60080 with the code for any other.
std::string Text(int32_t code, const std::string& picture, const std::string& destination = std::string());

}  // namespace PictureErrors

}  // namespace TethrixUi
