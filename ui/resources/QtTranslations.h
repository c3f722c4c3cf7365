#pragma once
// Qt's own texts (the buttons and labels of its file dialogs, among others) in the language in
// force, from the translations of Qt the system ships, for the locale the language names in the
// string table (60126).
namespace TethrixUi {

namespace QtTranslations {

// Replaces Qt's translation in force by the language's; English, a locale Qt does not know, or
// a language whose translation is not installed leaves Qt's English. True when one was loaded.
bool LoadForUILanguage();

}  // namespace QtTranslations

}  // namespace TethrixUi
