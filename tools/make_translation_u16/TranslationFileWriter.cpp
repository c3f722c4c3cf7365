#include "tools/make_translation_u16/TranslationFileWriter.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/ByteOrder.h"

namespace txtools {

namespace {

constexpr size_t kTableFields = 11;
const char* const kMarkers[10] = {"en", "zh", "fr", "de", "it", "ja", "ko", "pt", "es", "tw"};

// UTF-8 to UTF-16 code units; an invalid byte becomes U+FFFD.
std::u16string ToUtf16(const std::string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        uint32_t code = 0xFFFD;
        size_t length = 1;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        }
        if (length > 1) {
            if (i + length > text.size()) {
                code = 0xFFFD;
                length = 1;
            } else {
                for (size_t k = 1; k < length; ++k) code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            }
        }
        i += length;
        if (code >= 0x10000) {
            code -= 0x10000;
            out += char16_t(0xD800 + (code >> 10));
            out += char16_t(0xDC00 + (code & 0x3FF));
        } else {
            out += char16_t(code);
        }
    }
    return out;
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : line) {
        if (c == '\t') {
            fields.push_back(field);
            field.clear();
        } else if (c != '\r') {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

std::string Quoted(const std::string& field) {
    std::string out = "\"";
    for (char c : field) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

}  // namespace

std::vector<TranslationRow> ReadTranslationTable(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<TranslationRow> rows;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        TranslationRow row = SplitTabs(line);
        if (row.size() != kTableFields) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + std::to_string(row.size()) +
                                     " fields, expected " + std::to_string(kTableFields));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

TranslationRow FileRowOf(const TranslationRow& tableRow) {
    TranslationRow row{tableRow.at(0), tableRow.at(1), std::string()};
    row.insert(row.end(), tableRow.begin() + 1, tableRow.end());
    return row;
}

void WriteTranslationFile(const std::vector<TranslationRow>& fileRows, const std::string& path) {
    std::u16string text = u"\uFEFF";
    for (const TranslationRow& row : fileRows) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i != 0) text += u'\t';
            text += ToUtf16(Quoted(row[i]));
        }
        text += u"\r\n";
    }
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) Platform::AppendLittle16(bytes, unit);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), std::streamsize(bytes.size()))) throw std::runtime_error("cannot write " + path);
}

std::string EscapeText(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

TranslationRow MarkerRow(int id, const std::string& englishText) {
    const std::string key = EscapeText(englishText);
    TranslationRow row{std::to_string(id), key, std::string()};
    for (const char* marker : kMarkers) row.push_back("[" + std::string(marker) + "] " + key);
    return row;
}

}  // namespace txtools
