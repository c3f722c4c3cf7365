// The fingerprint of a saved file: its size and hash, and none (at once) for anything at the
// name that is not a regular file.
#include <gtest/gtest.h>

#include <string>

#include "camera_core/SavedPictureBook.h"
#include "tests/support/common/FinishesWithin.h"
#include "tests/support/common/NonRegularEntries.h"
#include "tests/support/common/ScratchFolder.h"

using namespace TethrixCore;

namespace {

TEST(SavedPictureBookTest, AFingerprintIsTakenOfARegularFileOnly) {
    const ScratchFolder scratch;
    const std::string bytes(70000, 'q');  // more than one block of the read
    const auto a = SavedPictureBook::Of(PictavelCore::FilePathSpec(scratch.Write("a", bytes)));
    const auto b = SavedPictureBook::Of(PictavelCore::FilePathSpec(scratch.Write("b", bytes + "r")));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size, bytes.size());
    EXPECT_NE(a->hash, b->hash);
    EXPECT_EQ(SavedPictureBook::Of(PictavelCore::FilePathSpec(scratch.Write("c", bytes))), a);
    EXPECT_EQ(SavedPictureBook::Of(PictavelCore::FilePathSpec(scratch / "none")), std::nullopt);
    for (const testsupport::NonRegularEntry& entry : testsupport::NonRegularEntries()) {
        SCOPED_TRACE(entry.what);
        const ScratchFolder folder;
        if (!entry.make(folder / "entry")) continue;  // a device needs privilege
        std::optional<SavedPictureBook::Fingerprint> fingerprint;
        testsupport::FinishesWithin(std::string("the fingerprint of ") + entry.what, [&] {
            fingerprint = SavedPictureBook::Of(PictavelCore::FilePathSpec(folder / "entry"));
        });
        EXPECT_EQ(fingerprint, std::nullopt);
    }
}

}  // namespace
