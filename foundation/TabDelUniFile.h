#pragma once
// A UTF-16 text file of tab-separated fields, one row per line, as a spreadsheet saves
// Unicode text: byte-order mark first, then code units in that order.
#include <string>
#include <vector>

#include "foundation/File.h"

namespace PictavelCore {

class TabDelUniFile : public File {
public:
    explicit TabDelUniFile(const FilePathSpec& path) : File(path) {}
    ~TabDelUniFile() override = default;

    // Opens the file and reads its byte-order mark: 1811 when the file is shorter than
    // two bytes, 1821 when it does not begin with FF FE or FE FF.
    void Open(int32_t mode) override;
    // One code unit in host order; false at the end of the file. Throws 1811 on a read error.
    bool ReadChar(char16_t& unit);
    // Reads one field, with its escapes applied and its quotes removed. True when the
    // field ended its row (or the file). Throws 1822 for a bad "\0x" escape.
    bool LoadItem(std::u16string& field);
    // Appends the fields of one row to `fields`.
    void ReadRow(std::vector<std::u16string>& fields);

    bool IsSwapped() const { return swap_; }

private:
    // What follows a backslash; false when the field ended too.
    bool LoadEscape(std::u16string& field, bool& rowEnded);
    bool LoadHexEscape(std::u16string& field);

    bool swap_ = false;
};

}  // namespace PictavelCore
