// The table view: a view narrowed with First() or advanced with After() reads its own entries,
// and in the checking build a read past its own count ends the process with words, even where
// the entries around it belong to the same allocation and the address sanitizer sees nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raw_image/common/TableView.h"

using namespace TethrixSdk;

namespace {

const std::vector<uint16_t> kTable = {10, 11, 12, 13, 14, 15, 16, 17};

TEST(TableView, NarrowedAndAdvancedViewsReadTheirOwnEntries)
{
    const TableView<uint16_t> all(kTable);
    EXPECT_EQ(all.First(3).Last(), 12);
    EXPECT_EQ(all.After(5)[0], 15);
    EXPECT_EQ(all.After(2).First(3), TableView<uint16_t>(kTable.data() + 2, 3));
    EXPECT_EQ(all.After(6).First(9).size(), 2u) << "a view never reaches past its table";
    EXPECT_TRUE(all.After(8).empty());
    EXPECT_TRUE(all.After(9).empty());
    EXPECT_TRUE(TableView<uint16_t>().After(1).empty());
}

TEST(TableViewDeathTest, AReadPastTheViewsOwnCountEndsTheProcessWithWords)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the optimised build reads unchecked";
#else
    const TableView<uint16_t> all(kTable);
    struct Case {
        const char* name;
        TableView<uint16_t> view;
        size_t index;
        const char* words;
    };
    const Case cases[] = {
        {"narrowed with First", all.First(4), 4, "a table read past its end: entry 4 of a table of 4"},
        {"advanced with After and narrowed", all.After(2).First(3), 3,
         "a table read past its end: entry 3 of a table of 3"},
        {"the whole table", all, 8, "a table read past its end: entry 8 of a table of 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                const volatile uint16_t entry = c.view[c.index];
                (void)entry;
            },
            c.words);
    }
#endif
}

}  // namespace
