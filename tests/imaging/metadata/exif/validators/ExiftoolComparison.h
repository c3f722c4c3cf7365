#pragma once
// Compares what the Exif reader keeps of a file with what exiftool (`exiftool -j -n -G1 -D`)
// reads from it, entry by entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/imaging/metadata/exif/ExifTestSupport.h"
#include "tests/support/validators/ExiftoolJson.h"
#include "tests/support/validators/ValidatorRunner.h"

namespace exiftest {

using PictavelCore::Exif;
using PictavelCore::ExifEntry;
using PictavelCore::FilePathSpec;
using PictavelCore::kTiffAscii;
using PictavelCore::TiffValueBytes;
using testsupport::ExiftoolJson;
using testsupport::ExiftoolTag;
using testsupport::ValidatorRunner;

// The tags of the TIFF sources' private IFD win over the Exif IFD, where exiftool reads them.
inline const std::set<uint16_t> kFromPrivateIfd = {33434, 33437, 36867, 41493};
// Computed by the reader; pointers, which exiftool follows rather than lists.
inline const std::set<uint16_t> kNotInTheFile = {37377, 37378, 37379, 34853, 40965};

inline std::vector<double> ParseNumbers(const std::string& text) {
    std::vector<double> out;
    std::istringstream in(text);
    double v;
    while (in >> v) out.push_back(v);
    return out;
}

// The reader's value in exiftool's printing with -n.
inline std::string Expected(const ExifEntry& e, bool gps, std::vector<double>& numbers) {
    numbers = Numbers(e);
    const uint8_t* bytes = TiffValueBytes(e.type, e.count) <= 4 ? reinterpret_cast<const uint8_t*>(&e.value) : e.data;
    if (e.type == kTiffAscii) {
        std::string text(reinterpret_cast<const char*>(bytes), e.count);
        return text.substr(0, text.find('\0'));
    }
    if (gps && (e.tag == 2 || e.tag == 4) && numbers.size() == 3) {
        numbers = {numbers[0] + numbers[1] / 60 + numbers[2] / 3600};
        return "";
    }
    if (gps && e.tag == 7 && numbers.size() == 3) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(numbers[0]), int(numbers[1]), int(numbers[2]));
        numbers.clear();
        return text;
    }
    if (e.tag == 36864 || e.tag == 40960) {
        numbers.clear();
        return std::string(reinterpret_cast<const char*>(bytes), 4);
    }
    if (e.tag == 37510) {  // a user comment after its 8-byte character code
        numbers.clear();
        return std::string(reinterpret_cast<const char*>(bytes) + 8, e.count - 8);
    }
    return "";
}

inline void CompareWithExiftool(const std::string& path, bool tiffSource, int minimum = 30) {
    const auto run = ValidatorRunner::Run({"exiftool", "-j", "-n", "-G1", "-D", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto tags = ExiftoolJson::Parse(run.out);
    ASSERT_FALSE(tags.empty()) << run.out;

    Exif exif;
    ASSERT_EQ(exif.Open(FilePathSpec(path)), 0);
    ASSERT_EQ(exif.ReadGroups(-1), 0);
    int compared = 0;
    for (int32_t group : {Exif::kIFD0Group, Exif::kExifGroup, Exif::kGPSGroup}) {
        std::vector<ExifEntry> list;
        exif.GetGroup(group, list);
        for (const ExifEntry& e : list) {
            if (kNotInTheFile.count(e.tag) || (tiffSource && kFromPrivateIfd.count(e.tag))) continue;
            SCOPED_TRACE("group " + std::to_string(group) + " tag " + std::to_string(e.tag));
            const bool gps = group == Exif::kGPSGroup;
            // Remapped tags are found under the number they have in the file.
            const ExiftoolTag* theirs = nullptr;
            for (const char* g : {"IFD0", "ExifIFD", "GPS", "SubIFD", "SubIFD1", "SubIFD2", "InteropIFD"}) {
                if (gps != (std::string(g) == "GPS")) continue;
                for (long id : {long(e.tag), 33422L, 37390L, 37391L, 37392L, 37397L, 37399L}) {
                    if (id != e.tag && Exif::RemapTag(uint16_t(id)) != e.tag) continue;
                    if (!theirs) theirs = ExiftoolJson::Find(tags, g, id);
                }
            }
            ASSERT_NE(theirs, nullptr) << "exiftool does not see it";
            std::vector<double> numbers;
            const std::string text = Expected(e, gps, numbers);
            if (!text.empty()) {
                EXPECT_EQ(theirs->value, text);
            } else {
                const auto values = ParseNumbers(theirs->value);
                ASSERT_EQ(values.size(), numbers.size()) << theirs->value;
                for (size_t i = 0; i < values.size(); ++i)
                    EXPECT_NEAR(values[i], numbers[i], 1e-8 * std::max(1.0, std::fabs(numbers[i]))) << theirs->value;
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, minimum);
}

}  // namespace exiftest
