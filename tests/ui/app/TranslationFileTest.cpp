// The shipped translation file, read with iconv as an outside reader would: every text of the
// string table and of the window templates has a row with ten filled language columns, and
// each translation keeps the English text's printf conversions in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "foundation/FilePathSpec.h"
#include "foundation/TranslationTable.h"
#include "platform/folders/SystemFolders.h"
#include "tests/support/common/CommandOutput.h"
#include "tests/ui/support/UiSandbox.h"
#include "tools/make_translation_u16/TranslationFileWriter.h"
#include "ui/resources/StringTable.h"

namespace {

using Row = std::vector<std::string>;

std::string ShippedFile() { return Platform::ProgramFolder() + "/TethrixUIStrings.u16"; }

std::string DecodeWithIconv(const std::string& path) {
    const std::string command = "iconv -f UTF-16 -t UTF-8 '" + path + "'";
    int status = -1;
    const std::string text = testsupport::CommandOutput(command, &status);
    EXPECT_EQ(status, 0);
    return text;
}

// Fields are quoted with their quotes doubled, separated by tabs; rows end in CR LF.
std::vector<Row> ParseRows(const std::string& text) {
    std::vector<Row> rows;
    Row row;
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == '\t') {
            row.push_back(field);
            field.clear();
        } else if (c == '\n') {
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
        } else if (c != '\r') {
            field += c;
        }
    }
    return rows;
}

std::vector<std::string> Conversions(const std::string& text) {
    static const std::regex conversion(R"(%%|%[-+#0]*[0-9]*(?:\.[0-9]+)?[diouxXeEfgGcsp])");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), conversion); it != std::sregex_iterator(); ++it) {
        found.push_back(it->str());
    }
    return found;
}

TEST(TranslationFile, IsLittleEndianUtf16WithAByteOrderMark) {
    FILE* file = std::fopen(ShippedFile().c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char mark[4] = {};
    EXPECT_EQ(std::fread(mark, 1, 4, file), 4u);
    std::fclose(file);
    EXPECT_EQ(mark[0], 0xFF);
    EXPECT_EQ(mark[1], 0xFE);
    EXPECT_EQ(mark[2], '"');
    EXPECT_EQ(mark[3], 0);
}

TEST(TranslationFile, EveryTextHasTenFilledColumnsThatKeepItsConversions) {
    const std::string text = DecodeWithIconv(ShippedFile());
    ASSERT_FALSE(text.empty());
    const std::vector<Row> rows = ParseRows(text);
    std::map<std::string, Row> byKey;
    for (const Row& row : rows) {
        ASSERT_EQ(row.size(), 13u) << (row.size() > 1 ? row[1] : "");
        for (size_t column = 3; column < 13; ++column) {
            EXPECT_FALSE(row[column].empty()) << row[1] << " column " << column;
            EXPECT_EQ(Conversions(row[column]), Conversions(row[1])) << row[1] << " column " << column;
        }
        EXPECT_EQ(row[3], row[1]) << "the English column is the key";
        byKey.emplace(row[1], row);
    }
    std::set<std::string> texts;
    for (const auto& entry : TethrixUi::AllStrings()) texts.insert(entry.text);
    for (const auto& text : TethrixUi::AllTemplateTexts()) texts.insert(text);
    for (const std::string& english : texts) {
        EXPECT_EQ(byKey.count(txtools::EscapeText(english)), 1u) << "no row for " << english;
    }
    EXPECT_EQ(byKey.size(), texts.size());
}

TEST(TranslationFile, TheLoaderReadsEachLanguageFromItsColumn) {
    uitest::UiSandbox sandbox;
    const PictavelCore::FilePathSpec file(ShippedFile());
    PictavelCore::LoadStringTable(file, 6);
    EXPECT_EQ(TethrixUi::LoadUIString(60020), "Es konnte kein Bild aufgenommen werden.");
    EXPECT_EQ(TethrixUi::LoadUIString(59507), "Bitte warten, Tethrix sucht\nnach angeschlossenen Kameras...");
    EXPECT_EQ(TethrixUi::TranslateUIText("Cancel"), "Abbrechen");
    PictavelCore::LoadStringTable(file, 8);
    EXPECT_EQ(TethrixUi::LoadUIString(60110), "カメラについて");
    PictavelCore::LoadStringTable(file, 3);
    EXPECT_EQ(TethrixUi::LoadUIString(60010), TethrixUi::LoadEnglishString(60010));
    EXPECT_EQ(TethrixUi::LoadUIString(59506), "Shoot To \"%s\"");
}

}  // namespace
