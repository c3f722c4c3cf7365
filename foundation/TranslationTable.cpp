#include "foundation/TranslationTable.h"

#include <atomic>
#include <vector>

#include "foundation/TabDelUniFile.h"
#include "platform/Text.h"

namespace PictavelCore {

namespace {

constexpr size_t kKeyColumn = 1;
constexpr size_t kFieldsPerRow = 13;

void ReplaceAll(std::u16string& text, const std::u16string& from, const std::u16string& to) {
    for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

std::map<std::u16string, std::u16string>& TranslationTable::Entries() {
    static std::map<std::u16string, std::u16string> entries;
    return entries;
}

std::atomic<bool>& TranslationTable::TestModeSwitch() {
    static std::atomic<bool> on{false};
    return on;
}

bool TranslationTable::IsTestMode() { return TestModeSwitch().load(); }

std::u16string TranslationTable::TestModeText(const std::u16string& translation) {
    std::u16string text = translation;
    for (char16_t& unit : text) {
        if (unit >= u'a' && unit <= u'z') unit = char16_t(unit - u'a' + u'A');
    }
    static const std::pair<const char16_t*, const char16_t*> kTokens[] = {
        {u"%S", u"%s"},   {u"%D", u"%d"},   {u"%3D", u"%3d"},   {u"%4D", u"%4d"}, {u"%-4D", u"%-4d"},
        {u"\\N", u"\\n"}, {u"\\T", u"\\t"}, {u"%.1F", u"%.1f"}, {u"%U", u"%u"},   {u"%I", u"%i"},
    };
    for (const auto& [from, to] : kTokens) ReplaceAll(text, from, to);
    if (text == u"OK") text = u"OK!";
    if (text == u"EV") text = u"EV!";
    return text;
}

void LoadStringTable(const FilePathSpec& path, int32_t column) {
    if (column == TranslationTable::kTestModeColumn) {
        TranslationTable::TestModeSwitch().store(true);
        column = TranslationTable::kDefaultColumn;
    }
    auto& entries = TranslationTable::Entries();
    entries.clear();

    TabDelUniFile file(path);
    file.Open(File::kReadBinary);
    while (!file.IsEOF()) {
        std::vector<std::u16string> row;
        row.reserve(kFieldsPerRow);
        file.ReadRow(row);
        if (column < 0 || row.size() <= size_t(column) || row.size() <= kKeyColumn || row[kKeyColumn].empty()) {
            continue;
        }
        std::u16string translation = row[size_t(column)];
        if (TranslationTable::IsTestMode()) translation = TranslationTable::TestModeText(translation);
        entries.emplace(row[kKeyColumn], std::move(translation));
    }
    file.Close();
}

bool TranslateString(const std::string& in, std::string& out) {
    out.clear();
    const auto& entries = TranslationTable::Entries();
    auto it = entries.find(Platform::Utf8ToUtf16(in));
    if (it == entries.end() || it->second.empty()) return false;
    out = Platform::Utf16ToUtf8(it->second);
    return true;
}

}  // namespace PictavelCore
