// A finished copy takes its final name: a file there is replaced only when the photographer
// agreed, in one step, and only under that name (a link is replaced as a link, other names of
// the file keep the old bytes, a folder is never replaced); whatever the file system refuses
// on the way, the file at the name keeps its bytes and the copy stays where it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "camera_core/FinishedCopy.h"
#include "platform/ScopedFsFault.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using TethrixCore::FinishedCopy::Placement;

TEST(FinishedCopy, TakesTheNameOnlyAsAgreedAndLeavesEverythingAsItWasWhenItCannot) {
    struct Case {
        const char* what;
        // Puts what stands at "target" (and beside it) before the copy is placed.
        std::function<void(const ScratchFolder&)> arrange;
        Placement placement;
        std::optional<Platform::FsOp> fault;
        // The fault's path: "target", "folder" (the target's folder) or "copy".
        const char* faultAt;
        bool placed;
        // What "target" holds afterwards; "(folder)" for a folder.
        const char* target;
    };
    const auto file = [](const char* bytes) {
        return [bytes](const ScratchFolder& scratch) { scratch.Write("dest/target", bytes); };
    };
    const Case cases[] = {
        {"a file agreed to be replaced", file("old"), Placement::kReplaceAgreed, std::nullopt, "", true, "new"},
        {"a file of two names",
         [](const ScratchFolder& scratch) {
             scratch.Write("dest/target", "old");
             ASSERT_EQ(::link((scratch / "dest/target").c_str(), (scratch / "dest/backup").c_str()), 0);
         },
         Placement::kReplaceAgreed, std::nullopt, "", true, "new"},
        {"a link to a file",
         [](const ScratchFolder& scratch) {
             scratch.Write("dest/linked", "old");
             fs::create_symlink(scratch / "dest/linked", scratch / "dest/target");
         },
         Placement::kReplaceAgreed, std::nullopt, "", true, "new"},
        {"a folder",
         [](const ScratchFolder& scratch) {
             scratch.MakeFolder("dest/target");
             scratch.Write("dest/target/inside", "old");
         },
         Placement::kReplaceAgreed, std::nullopt, "", false, "(folder)"},
        {"a file that went meanwhile", [](const ScratchFolder&) {}, Placement::kReplaceAgreed, std::nullopt, "", true,
         "new"},
        {"a file nobody asked about", file("someone else's"), Placement::kNeverReplace, std::nullopt, "", false,
         "someone else's"},
        {"a free name", [](const ScratchFolder&) {}, Placement::kNeverReplace, std::nullopt, "", true, "new"},
        {"the rename is refused", file("old"), Placement::kReplaceAgreed, Platform::FsOp::kRename, "target", false,
         "old"},
        {"the folder cannot be flushed", file("old"), Placement::kReplaceAgreed, Platform::FsOp::kSync, "folder", false,
         "old"},
        {"the copy's bytes cannot be flushed", file("old"), Placement::kReplaceAgreed, Platform::FsOp::kSync, "copy",
         false, "old"},
        {"the folder cannot be flushed for a free name", [](const ScratchFolder&) {}, Placement::kNeverReplace,
         Platform::FsOp::kSync, "folder", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchFolder scratch;
        scratch.MakeFolder("dest/.copy");
        const std::string copy = scratch.Write("dest/.copy/target", "new");
        const std::string target = scratch / "dest/target";
        c.arrange(scratch);
        std::optional<Platform::ScopedFsFault> fault;
        if (c.fault) {
            const std::string at = std::string(c.faultAt) == "target" ? target
                                   : std::string(c.faultAt) == "folder" ? scratch / "dest"
                                                                        : copy;
            fault.emplace(*c.fault, EIO, at);
        }

        const bool placed = TethrixCore::FinishedCopy::PlaceOver(PictavelCore::FilePathSpec(copy),
                                                                 PictavelCore::FilePathSpec(target), c.placement);
        EXPECT_EQ(placed, c.placed);
        if (fault) {
            EXPECT_EQ(fault->Hits(), 1);
        }
        EXPECT_EQ(ScratchFolder::Exists(copy), !c.placed) << "the copy stays where it was unless it was placed";
        if (!c.placed) {
            EXPECT_EQ(ScratchFolder::Read(copy), "new");
        }
        if (std::string(c.target) == "(folder)") {
            EXPECT_TRUE(fs::is_directory(target));
            EXPECT_EQ(ScratchFolder::Read(scratch / "dest/target/inside"), "old");
        } else if (*c.target == '\0') {
            EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
        } else {
            EXPECT_FALSE(fs::is_symlink(target)) << "a link is replaced as a link";
            EXPECT_EQ(ScratchFolder::Read(target), c.target);
        }
        if (ScratchFolder::Exists(scratch / "dest/backup")) {
            EXPECT_EQ(ScratchFolder::Read(scratch / "dest/backup"), "old") << "another name keeps the old bytes";
        }
        if (ScratchFolder::Exists(scratch / "dest/linked")) {
            EXPECT_EQ(ScratchFolder::Read(scratch / "dest/linked"), "old") << "the file a link led to keeps its bytes";
        }
        if (c.placed) {
            EXPECT_TRUE(fs::is_empty(scratch / "dest/.copy")) << "the replaced file does not stay behind";
        }
    }
}

}  // namespace
