#pragma once
// The process-wide table of interface texts: key (the text as the program passes it) to
// its translation in the chosen language. Filled once at start-up, read-only afterwards.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "foundation/FilePathSpec.h"

namespace PictavelCore {

class TranslationTable {
public:
    // Column 9999 is column 3 in test mode: every translation in capitals with its
    // format tokens kept, so texts that bypass the table stand out. Test mode, once on,
    // stays on.
    static constexpr int32_t kTestModeColumn = 9999;
    static constexpr int32_t kDefaultColumn = 3;

    static std::map<std::u16string, std::u16string>& Entries();
    static bool IsTestMode();
    // On once column 9999 is loaded.
    static std::atomic<bool>& TestModeSwitch();
    // Capitals a-z, then the format tokens set back, then "OK" and "EV" marked.
    static std::u16string TestModeText(const std::u16string& translation);
    // For tests: an empty table and test mode off (defined in foundation/testing, which tests
    // link and the program does not).
    static void ResetForTesting();
};

// Empties the table and fills it from the translation file: key in column 1, the
// translation in `column`; the first row of a key wins. Errors of the file pass through
// (1802 for a missing file, 1811, 1821, 1822).
void LoadStringTable(const FilePathSpec& path, int32_t column);

// The translation of `in`, as UTF-8. False, with `out` empty, for an unknown key or an
// empty translation.
bool TranslateString(const std::string& in, std::string& out);

}  // namespace PictavelCore
