#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "install_helpers/support/txString.h"

using namespace TethrixInstall;

namespace {

// "aé日b": 1-, 2-, 3- and 1-byte characters.
const char* const kMixed =
    "a\xC3\xA9\xE6\x97\xA5"
    "b";
const std::u32string kMixedModel = U"a\u00E9\u65E5b";

std::string Utf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

TEST(TxString, LengthsCountBytesAndPositionsCountCharacters) {
    const txString s(kMixed);
    EXPECT_EQ(s.GetLength(), 7u);
    EXPECT_EQ(s.CharacterCount(), 4);
    const int32_t offsets[] = {0, 1, 3, 6, 7};
    for (int32_t i = 0; i <= 4; ++i) {
        EXPECT_EQ(s.PointerFromIndex(i) - s.GetText(), offsets[i]) << i;
        EXPECT_EQ(s.IndexFromPointer(s.PointerFromIndex(i)), i);
    }
    EXPECT_EQ(s.PointerFromIndex(9), s.GetText() + 7);  // clamped to the end
    // A byte that starts no well-formed sequence is one character; so is a cut sequence.
    const txString broken(
        "a\xFF"
        "b\xE6\x97");
    EXPECT_EQ(broken.GetLength(), 5u);
    EXPECT_EQ(broken.CharacterCount(), 5);
    EXPECT_EQ(txString("\xC0\xAF\xED\xA0\x80").CharacterCount(), 5);  // overlong and surrogate bytes
}

TEST(TxString, SearchesAndSubstringsAgreeWithACodePointModel) {
    const txString s(kMixed);
    const int32_t n = int32_t(kMixedModel.size());
    for (char32_t c : kMixedModel) {
        const std::string needle = Utf8(std::u32string(1, c));
        for (int32_t pos = 0; pos <= n; ++pos) {
            SCOPED_TRACE(needle + " from " + std::to_string(pos));
            int32_t forward = pos;
            const std::size_t f = kMixedModel.find(c, std::size_t(pos));
            EXPECT_EQ(s.FindText(needle.c_str(), &forward, 1), f != std::u32string::npos);
            EXPECT_EQ(forward, f == std::u32string::npos ? -1 : int32_t(f));
            int32_t backward = pos;
            const std::size_t b = kMixedModel.rfind(c, std::size_t(pos));
            EXPECT_EQ(s.FindText(needle.c_str(), &backward, -1), b != std::u32string::npos);
            EXPECT_EQ(backward, b == std::u32string::npos ? -1 : int32_t(b));
        }
    }
    for (int32_t start = -1; start <= n + 1; ++start)
        for (int32_t count = -1; count <= n + 1; ++count) {
            SCOPED_TRACE(std::to_string(start) + ", " + std::to_string(count));
            std::u32string expected;
            if (start >= 0 && count >= 0 && start <= n)
                expected = kMixedModel.substr(std::size_t(start), std::size_t(count));
            EXPECT_EQ(std::string(s.Mid(start, count).GetText()), Utf8(expected));
        }
    EXPECT_EQ(std::string(s.Left(2).GetText()), "a\xC3\xA9");
}

TEST(TxString, PositionsOutsideTheTextAreRefused) {
    const txString s("a\\b\\c");
    for (int32_t bad : {-1, 6, 100}) {
        int32_t pos = bad;
        EXPECT_FALSE(s.FindChar('\\', &pos, 1));
        EXPECT_EQ(pos, 0);
    }
    int32_t pos = 4;
    EXPECT_TRUE(s.ReverseFindChar('\\', &pos));
    EXPECT_EQ(pos, 3);
    pos = 5;  // at the end: from the last character
    EXPECT_TRUE(s.ReverseFindChar('\\', &pos));
    EXPECT_EQ(pos, 3);
    pos = 0;
    EXPECT_FALSE(s.Find(txString("c\\"), &pos));
    EXPECT_EQ(pos, -1);
    pos = 0;
    EXPECT_FALSE(txString().FindChar('x', &pos, -1));
    EXPECT_EQ(pos, -1);
}

TEST(TxString, BuffersGrowKeepTheirBytesAndAreReleasedInsideTheirCapacity) {
    txString s("abc");
    EXPECT_EQ(s.GetCapacity(), 4u);
    char* same = s.GetBuffer(3);
    EXPECT_TRUE(s.IsLocked());
    EXPECT_EQ(same, s.GetText());
    char* grown = s.GetBuffer(9);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(s.GetCapacity(), 10u);
    EXPECT_EQ(std::memcmp(grown, "abc\0\0\0\0\0\0\0", 10), 0);
    std::memcpy(grown, "abcdefghij", 10);  // the whole buffer, no NUL left
    s.ReleaseBuffer(-1);
    EXPECT_EQ(s.GetLength(), 0u);
    EXPECT_STREQ(s.GetText(), "");
    EXPECT_FALSE(s.IsLocked());

    // A length at or past the capacity is cut to fit, so the NUL stays inside the buffer.
    for (int32_t n : {9, 10, 11, 4000}) {
        txString t;
        char* buffer = t.GetBuffer(9);
        std::memcpy(buffer, "0123456789", 10);
        t.ReleaseBuffer(n);
        EXPECT_EQ(t.GetLength(), 9u) << n;
        EXPECT_STREQ(t.GetText(), "012345678");
    }
    txString u;
    std::strcpy(u.GetBuffer(5), "xy");
    u.ReleaseBuffer();
    EXPECT_STREQ(u.GetText(), "xy");
    EXPECT_EQ(u.GetLength(), 2u);
}

TEST(TxString, AssignmentsAppendsAndComparisons) {
    txString s("abc");
    const txString& same = s;
    s = same;
    s = s.GetText();  // its own buffer
    EXPECT_STREQ(s.GetText(), "abc");
    txString t = s;
    t.AssignCopy(t);
    EXPECT_TRUE(t.Equals(s));
    const txString appended = t.Append(txString("de"));
    EXPECT_STREQ(t.GetText(), "abcde");
    EXPECT_TRUE(appended.EqualsText("abcde"));
    EXPECT_STREQ((s + txString("!")).GetText(), "abc!");
    EXPECT_STREQ(PrependText(">", s).GetText(), ">abc");
    EXPECT_STREQ(s.GetText(), "abc");
    s.Empty();
    EXPECT_EQ(s.GetLength(), 0u);
    EXPECT_TRUE(s.EqualsText(""));
    EXPECT_TRUE(s.EqualsText(nullptr));
    EXPECT_FALSE(txString("a").Equals(txString("A")));
    EXPECT_STREQ(txString("abc").Mid(4, 1).GetText(), "");
}

TEST(ExtractTokenValue, TheValueRunsFromTheTokenToTheNextBlank) {
    struct Case {
        const char* text;
        int32_t from;
        const char* token;
        bool found;
        const char* value;
        int32_t position;
    } cases[] = {
        {"/delayTRUE x", 0, "/delay", true, "TRUE", 10},
        {"/delay TRUE", 0, "/delay", true, "", 6},
        {"x /delayPOSTREBOOT", 0, "/delay", true, "POSTREBOOT", 18},
        {"/delayPOSTREBOOT", 0, "/delay", true, "POSTREBOOT", 16},
        {"install now", 0, "/delay", false, "", 0},
        {"/delayTRUE", 1, "/delay", false, "", 1},
        {"-- DetachTlxNowOk --", 0, "DetachTlxNowOk", true, "", 17},
        {"\xC3\xA9 /delayTR\xC3\x9C"
         "E z",
         0, "/delay", true,
         "TR\xC3\x9C"
         "E",
         12},
        {"/delayTRUE", 11, "/delay", false, "", 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t position = c.from;
        txString value("stale");
        EXPECT_EQ(ExtractTokenValue(txString(c.text), &position, c.token, &value), c.found);
        EXPECT_STREQ(value.GetText(), c.value);
        EXPECT_EQ(position, c.position);
    }
}

}  // namespace
