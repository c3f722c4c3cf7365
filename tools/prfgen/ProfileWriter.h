#pragma once
// Builds the text of a "ZOZOD.prf" profile: bracketed keys followed by their values on the
// same line. Every detail that a reader may trip over is chosen by the caller: separators,
// line ends, values on the next line, a missing final line end, raw bytes anywhere.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace prfgen {

// One key of a complete profile: its name, whether its values are reals, and how many it takes.
struct KeyShape {
    std::string name;
    bool reals;
    int count;
};

// VERSION, then the 17 keys of each family M3, M5, M6.
const std::vector<KeyShape>& CompleteKeySet();

class ProfileWriter {
public:
    ProfileWriter& Add(const std::string& key, const std::string& valueText);
    ProfileWriter& AddIntegers(const std::string& key, const std::vector<long long>& values);
    ProfileWriter& AddReals(const std::string& key, const std::vector<double>& values);
    // Bytes written as they are, between entries.
    ProfileWriter& AddRaw(const std::string& bytes);

    ProfileWriter& LineEnd(const std::string& lineEnd);      // "\n" unless set
    ProfileWriter& Separator(const std::string& separator);  // between values, " " unless set
    ProfileWriter& ValuesOnNextLine(bool onNextLine);
    ProfileWriter& FinalLineEnd(bool present);  // the last line's line end

    std::string Text() const;
    bool WriteTo(const std::string& path) const;

private:
    struct Piece {
        bool raw;
        std::string key;
        std::vector<std::string> values;  // or the raw bytes in values[0]
    };
    std::vector<Piece> pieces_;
    std::string lineEnd_ = "\n";
    std::string separator_ = " ";
    bool valuesOnNextLine_ = false;
    bool finalLineEnd_ = true;
};

// The values a random profile gave each key (integers held as doubles).
using ChosenValues = std::map<std::string, std::vector<double>>;

// A valid profile with VERSION 1 and a random subset of the keys, random values (16-bit
// integers, reals printed exactly), random spacing and line ends. `chosen` gets what was written.
ProfileWriter RandomProfile(uint32_t seed, ChosenValues* chosen);

}  // namespace prfgen
