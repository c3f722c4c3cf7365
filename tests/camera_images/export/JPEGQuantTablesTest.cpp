// The fixed quantisation tables of the camera raw images, by selector and quality kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

#include "camera_images/export/JPEGQuantTables.h"

using namespace PictavelCore;

namespace {

TEST(JPEGQuantTables, RowsBySelectorAndQualityKind) {
    struct Case {
        int32_t selector, kind;
        char table;
        int32_t quality;
    };
    const Case cases[] = {
        {0, 0, 'A', 75}, {0, 1, 'A', 50}, {0, 2, 'C', 50},  {1, 0, 'A', 50},
        {1, 1, 'B', 50}, {1, 2, 'C', 50}, {2, 0, 'A', 50},  {2, 1, 'B', 50},
        {2, 2, 'C', 50}, {0, 7, 'A', 75}, {-3, 1, 'A', 50}, {9, 2, 'C', 50},  // anything else counts as 0
    };
    // The first row and the last value of each table tell them apart.
    const std::map<char, std::pair<std::array<int32_t, 8>, int32_t>> marks = {
        {'A', {{3, 3, 3, 3, 3, 4, 4, 5}, 16}},
        {'B', {{3, 3, 3, 4, 5, 6, 8, 9}, 70}},
        {'C', {{3, 3, 4, 5, 7, 9, 13, 17}, 255}},
    };
    for (const Case& c : cases) {
        for (int32_t chrominance : {0, 1}) {
            JPEGQuantTables::Table values{};
            int32_t quality = 0;
            EXPECT_TRUE(JPEGQuantTables::Choose(chrominance, c.selector, c.kind, values, quality));
            EXPECT_EQ(quality, c.quality) << c.selector << "/" << c.kind;
            const auto& [firstRow, last] = marks.at(c.table);
            EXPECT_TRUE(std::equal(firstRow.begin(), firstRow.end(), values.begin())) << c.selector << "/" << c.kind;
            EXPECT_EQ(values[63], last) << c.selector << "/" << c.kind;
        }
    }
}

TEST(JPEGQuantTables, TableBInFull) {
    JPEGQuantTables::Table values{};
    int32_t quality = 0;
    JPEGQuantTables::Choose(0, 1, 1, values, quality);
    // clang-format off
    const JPEGQuantTables::Table b = {3,  3,  3,  4,  5,  6,  8,  9,  3,  3,  4,  5,  6,  7,  8,  10,
                                      3,  4,  5,  7,  8,  10, 12, 14, 5,  6,  7,  9,  12, 14, 17, 20,
                                      8,  8,  9,  12, 15, 19, 24, 29, 10, 11, 12, 15, 19, 24, 31, 40,
                                      14, 15, 17, 19, 24, 31, 41, 53, 20, 20, 22, 26, 32, 40, 53, 70};
    // clang-format on
    EXPECT_EQ(values, b);
}

}  // namespace
