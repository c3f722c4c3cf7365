#pragma once
// Sets up the SDK's JPEG error manager for the image layer: the SDK's handlers, no
// message ever printed, every fatal library error returning through the manager's jump
// context. The frame that calls setjmp must hold only trivially destructible locals,
// since the jump skips destructors.
#include "raw_image/formats/SdkJpegErrorManager.h"

namespace TethrixSdk {

static_assert(JPEG_LIB_VERSION == 62, "the image layer is written against the version 6b interface");

// Fills the manager and returns its standard record, ready for `err` of a library object.
struct jpeg_error_mgr* InitJpegErrorManager(SdkJpegErrorManager& manager);

}  // namespace TethrixSdk
