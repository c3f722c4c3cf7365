// The words of an error that befell a picture: one rule from the error's code to its cause and
// from the cause to the text, for the SDK's copies and the plug-in cameras' captures alike.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/support/UiSandbox.h"
#include "ui/pages/PictureErrors.h"
#include "ui/resources/StringTable.h"

namespace {

using namespace TethrixUi;
using PictureErrors::Cause;

TEST(PictureErrors, EachCodeHasItsCauseAndEachCauseItsTextNamingThePictureWhenKnown) {
    uitest::UiSandbox sandbox;
    const std::string interrupted =
        "The transfer of IMG.DCR from the camera was interrupted. The picture is still on the camera.";
    const std::string interruptedUnnamed =
        "The transfer of a picture from the camera was interrupted. The picture is still on the camera.";
    const std::string notRead = "The picture IMG.DCR could not be read from the camera. It is still on the camera.";
    const std::string notReadUnnamed = "A picture could not be read from the camera. It is still on the camera.";
    struct Case {
        int32_t code;
        Cause cause;
        std::string named;    // the text for the picture "IMG.DCR"
        std::string unnamed;  // the text without a picture
    };
    const Case cases[] = {
        // The camera left: the core's word for it, and the SDK's for a camera that left the bus
        // during the transfer or was gone before it.
        {10202, Cause::kCameraGone, interrupted, interruptedUnnamed},
        {1167, Cause::kCameraGone, interrupted, interruptedUnnamed},
        {0x5E0F, Cause::kCameraGone, interrupted, interruptedUnnamed},
        // A read that failed while the camera stayed: a plug-in read or call, an image the
        // camera's file did not give, a setting it did not tell, a read the SDK's camera refused.
        {10801, Cause::kReadFailed, notRead, notReadUnnamed},
        {10302, Cause::kReadFailed, notRead, notReadUnnamed},
        {1701, Cause::kReadFailed, notRead, notReadUnnamed},
        {10008, Cause::kReadFailed, notRead, notReadUnnamed},
        {0x220000, Cause::kReadFailed, notRead, notReadUnnamed},
        {10308, Cause::kDriveFull, "The destination drive is full.", "The destination drive is full."},
        {10313, Cause::kNumbersUsedUp, "No running number is left for the file name. Choose a lower Start From number.",
         "No running number is left for the file name. Choose a lower Start From number."},
        {10301, Cause::kDeleteFailed, "Unable to delete image.\nIt may be open by another application.",
         "Unable to delete image.\nIt may be open by another application."},
        // Nothing confirmed that the camera's file is the picture saved: it stays, and why.
        {10315, Cause::kDeleteUnproven,
         "The picture IMG.DCR stays on the camera: the computer could not confirm that the file there is the picture "
         "it saved, so it was not deleted.",
         "A saved picture stays on the camera: the computer could not confirm that the file there is the picture it "
         "saved, so it was not deleted."},
        {10016, Cause::kMemoryFull, "Camera's memory is full, retry after images are copied.",
         "Camera's memory is full, retry after images are copied."},
        {10017, Cause::kNoCard, "Memory card missing in camera, use save to computer mode.",
         "Memory card missing in camera, use save to computer mode."},
        {1000, Cause::kFileNotFound, "File or Folder is not found, check disk drive and folder.",
         "File or Folder is not found, check disk drive and folder."},
        {1804, Cause::kFileInUse, "Unable to delete file, close TLX Imagora and retry.",
         "Unable to delete file, close TLX Imagora and retry."},
        {1711, Cause::kOther, "A capture error occurred - #1711\n", "A capture error occurred - #1711\n"},
        {-3, Cause::kOther, "A capture error occurred - #-3\n", "A capture error occurred - #-3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(PictureErrors::CauseOf(c.code), c.cause);
        EXPECT_EQ(PictureErrors::Text(c.code, "IMG.DCR"), c.named);
        EXPECT_EQ(PictureErrors::Text(c.code, ""), c.unnamed);
    }
    sandbox.LoadMarkerTranslation();
    EXPECT_EQ(PictureErrors::Text(10308, "IMG.DCR"), uitest::Marked("The destination drive is full."));
    EXPECT_EQ(PictureErrors::Text(10801, ""), uitest::Marked(notReadUnnamed));
}

}  // namespace
