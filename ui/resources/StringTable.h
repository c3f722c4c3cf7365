#pragma once
// The interface texts. Every text the user sees is the English text of the program's string
// table (ui/resources/strings.inc), looked up in the translation table: the translation
// replaces it when the table has one, otherwise the English text stays.
#include <string>
#include <vector>

class QWidget;

namespace TethrixUi {

// The English text of a string id; empty for an id the table does not hold.
std::string LoadEnglishString(int id);
// The translation of the id's English text, or that text.
std::string LoadUIString(int id);
// The translation of `text`, or `text` itself.
std::string TranslateUIText(const std::string& text);

// Translates the window's own text (caption, label, button, group title, tab texts), then,
// with `withSiblings`, the windows after it among its parent's children, and then every
// child, depth first. Edits, combo boxes, pickers, trees and other data controls are never
// touched: their text is data.
void TranslateWindowTexts(QWidget* window, bool withSiblings = false);

struct StringEntry {
    int id;
    const char* text;
};
// Every entry of the string table, and every text of the window templates.
const std::vector<StringEntry>& AllStrings();
const std::vector<std::string>& AllTemplateTexts();

}  // namespace TethrixUi
