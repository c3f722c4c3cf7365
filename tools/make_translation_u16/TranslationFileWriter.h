#pragma once
// Writes translation files: UTF-16LE with a byte-order mark, one row per text, tab-separated
// fields (id, key, note, then the ten language columns), every field quoted with its quotes
// doubled. Fields keep the file's escape syntax (\n, \t, \\) as given.
//
// The table of the program (ui/resources/translations.tsv) is UTF-8, one row per text:
// id, then the ten language columns (English first); lines starting with '#' are comments.
#include <string>
#include <vector>

namespace txtools {

using TranslationRow = std::vector<std::string>;  // UTF-8 fields

// The rows of a table file; throws std::runtime_error for a row without eleven fields.
std::vector<TranslationRow> ReadTranslationTable(const std::string& path);
// The file row of a table row: id, key (the English text), an empty note, the ten languages.
TranslationRow FileRowOf(const TranslationRow& tableRow);
// Writes the rows as a translation file; throws std::runtime_error when it cannot.
void WriteTranslationFile(const std::vector<TranslationRow>& fileRows, const std::string& path);
// A text in the file's escape syntax.
std::string EscapeText(const std::string& text);
// A row whose ten columns are the English text behind a marker per language ("[de] ...").
TranslationRow MarkerRow(int id, const std::string& englishText);

}  // namespace txtools
