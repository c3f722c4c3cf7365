#pragma once
// Reads the output of `exiftool -j -n -G1 [-D]` for one file: each tag with its group, name,
// tag id (with -D; -1 otherwise) and value as text. Enough JSON for exiftool's output.
#include <string>
#include <vector>

namespace testsupport {

struct ExiftoolTag {
    std::string group;  // "IFD0", "ExifIFD", "GPS", ...
    std::string name;
    long id = -1;
    std::string value;  // strings unquoted and unescaped, numbers as printed
    bool isNumber = false;
};

class ExiftoolJson {
public:
    // The tags of the first file of the output; empty when it cannot be read.
    static std::vector<ExiftoolTag> Parse(const std::string& json);
    // The first tag of that group and id, or null.
    static const ExiftoolTag* Find(const std::vector<ExiftoolTag>& tags, const std::string& group, long id);
    static const ExiftoolTag* FindByName(const std::vector<ExiftoolTag>& tags, const std::string& groupAndName);
};

}  // namespace testsupport
