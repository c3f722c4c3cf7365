#include "ProfileWriter.h"

#include <cstdio>
#include <fstream>
#include <random>

namespace prfgen {
namespace {

std::string FormatReal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::vector<KeyShape> BuildKeySet() {
    struct Suffix {
        const char* text;
        bool reals;
        int count;
    };
    static const Suffix kSuffixes[] = {
        {"HI-SATMATRIX", false, 9}, {"LO-SATMATRIX", false, 9}, {"RGBMATRIX", false, 9}, {"MONO", true, 2},
        {"COLOR", true, 2},         {"IRMONO", true, 2},        {"OTHERS", true, 2},     {"DAY", false, 3},
        {"TUNG", false, 3},         {"FLUOR", false, 3},        {"FLASH", false, 3},     {"NONE", false, 3},
        {"TSTRTXY", false, 2},      {"TSTOPXY", false, 2},      {"CCENTER", false, 2},   {"SSTRTXY", false, 2},
        {"SSTOPXY", false, 2},
    };
    std::vector<KeyShape> keys{{"VERSION", true, 1}};
    for (const char* family : {"M3", "M5", "M6"}) {
        for (const Suffix& s : kSuffixes) keys.push_back({std::string(family) + s.text, s.reals, s.count});
    }
    return keys;
}

}  // namespace

const std::vector<KeyShape>& CompleteKeySet() {
    static const std::vector<KeyShape> keys = BuildKeySet();
    return keys;
}

ProfileWriter& ProfileWriter::Add(const std::string& key, const std::string& valueText) {
    pieces_.push_back({false, key, {valueText}});
    return *this;
}

ProfileWriter& ProfileWriter::AddIntegers(const std::string& key, const std::vector<long long>& values) {
    Piece piece{false, key, {}};
    for (long long v : values) piece.values.push_back(std::to_string(v));
    pieces_.push_back(std::move(piece));
    return *this;
}

ProfileWriter& ProfileWriter::AddReals(const std::string& key, const std::vector<double>& values) {
    Piece piece{false, key, {}};
    for (double v : values) piece.values.push_back(FormatReal(v));
    pieces_.push_back(std::move(piece));
    return *this;
}

ProfileWriter& ProfileWriter::AddRaw(const std::string& bytes) {
    pieces_.push_back({true, {}, {bytes}});
    return *this;
}

ProfileWriter& ProfileWriter::LineEnd(const std::string& lineEnd) {
    lineEnd_ = lineEnd;
    return *this;
}

ProfileWriter& ProfileWriter::Separator(const std::string& separator) {
    separator_ = separator;
    return *this;
}

ProfileWriter& ProfileWriter::ValuesOnNextLine(bool onNextLine) {
    valuesOnNextLine_ = onNextLine;
    return *this;
}

ProfileWriter& ProfileWriter::FinalLineEnd(bool present) {
    finalLineEnd_ = present;
    return *this;
}

std::string ProfileWriter::Text() const {
    std::string text;
    for (size_t i = 0; i < pieces_.size(); ++i) {
        const Piece& piece = pieces_[i];
        if (piece.raw) {
            text += piece.values[0];
            continue;
        }
        text += "[" + piece.key + "]";
        text += valuesOnNextLine_ ? lineEnd_ : " ";
        for (size_t v = 0; v < piece.values.size(); ++v) {
            if (v > 0) text += separator_;
            text += piece.values[v];
        }
        const bool last = i + 1 == pieces_.size();
        if (!last || finalLineEnd_) text += lineEnd_;
    }
    return text;
}

bool ProfileWriter::WriteTo(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string text = Text();
    out.write(text.data(), std::streamsize(text.size()));
    return bool(out.flush());
}

ProfileWriter RandomProfile(uint32_t seed, ChosenValues* chosen) {
    std::mt19937 random(seed);
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    std::uniform_int_distribution<int> int16Values(-32768, 32767);
    std::uniform_real_distribution<double> realValues(0.1, 4.0);

    ProfileWriter writer;
    writer.LineEnd(chance(50) ? "\n" : "\r\n").Separator(chance(50) ? " " : " \t ");
    if (chance(50)) writer.AddRaw("written by prfgen\n");
    chosen->clear();
    for (const KeyShape& key : CompleteKeySet()) {
        const bool isVersion = key.name == "VERSION";
        if (!isVersion && chance(30)) continue;
        std::vector<double> values;
        if (isVersion) {
            values.push_back(1.0);
            writer.AddReals(key.name, values);
        } else if (key.reals) {
            for (int i = 0; i < key.count; ++i) values.push_back(realValues(random));
            writer.AddReals(key.name, values);
        } else {
            std::vector<long long> integers;
            for (int i = 0; i < key.count; ++i) integers.push_back(int16Values(random));
            for (long long v : integers) values.push_back(double(v));
            writer.AddIntegers(key.name, integers);
        }
        (*chosen)[key.name] = values;
    }
    return writer;
}

}  // namespace prfgen
