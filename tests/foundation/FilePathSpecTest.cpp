#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "foundation/FilePathSpec.h"
#include "foundation/OrxErrp.h"
#include "platform/Clock.h"
#include "platform/ScopedMountTable.h"
#include "platform/testing/FakeClock.h"
#include "tests/support/common/ScratchFolder.h"

using PictavelCore::FilePathSpec;

namespace {

// The code of the OrxError that `action` throws, or 0.
template <class Action>
int32_t CodeOf(Action&& action) {
    try {
        action();
    } catch (const OrxErrp& e) {
        return e->GetCode();
    }
    return 0;
}

struct SplitCase {
    const char* input;
    const char* path;
    const char* name;
    const char* extension;
    const char* parent;
};

TEST(FilePathSpecText, NormalisesAndSplits) {
    const SplitCase cases[] = {
        {"", "", "", "", ""},
        {"/", "/", "", "", "/"},
        {"//", "/", "", "", "/"},
        {"/x.tif", "/x.tif", "x.tif", ".tif", "/"},
        {"/a/x.tif", "/a/x.tif", "x.tif", ".tif", "/a"},
        {"/d/a/IMG_0001.TIF", "/d/a/IMG_0001.TIF", "IMG_0001.TIF", ".TIF", "/d/a"},
        {"/d/Pictures/", "/d/Pictures", "Pictures", "", "/d"},
        {"/d/Pictures//", "/d/Pictures/", "", "", "/d/Pictures"},  // only one separator goes
        {"x.tif", "x.tif", "x.tif", ".tif", ""},
        {"rel/x", "rel/x", "x", "", "rel"},
        {"/a.b/c", "/a.b/c", "c", "", "/a.b"},  // a dot in a folder is no extension
        {"/a/archive.tar.gz", "/a/archive.tar.gz", "archive.tar.gz", ".gz", "/a"},
        {"/a/.hidden", "/a/.hidden", ".hidden", ".hidden", "/a"},
        {"/a/./b/../c", "/a/./b/../c", "c", "", "/a/./b/.."},          // no resolution of . and ..
        {"C:\\x\\y.tif", "C:\\x\\y.tif", "C:\\x\\y.tif", ".tif", ""},  // a backslash is an ordinary byte
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.input);
        const FilePathSpec subject(c.input);
        EXPECT_EQ(subject.GetPath(), c.path);
        EXPECT_EQ(subject.GetName(), c.name);
        EXPECT_EQ(subject.GetExtension(), c.extension);
        EXPECT_EQ(subject.GetParent().GetPath(), c.parent);
    }
}

TEST(FilePathSpecText, WideNameIsTheUtf8NameConverted) {
    EXPECT_EQ(FilePathSpec("/a/Caf\xC3\xA9.tif").GetWideName(), u"Caf\u00E9.tif");
    EXPECT_EQ(FilePathSpec("/a/").GetWideName(), u"a");
}

TEST(FilePathSpecText, ComparesWithoutRegardToAsciiCase) {
    struct Pair {
        const char* a;
        const char* b;
        bool equal;
        bool aFirst;
    } pairs[] = {
        {"/c/A/B", "/C/a/b", true, false},
        {"/a/x/", "/a/x", true, false},
        {"/a", "/b", false, true},
        {"/a/b", "/a/C", false, true},  // folded: b before c, though 'C' < 'b' in bytes
        {"/a/b", "/a/b/c", false, true},
        {"/a/\xC3\x89", "/a/\xC3\xA9", false, true},  // bytes >= 0x80 compare as they are
        {"/a/./b", "/a/b", false, true},              // two spellings of one path stay different
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(std::string(p.a) + " vs " + p.b);
        const FilePathSpec a(p.a), b(p.b);
        EXPECT_EQ(a == b, p.equal);
        EXPECT_EQ(b == a, p.equal);
        EXPECT_EQ(a < b, p.aFirst);
        EXPECT_FALSE(b < a);
    }
}

class FilePathSpecOnDisk : public ::testing::Test {
protected:
    ScratchFolder scratch_;
};

TEST_F(FilePathSpecOnDisk, AppendKeepsTheJoinedPathWithinTheLimitOf260) {
    // A folder path of exactly 250 characters.
    const std::string base = scratch_.Path() + "/";
    const std::string folder = scratch_.MakeFolder(std::string(250 - base.size(), 'f'));
    ASSERT_EQ(folder.size(), 250u);

    FilePathSpec accepted(folder);
    accepted.Append(std::string("012345678"));
    EXPECT_EQ(accepted.GetPath(), folder + "/012345678");
    EXPECT_EQ(accepted.GetPath().size(), 260u);

    FilePathSpec refused(folder);
    EXPECT_EQ(CodeOf([&] { refused.Append(std::string("0123456789")); }), 1001) << "the separator counts";
    EXPECT_EQ(refused.GetPath(), folder) << "a refused append leaves the path alone";

    // Under the root no separator is added, so a 259-character name still fits.
    FilePathSpec root("/");
    EXPECT_EQ(CodeOf([&] { root.Append(std::string(260, 'n')); }), 1001);
    EXPECT_EQ(CodeOf([&] { root.Append(std::string(259, 'n')); }), 0);
    EXPECT_EQ(root.GetPath().size(), 260u);
}

TEST_F(FilePathSpecOnDisk, AppendNeedsAnExistingFolder) {
    const std::string file = scratch_.Write("IMG_0001.TIF", "data");
    struct Case {
        std::string path;
        std::string name;
        int32_t code;
    } cases[] = {
        {file, "x", 1002},
        {scratch_ / "missing", "x", 1000},
        {"", "x", 1000},
        {scratch_ / "missing", std::string(300, 'n'), 1001},  // the length is checked first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FilePathSpec subject(c.path);
        EXPECT_EQ(CodeOf([&] { subject.Append(c.name); }), c.code);
    }
}

TEST_F(FilePathSpecOnDisk, AppendJoinsWithOneSeparator) {
    FilePathSpec folder(scratch_.Path());
    folder.Append(u"Caf\u00E9");
    EXPECT_EQ(folder.GetPath(), scratch_.Path() + "/Caf\xC3\xA9");
    FilePathSpec root("/");
    root.Append(std::string("tmp"));
    EXPECT_EQ(root.GetPath(), "/tmp");
}

TEST_F(FilePathSpecOnDisk, QuestionsAboutTheItem) {
    const std::string file = scratch_.Write("a.tif", "x");
    const std::string readOnly = scratch_.Write("ro.tif", "x");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);

    EXPECT_TRUE(FilePathSpec(scratch_.Path()).IsFolder());
    EXPECT_FALSE(FilePathSpec(file).IsFolder());
    EXPECT_TRUE(FilePathSpec(file).Exists());
    EXPECT_FALSE(FilePathSpec(scratch_ / "missing").Exists());
    EXPECT_FALSE(FilePathSpec("").Exists());
    EXPECT_FALSE(FilePathSpec(file).IsReadOnly());
    EXPECT_TRUE(FilePathSpec(readOnly).IsReadOnly());

    EXPECT_EQ(CodeOf([&] { FilePathSpec(scratch_ / "missing").IsFolder(); }), 1000);
    EXPECT_EQ(CodeOf([&] { FilePathSpec(scratch_ / "missing").IsReadOnly(); }), 1000);
    try {
        FilePathSpec(scratch_ / "missing").IsReadOnly();
    } catch (const OrxErrp& e) {
        EXPECT_EQ(e->GetOrigin(), "FilePathSpec::IsReadOnly");
    }
}

TEST_F(FilePathSpecOnDisk, CreationTimeOfAMissingItemIsNowAndNotCached) {
    Platform::FakeClock clock(1000, 1234567);
    Platform::ScopedClock scoped(clock);
    const FilePathSpec subject(scratch_ / "later.tif");
    EXPECT_EQ(subject.GetCreationTime(), 1234567u);
    clock.SetWallSeconds(7654321);
    EXPECT_EQ(subject.GetCreationTime(), 7654321u) << "the fallback must not be cached";

    scratch_.Write("later.tif", "x");
    const uint32_t born = subject.GetCreationTime();
    EXPECT_GT(born, 1600000000u) << "the file's own time, once it exists";
    clock.SetWallSeconds(1);
    EXPECT_EQ(subject.GetCreationTime(), born);
}

TEST(FilePathSpecVolumes, ReadFromTheMountTable) {
    Platform::ScopedMountTable table({
        {"/", "ext4", "/dev/vda"},
        {"/t/cd", "iso9660", "/dev/sr0"},
        {"/t/net", "cifs", "//srv/share"},
        {"/t/nfs", "nfs4", "srv:/export"},
        {"/t/data", "xfs", "/dev/sdb1"},
    });
    struct Case {
        const char* path;
        uint32_t driveType;
        const char* volume;
    } cases[] = {
        {"/t/cd/DCIM/x.tif", 5, "/t/cd"},
        {"/t/cd", 5, "/t/cd"},
        {"/t/cdx/y", 3, "/"},  // a mount point matches whole components only
        {"/t/net/a/b.tif", 4, "//srv/share"},
        {"/t/nfs/a", 4, "srv:/export"},
        {"/t/data/a", 3, "/t/data"},
        {"/elsewhere", 3, "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const FilePathSpec subject(c.path);
        EXPECT_EQ(subject.DriveType(), c.driveType);
        EXPECT_EQ(subject.GetVolumeName(), c.volume);
    }
    EXPECT_TRUE(FilePathSpec("/t/net/a").IsOnSameVolume(FilePathSpec("/t/net/b/c")));
    EXPECT_FALSE(FilePathSpec("/t/net/a").IsOnSameVolume(FilePathSpec("/t/data/a")));
    EXPECT_TRUE(FilePathSpec("/t/cd/none/such.tif").IsReadOnly()) << "an optical volume is not examined";
}

TEST(FilePathSpecVolumes, NoMountEntryMeansNoRootFolder) {
    Platform::ScopedMountTable table({{"/t/data", "ext4", "/dev/sdb1"}});
    EXPECT_EQ(FilePathSpec("/elsewhere/x").DriveType(), 1u);
    EXPECT_EQ(FilePathSpec("").DriveType(), 1u);
}

TEST(FilePathSpecTemp, KeepsTheTrailingSeparator) {
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    setenv("TMPDIR", "/var/tmp/tethrix", 1);
    EXPECT_EQ(FilePathSpec::GetTempFolder(), "/var/tmp/tethrix/");
    EXPECT_EQ(FilePathSpec(FilePathSpec::GetTempFolder()).GetPath(), "/var/tmp/tethrix");
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

}  // namespace
