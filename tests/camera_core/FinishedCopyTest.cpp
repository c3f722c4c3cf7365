// A finished copy takes its final name: a file there is replaced only when the photographer
// agreed, in one step, and only under that name (a link is replaced as a link, other names of
// the file keep the old bytes, a folder is never replaced); whatever the file system refuses
// on the way, the file at the name keeps its bytes and the copy stays where it was. Only where
// the old file cannot have its name back after the folder could not be flushed does the copy
// keep the name, and then too the answer is that it was not placed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera_core/FinishedCopy.h"
#include "platform/testing/ScopedFsFault.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using TethrixCore::FinishedCopy::Placement;

// A fault of the file system: its call, at "target", "folder" (the target's folder) or "copy",
// after `skip` calls that pass.
struct FaultAt {
    Platform::FsOp op;
    int err;
    const char* at;
    int skip = 0;
};

// What the placing leaves: its answer, what "target" holds ("(folder)" for a folder, "" for
// nothing) and whether the copy stays where it was.
struct Outcome {
    bool placed;
    const char* target;
    bool copyStays;
};
constexpr Outcome kPlaced{true, "new", false};
constexpr Outcome kOldKept{false, "old", true};
// The new file has the name and the old one cannot have it back: the copy is not told placed,
// and its name in the temporary folder does not hold the replaced file.
constexpr Outcome kInPlaceUnflushed{false, "new", false};

TEST(FinishedCopy, TakesTheNameOnlyAsAgreedAndLeavesEverythingAsItWasWhenItCannot) {
    using Platform::FsOp;
    using Arrange = std::function<void(const ScratchFolder&)>;
    struct Case {
        const char* what;
        // Puts what stands at "target" (and beside it) before the copy is placed.
        Arrange arrange;
        Placement placement;
        std::vector<FaultAt> faults;
        Outcome outcome;
    };
    const auto file = [](const char* bytes) -> Arrange {
        return [bytes](const ScratchFolder& scratch) { scratch.Write("dest/target", bytes); };
    };
    const Arrange nothing = [](const ScratchFolder&) {};
    const Arrange twoNames = [](const ScratchFolder& scratch) {
        scratch.Write("dest/target", "old");
        ASSERT_EQ(::link((scratch / "dest/target").c_str(), (scratch / "dest/backup").c_str()), 0);
    };
    const Arrange link = [](const ScratchFolder& scratch) {
        scratch.Write("dest/linked", "old");
        fs::create_symlink(scratch / "dest/linked", scratch / "dest/target");
    };
    const Arrange folder = [](const ScratchFolder& scratch) {
        scratch.MakeFolder("dest/target");
        scratch.Write("dest/target/inside", "old");
    };
    constexpr Placement kAgreed = Placement::kReplaceAgreed;
    constexpr Placement kNever = Placement::kNeverReplace;
    const FaultAt noExchange{FsOp::kRename, EINVAL, "target"};
    const Case cases[] = {
        {"a file agreed to be replaced", file("old"), kAgreed, {}, kPlaced},
        {"a file of two names", twoNames, kAgreed, {}, kPlaced},
        {"a link to a file", link, kAgreed, {}, kPlaced},
        {"a folder", folder, kAgreed, {}, {false, "(folder)", true}},
        {"a file that went meanwhile", nothing, kAgreed, {}, kPlaced},
        {"a file nobody asked about", file("someone else's"), kNever, {}, {false, "someone else's", true}},
        {"a free name", nothing, kNever, {}, kPlaced},
        {"the exchange is refused", file("old"), kAgreed, {{FsOp::kRename, EIO, "target"}}, kOldKept},
        {"the folder cannot be flushed", file("old"), kAgreed, {{FsOp::kSync, EIO, "folder"}}, kOldKept},
        {"the copy's bytes cannot be flushed", file("old"), kAgreed, {{FsOp::kSync, EIO, "copy"}}, kOldKept},
        {"the folder cannot be flushed for a free name",
         nothing,
         kNever,
         {{FsOp::kSync, EIO, "folder"}},
         {false, "", true}},
        {"a file system that cannot exchange two names", file("old"), kAgreed, {noExchange}, kPlaced},
        {"no exchange, and the rename is refused",
         file("old"),
         kAgreed,
         {noExchange, {FsOp::kRename, EIO, "target"}},
         kOldKept},
        {"no exchange, and the folder cannot be flushed",
         file("old"),
         kAgreed,
         {noExchange, {FsOp::kSync, EIO, "folder"}},
         kInPlaceUnflushed},
        {"the folder cannot be flushed and the exchange back is refused",
         file("old"),
         kAgreed,
         {{FsOp::kSync, EIO, "folder"}, {FsOp::kRename, EIO, "target", 1}},
         kInPlaceUnflushed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchFolder scratch;
        scratch.MakeFolder("dest/.copy");
        const std::string copy = scratch.Write("dest/.copy/target", "new");
        const std::string target = scratch / "dest/target";
        c.arrange(scratch);
        std::vector<std::unique_ptr<Platform::ScopedFsFault>> faults;
        for (const FaultAt& fault : c.faults) {
            const std::string at = std::string(fault.at) == "target"   ? target
                                   : std::string(fault.at) == "folder" ? scratch / "dest"
                                                                       : copy;
            faults.push_back(std::make_unique<Platform::ScopedFsFault>(fault.op, fault.err, at, 1, fault.skip));
        }

        const bool placed = TethrixCore::FinishedCopy::PlaceOver(PictavelCore::FilePathSpec(copy),
                                                                 PictavelCore::FilePathSpec(target), c.placement);
        EXPECT_EQ(placed, c.outcome.placed);
        for (const auto& fault : faults) {
            EXPECT_EQ(fault->Hits(), 1) << "every fault met the placing";
        }
        EXPECT_EQ(ScratchFolder::Exists(copy), c.outcome.copyStays);
        if (c.outcome.copyStays) {
            EXPECT_EQ(ScratchFolder::Read(copy), "new");
        }
        if (std::string(c.outcome.target) == "(folder)") {
            EXPECT_TRUE(fs::is_directory(target));
            EXPECT_EQ(ScratchFolder::Read(scratch / "dest/target/inside"), "old");
        } else if (*c.outcome.target == '\0') {
            EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
        } else {
            EXPECT_FALSE(fs::is_symlink(target)) << "a link is replaced as a link";
            EXPECT_EQ(ScratchFolder::Read(target), c.outcome.target);
        }
        if (ScratchFolder::Exists(scratch / "dest/backup")) {
            EXPECT_EQ(ScratchFolder::Read(scratch / "dest/backup"), "old") << "another name keeps the old bytes";
        }
        if (ScratchFolder::Exists(scratch / "dest/linked")) {
            EXPECT_EQ(ScratchFolder::Read(scratch / "dest/linked"), "old") << "the file a link led to keeps its bytes";
        }
        if (!c.outcome.copyStays) {
            EXPECT_TRUE(fs::is_empty(scratch / "dest/.copy")) << "the replaced file does not stay behind";
        }
    }
}

}  // namespace
