// TabDelUniFile and the translation table, on UTF-16 files written by the test itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "foundation/OrxErrp.h"
#include "foundation/TabDelUniFile.h"
#include "foundation/TranslationTable.h"
#include "tests/foundation/OrxFailure.h"
#include "tests/support/common/CommandOutput.h"
#include "tests/support/common/ScratchFolder.h"

using namespace PictavelCore;

namespace {

enum class Order { kLittle, kBig };

// The fixture writer: text as UTF-16 code units in the given order, a mark first.
std::string Utf16Bytes(const std::u16string& text, Order order, bool withMark = true) {
    std::u16string units = withMark ? u"\uFEFF" + text : text;
    std::string bytes;
    for (char16_t u : units) {
        const char lo = char(u & 0xFF), hi = char(u >> 8);
        bytes += order == Order::kLittle ? std::string{lo, hi} : std::string{hi, lo};
    }
    return bytes;
}

struct Item {
    std::u16string field;
    bool rowEnded;
    bool operator==(const Item&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Item& item) {
    std::string ascii;
    for (char16_t u : item.field) {
        char buf[16];
        if (u >= 0x20 && u < 0x7F) {
            ascii += char(u);
        } else {
            std::snprintf(buf, sizeof(buf), "<%04X>", unsigned(u));
            ascii += buf;
        }
    }
    return os << "{\"" << ascii << "\", " << (item.rowEnded ? "row end" : "field end") << "}";
}

class TranslationTest : public ::testing::Test {
protected:
    void SetUp() override { TranslationTable::ResetForTesting(); }
    void TearDown() override { TranslationTable::ResetForTesting(); }

    std::string WriteTable(const std::u16string& text, Order order = Order::kLittle) {
        return scratch_.Write("TethrixUIStrings.u16", Utf16Bytes(text, order));
    }
    // The first `count` fields of the file, read with LoadItem.
    std::vector<Item> ReadItems(const std::u16string& text, size_t count) {
        TabDelUniFile file(FilePathSpec(WriteTable(text)));
        file.Open(File::kReadBinary);
        std::vector<Item> items;
        for (size_t i = 0; i < count; ++i) {
            Item item;
            item.rowEnded = file.LoadItem(item.field);
            items.push_back(item);
        }
        return items;
    }
    static std::string Translated(const std::string& key) {
        std::string out = "unchanged";
        return TranslateString(key, out) ? out : "<none:" + out + ">";
    }

    ScratchFolder scratch_;
};

TEST_F(TranslationTest, LoadItemRules) {
    struct Case {
        const char* name;
        std::u16string input;
        std::vector<Item> items;
    } cases[] = {
        {"tab ends a field, LF a row", u"a\tb\nc", {{u"a", false}, {u"b", true}, {u"c", true}}},
        {"CR LF ends a row", u"a\r\nb", {{u"a", true}, {u"b", true}}},
        {"line and paragraph separators end a row", u"a\u2028b\u2029c", {{u"a", true}, {u"b", true}, {u"c", true}}},
        {"CR before a tab stays", u"a\r\tb", {{u"a\r", false}, {u"b", true}}},
        {"CR and the unit after it stay uninterpreted", u"a\rX\r\\t\n", {{u"a\rX\r\\t", true}}},
        {"CR at the end of the file stays", u"a\r", {{u"a\r", true}}},
        {"escapes", u"x\\ty\\nz\\r\\\\\n", {{u"x\ty\nz\r\\", true}}},
        {"hex escapes in both cases", u"\\0x00e9\\0x00C9\\0x2028\t", {{u"\u00e9\u00c9\u2028", false}}},
        {"backslash zero and another unit", u"\\0y\t", {{u"0y", false}}},
        {"backslash zero and a tab", u"\\0\tz", {{u"0\t", false}, {u"z", true}}},
        {"unknown escape kept", u"\\q\t", {{u"\\q", false}}},
        {"backslash and a tab", u"\\\tz", {{u"\\\t", false}, {u"z", true}}},
        {"backslash at the end", u"ab\\", {{u"ab\\", true}}},
        {"backslash zero at the end", u"ab\\0", {{u"ab0", true}}},
        {"empty fields", u"\t\t\n", {{u"", false}, {u"", false}, {u"", true}}},
        {"outer quotes go, doubled quotes halve", u"\"say \"\"hi\"\"\"\t", {{u"say \"hi\"", false}}},
        {"doubled quote without outer quotes", u"a\"\"b\t", {{u"a\"b", false}}},
        {"a lone quote stays", u"\"\tx", {{u"\"", false}, {u"x", true}}},
        {"two quotes make an empty field", u"\"\"\t", {{u"", false}}},
        {"a tab inside quotes still ends the field", u"\"a\tb\"\n", {{u"\"a", false}, {u"b\"", true}}},
        {"quote only at the start stays", u"\"ab\n", {{u"\"ab", true}}},
        {"end of the file ends field and row", u"", {{u"", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadItems(c.input, c.items.size()), c.items);
    }
}

TEST_F(TranslationTest, BadHexEscapeFails1822) {
    for (const char16_t* input : {u"\\0x0e\tabc", u"\\0x12", u"\\0xZZZZ", u"\\0x"}) {
        auto [code, origin] = OrxFailure([&] { ReadItems(input, 1); });
        EXPECT_EQ(code, 1822);
        EXPECT_EQ(origin, "TabDelUniFile::LoadItem");
    }
}

TEST_F(TranslationTest, ByteOrderMarkDecidesTheOrder) {
    const std::u16string text = u"k\tv\u00e9\u4e2d\n";
    for (Order order : {Order::kLittle, Order::kBig}) {
        TabDelUniFile file(FilePathSpec(WriteTable(text, order)));
        file.Open(File::kReadBinary);
        EXPECT_EQ(file.IsSwapped(), order == Order::kBig);
        std::vector<std::u16string> row;
        file.ReadRow(row);
        EXPECT_EQ(row, (std::vector<std::u16string>{u"k", u"v\u00e9\u4e2d"}));
    }
}

TEST_F(TranslationTest, FilesThatAreNotUtf16TextFail) {
    struct Case {
        const char* name;
        std::string bytes;
        int32_t code;
        const char* origin;
    } cases[] = {
        {"empty", "", 1811, "File::Read"},
        {"one byte", "\xFF", 1811, "File::Read"},
        {"no mark", "ab", 1821, "TabDelUniFile::Open"},
        {"UTF-16 without a mark", Utf16Bytes(u"a\tb\n", Order::kLittle, false), 1821, "TabDelUniFile::Open"},
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "a",
         1821, "TabDelUniFile::Open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch_.Write("bad.u16", c.bytes);
        auto [code, origin] = OrxFailure([&] { LoadStringTable(FilePathSpec(path), 3); });
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(origin, c.origin);
        EXPECT_TRUE(TranslationTable::Entries().empty());
    }
    auto [code, origin] = OrxFailure([&] { LoadStringTable(FilePathSpec(scratch_ / "missing.u16"), 3); });
    EXPECT_EQ(code, 1802);
    EXPECT_EQ(origin, "File::Open");
}

TEST_F(TranslationTest, AnOddTrailingByteIsIgnored) {
    const std::string path = scratch_.Write("odd.u16", Utf16Bytes(u"x\tOpen\tc\tOuvrir\n", Order::kLittle) + "Z");
    LoadStringTable(FilePathSpec(path), 3);
    EXPECT_EQ(Translated("Open"), "Ouvrir");
    EXPECT_EQ(TranslationTable::Entries().size(), 1u);
}

TEST_F(TranslationTest, LoadsKeysAndTheChosenColumn) {
    const std::u16string text =
        u"x\tOpen\tc\tOuvrir\tÖffnen\r\n"
        u"x\tShort\tc\n"                 // fewer fields than the column: skipped
        u"x\t\tc\tNo key\n"              // empty key: skipped
        u"x\tOpen\tc\tSecond\tZweite\n"  // a key's first row wins
        u"x\tEmpty\tc\t\n"               // an empty translation is stored, but not found
        u"x\tGr\u00f6\u00dfe\tc\tTaille \u00e9\n"
        u"x\t\"Quoted\"\tc\t\"A \"\"b\"\"\"\n";
    for (Order order : {Order::kLittle, Order::kBig}) {
        SCOPED_TRACE(order == Order::kLittle ? "little-endian" : "big-endian");
        LoadStringTable(FilePathSpec(WriteTable(text, order)), 3);
        EXPECT_EQ(Translated("Open"), "Ouvrir");
        EXPECT_EQ(Translated("Short"), "<none:>");
        EXPECT_EQ(Translated(""), "<none:>");
        EXPECT_EQ(Translated("Empty"), "<none:>");
        EXPECT_EQ(Translated("open"), "<none:>");  // keys are case-sensitive
        EXPECT_EQ(Translated("Gr\xC3\xB6\xC3\x9F"
                             "e"),
                  "Taille \xC3\xA9");
        EXPECT_EQ(Translated("Quoted"), "A \"b\"");
        EXPECT_EQ(TranslationTable::Entries().size(), 4u);
    }
    LoadStringTable(FilePathSpec(WriteTable(text)), 4);
    EXPECT_EQ(Translated("Open"),
              "\xC3\x96"
              "ffnen");
    EXPECT_EQ(TranslationTable::Entries().size(), 1u);

    for (int32_t unknown : {12, 100, -1, 0}) {
        LoadStringTable(FilePathSpec(WriteTable(text)), unknown);
        EXPECT_EQ(Translated("Open"), unknown == 0 ? "x" : "<none:>") << "column " << unknown;
    }
}

TEST_F(TranslationTest, TestModeCapitalisesAndKeepsFormatTokens) {
    struct Case {
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {u"Files: %d of %s", u"FILES: %d OF %s"},
        {u"Ok", u"OK!"},
        {u"ev", u"EV!"},
        {u"okay", u"OKAY"},
        {u"%3d %4d %-4d %.1f %u %i \\n \\t", u"%3d %4d %-4d %.1f %u %i \\n \\t"},
        {u"\u00e9t\u00e9", u"\u00e9T\u00e9"},  // only a-z change
    };
    for (const auto& c : cases) EXPECT_EQ(TranslationTable::TestModeText(c.in), c.out);

    const std::string path = WriteTable(u"x\tFiles\tc\tFiles: %d of %s\n");
    LoadStringTable(FilePathSpec(path), TranslationTable::kTestModeColumn);
    EXPECT_TRUE(TranslationTable::IsTestMode());
    EXPECT_EQ(Translated("Files"), "FILES: %d OF %s");
    LoadStringTable(FilePathSpec(path), 3);  // once on, test mode stays on
    EXPECT_EQ(Translated("Files"), "FILES: %d OF %s");
}

TEST_F(TranslationTest, ErrorsInsideTheFilePassThrough) {
    const std::string path = WriteTable(u"x\tA\tc\tOne\nx\tB\tc\t\\0x12G4\n");
    auto [code, origin] = OrxFailure([&] { LoadStringTable(FilePathSpec(path), 3); });
    EXPECT_EQ(code, 1822);
}

// A file whose medium fails under the reader: every read from then on is an error, never
// the end of the file, so a reader that waited for the end would spin for ever.
class FailingMediumFile : public TabDelUniFile {
public:
    using TabDelUniFile::TabDelUniFile;
    // Later reads of the descriptor fail (EISDIR); what stdio already buffered still comes.
    void FailMedium(const std::string& folder) {
        const int broken = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(broken, 0);
        ASSERT_GE(::dup2(broken, fileno(Stream())), 0);
        ::close(broken);
    }
};

TEST_F(TranslationTest, AReadErrorEndsTheReaderWith1811) {
    FailingMediumFile file{FilePathSpec(WriteTable(u"x\tOpen\tc\tOuvrir\n"))};
    file.Open(File::kReadBinary);
    file.FailMedium(scratch_.Path());
    std::vector<std::u16string> row;
    file.ReadRow(row);  // the buffered row still arrives
    EXPECT_EQ(row, (std::vector<std::u16string>{u"x", u"Open", u"c", u"Ouvrir"}));
    int32_t code = 0;
    for (int rows = 0; rows < 5 && code == 0 && !file.IsEOF(); ++rows) {
        code = OrxFailure([&] {
                   row.clear();
                   file.ReadRow(row);
               }).first;
    }
    EXPECT_EQ(code, 1811);
}

// The fixture writer itself is checked against an outside decoder.
TEST_F(TranslationTest, FixturesAreUtf16ThatIconvAccepts) {
    for (Order order : {Order::kLittle, Order::kBig}) {
        const std::string path = WriteTable(u"x\tGr\u00f6\u00dfe\tc\t\u4e2d\n", order);
        const std::string command = "iconv -f UTF-16 -t UTF-8 '" + path + "'";
        int status = -1;
        const std::string out = testsupport::CommandOutput(command, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(out,
                  "x\tGr\xC3\xB6\xC3\x9F"
                  "e\tc\t\xE4\xB8\xAD\n");
    }
}

}  // namespace
