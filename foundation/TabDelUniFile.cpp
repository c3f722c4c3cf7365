#include "foundation/TabDelUniFile.h"

#include <cstdio>

#include "foundation/OrxErrp.h"
#include "platform/ByteOrder.h"

namespace PictavelCore {

namespace {

constexpr char16_t kTab = 0x0009;
constexpr char16_t kLineFeed = 0x000A;
constexpr char16_t kCarriageReturn = 0x000D;
constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kParagraphSeparator = 0x2029;
constexpr char16_t kQuote = u'"';
constexpr char16_t kBackslash = u'\\';
constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kSwappedByteOrderMark = 0xFFFE;

int HexValue(char16_t unit) {
    if (unit >= u'0' && unit <= u'9') return unit - u'0';
    if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
    if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
    return -1;
}

// A field in quotes loses them; a doubled quote inside becomes one. A field of one
// quote alone stays as it is.
void Unquote(std::u16string& field) {
    if (field.size() >= 2 && field.front() == kQuote && field.back() == kQuote) {
        field = field.substr(1, field.size() - 2);
    }
    std::u16string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        out += field[i];
        if (field[i] == kQuote && i + 1 < field.size() && field[i + 1] == kQuote) ++i;
    }
    field = std::move(out);
}

}  // namespace

void TabDelUniFile::Open(int32_t mode) {
    File::Open(mode);
    uint8_t mark[2] = {};
    Read(mark, sizeof(mark), 1);
    const char16_t unit = char16_t(Platform::LoadLittle16(mark));
    if (unit == kByteOrderMark) {
        swap_ = false;
    } else if (unit == kSwappedByteOrderMark) {
        swap_ = true;
    } else {
        ThrowOrxError("TabDelUniFile::Open", 1821);
    }
}

bool TabDelUniFile::ReadChar(char16_t& unit) {
    uint8_t bytes[2] = {};
    if (ReadSome(bytes, sizeof(bytes), 1) != 1) {
        // A read error is no end of file: the readers loop until the end, so it must stop them.
        if (std::ferror(Stream())) ThrowOrxError("File::Read", 1811);
        return false;
    }
    unit = char16_t(Platform::Load16(bytes, swap_ ? std::endian::big : std::endian::little));
    return true;
}

bool TabDelUniFile::LoadItem(std::u16string& field) {
    field.clear();
    bool rowEnded = false;
    while (!IsEOF()) {
        char16_t unit = 0;
        if (!ReadChar(unit)) {
            rowEnded = true;
            break;
        }
        if (unit == kTab) break;
        if (unit == kLineFeed || unit == kLineSeparator || unit == kParagraphSeparator) {
            rowEnded = true;
            break;
        }
        if (unit == kCarriageReturn) {
            char16_t next = 0;
            if (!ReadChar(next)) {
                field += kCarriageReturn;
                rowEnded = true;
                break;
            }
            if (next == kLineFeed) {
                rowEnded = true;
                break;
            }
            field += kCarriageReturn;
            if (next == kTab) break;
            field += next;
            continue;
        }
        if (unit == kBackslash) {
            if (!LoadEscape(field, rowEnded)) break;
            continue;
        }
        field += unit;
    }
    if (IsEOF()) rowEnded = true;
    Unquote(field);
    return rowEnded;
}

bool TabDelUniFile::LoadEscape(std::u16string& field, bool& rowEnded) {
    char16_t unit = 0;
    if (!ReadChar(unit)) {
        field += kBackslash;
        rowEnded = true;
        return false;
    }
    switch (unit) {
        case u't':
            field += kTab;
            return true;
        case u'n':
            field += kLineFeed;
            return true;
        case u'r':
            field += kCarriageReturn;
            return true;
        case kBackslash:
            field += kBackslash;
            return true;
        case u'0':
            break;
        default:
            field += kBackslash;
            field += unit;
            return unit != kTab;
    }
    char16_t next = 0;
    if (!ReadChar(next)) {
        field += u'0';
        rowEnded = true;
        return false;
    }
    if (next == u'x') return LoadHexEscape(field);
    field += u'0';
    field += next;
    return next != kTab;
}

bool TabDelUniFile::LoadHexEscape(std::u16string& field) {
    uint32_t value = 0;
    for (int digit = 0; digit < 4; ++digit) {
        char16_t unit = 0;
        const int nibble = ReadChar(unit) ? HexValue(unit) : -1;
        if (nibble < 0) ThrowOrxError("TabDelUniFile::LoadItem", 1822);
        value = value << 4 | uint32_t(nibble);
    }
    field += char16_t(value);
    return true;
}

void TabDelUniFile::ReadRow(std::vector<std::u16string>& fields) {
    while (!IsEOF()) {
        std::u16string field;
        const bool rowEnded = LoadItem(field);
        fields.push_back(std::move(field));
        if (rowEnded) break;
    }
}

}  // namespace PictavelCore
