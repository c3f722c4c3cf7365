#pragma once
// Text helpers: ASCII case folding and UTF-8 / UTF-16 conversion.
#include <string>

namespace Platform {

// a-z and A-Z folded to lower case; every other byte as it is.
std::string FoldAscii(const std::string& text);
char FoldAsciiChar(char c);
// Compares after ASCII folding; bytes >= 0x80 compare as they are. <0, 0 or >0.
int CompareNoCase(const std::string& a, const std::string& b);

// Bad sequences and unpaired surrogates become U+FFFD; neither conversion fails.
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);

}  // namespace Platform
