// The one rule for names that become files of this computer, which the camera core and the
// SDK's sources both follow.
#include <gtest/gtest.h>

#include <string>

#include "platform/SafeFileName.h"

namespace {

std::string Repeated(const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(SafeFileName, TableOfNames) {
    const std::string e = "\xC3\xA9";         // two bytes in UTF-8
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    struct Row {
        std::string name;
        bool safe;
        const char* why;
    };
    const Row rows[] = {
        {"IMG_0001.DCR", true, "a plain camera name"},
        {"Caf" + e + " " + euro + ".JPG", true, "letters beyond ASCII"},
        {"IMG.", true, "a card entry without an extension keeps its dot"},
        {".hidden.tif", true, "a leading dot"},
        {"...", true, "dots that are not . or .."},
        {"", false, "empty"},
        {".", false, "this folder"},
        {"..", false, "the parent"},
        {"a:b.DCR", false, "a colon"},
        {"../x.DCR", false, "a way out of the folder"},
        {"a\\b.DCR", false, "a backslash"},
        {"a*b.DCR", false, "a star"},
        {"a?b.DCR", false, "a question mark"},
        {"a\"b.DCR", false, "a double quote"},
        {"a<b.DCR", false, "less than"},
        {"a>b.DCR", false, "greater than"},
        {"a|b.DCR", false, "a bar"},
        {"tab\t.DCR", false, "a control byte"},
        {std::string("a\0b.DCR", 7), false, "NUL"},
        {"a\x1F.DCR", false, "the last control byte"},
        {"a\x7F.DCR", false, "DEL"},
        {std::string(255, 'N'), true, "255 bytes"},
        {std::string(256, 'N'), false, "256 bytes"},
        {Repeated(e, 127) + "a", true, "255 bytes of two-byte letters"},
        {Repeated(e, 128), false, "256 bytes of two-byte letters"},
        {Repeated(euro, 85), true, "255 bytes of three-byte letters"},
        {Repeated(euro, 85) + "a", false, "a three-byte letter past the limit"},
    };
    for (const Row& row : rows) EXPECT_EQ(Platform::IsSafeFileName(row.name), row.safe) << row.why;
}

}  // namespace
