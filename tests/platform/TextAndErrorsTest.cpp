#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "platform/LastError.h"
#include "platform/Text.h"

using namespace Platform;

TEST(Text, Utf8AndUtf16RoundTrip) {
    const std::string text = "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB7";
    const std::u16string wide = Utf8ToUtf16(text);
    EXPECT_EQ(wide.size(), 9u);  // the camera emoji is a surrogate pair
    EXPECT_EQ(Utf16ToUtf8(wide), text);
}

TEST(Text, BadSequencesBecomeReplacementCharacters) {
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b"),
              u"a\uFFFDb");
    EXPECT_EQ(Utf8ToUtf16("\xC3"), u"\uFFFD");      // truncated sequence
    EXPECT_EQ(Utf8ToUtf16("\xC0\x80"), u"\uFFFD");  // over-long encoding
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Text, CaseFoldingTouchesAsciiLettersOnly) {
    EXPECT_EQ(FoldAscii("ABC.Tif\xC3\x89"), "abc.tif\xC3\x89");
    EXPECT_EQ(CompareNoCase("IMG_0001.TIF", "img_0001.tif"), 0);
    EXPECT_LT(CompareNoCase("a", "B"), 0);
    EXPECT_LT(CompareNoCase("ab", "abc"), 0);
}

TEST(LastError, ErrnoMapsToTheWin32Codes) {
    struct Case {
        int err;
        ErrnoContext ctx;
        uint32_t win;
    } cases[] = {
        {ENOTDIR, ErrnoContext::kGeneral, 3},
        {EMFILE, ErrnoContext::kGeneral, 4},
        {EACCES, ErrnoContext::kGeneral, 5},
        {EROFS, ErrnoContext::kGeneral, 5},
        {EEXIST, ErrnoContext::kExclusiveCreate, 80},
        {EEXIST, ErrnoContext::kRenameOrMove, 183},
        {EBUSY, ErrnoContext::kGeneral, 32},
        {ENOSPC, ErrnoContext::kGeneral, 112},
        {EDQUOT, ErrnoContext::kGeneral, 112},
        {ENOTEMPTY, ErrnoContext::kGeneral, 145},
        {ENAMETOOLONG, ErrnoContext::kGeneral, 206},
        {ENOMEM, ErrnoContext::kGeneral, 8},
        {EINVAL, ErrnoContext::kGeneral, 87},
        {EFBIG, ErrnoContext::kGeneral, 223},
        {EIO, ErrnoContext::kGeneral, 31},
    };
    for (const auto& c : cases) EXPECT_EQ(Win32FromErrno(c.err, {}, c.ctx), c.win) << c.err;
}

TEST(LastError, MissingFileAndMissingParentAreTold) {
    EXPECT_EQ(Win32FromErrno(ENOENT, "/tmp/surely-not-here-4711"), 2u);
    EXPECT_EQ(Win32FromErrno(ENOENT, "/tmp/no-such-folder-4711/file"), 3u);
}

TEST(LastError, IsPerThread) {
    SetLastError(42);
    std::thread other([] {
        EXPECT_EQ(GetLastError(), 0u);
        SetLastError(7);
    });
    other.join();
    EXPECT_EQ(GetLastError(), 42u);
}
