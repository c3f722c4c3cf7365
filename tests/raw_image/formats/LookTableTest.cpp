// The look table: curves, transforms and names of up to ten looks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "raw_image/formats/SdkLookTable.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

std::unique_ptr<RationalMatrix> Transform(int32_t denominatorOfLast)
{
    auto m = std::make_unique<RationalMatrix>();
    for (int i = 0; i < 9; ++i) {
        Numerator(*m, i) = i % 4 == 0 ? 7 : 0;
        Denominator(*m, i) = 7;
    }
    Denominator(*m, 8) = denominatorOfLast;
    return m;
}

SdkLookName Name(const SdkLookTable& table, uint32_t look, bool useFile, bool check, SdkStatus& status)
{
    SdkLookName record;
    record.look = look;
    status = table.GetLookName(record, useFile, check);
    return record;
}

}  // namespace

TEST(LookTable, FreshTableUsesTheFixedNamesAndIdentity)
{
    SdkLookTable table;
    EXPECT_EQ(table.CountLooks(true, false), 0);
    EXPECT_EQ(table.CountLooks(false, true), 2);
    SdkStatus status = sdk_status::kOk;
    SdkLookName product = Name(table, 0, false, false, status);
    EXPECT_EQ(status, 0u);
    EXPECT_STREQ(product.name, "Product");
    EXPECT_EQ(product.length, 8u);
    SdkLookName portrait = Name(table, 1, false, false, status);
    EXPECT_EQ(status, 0u);
    EXPECT_STREQ(portrait.name, "Portrait");
    EXPECT_EQ(portrait.length, 9u);
    EXPECT_EQ(portrait.valid, 1u);
    SdkLookName third = Name(table, 2, false, false, status);
    EXPECT_EQ(status, 0x6F0Du);
    EXPECT_EQ(third.valid, 0u);
    EXPECT_EQ(third.name, nullptr);

    const RationalMatrix* transform = nullptr;
    ASSERT_EQ(table.GetLookTransform(0, transform), 0u);
    EXPECT_EQ((*transform)[0], 32768);
    EXPECT_EQ((*transform)[1], 32768);
    EXPECT_EQ((*transform)[2], 0);
    EXPECT_EQ((*transform)[16], 32768);
    EXPECT_EQ(table.GetLookTransform(2, transform), 0x6A05u);
}

TEST(LookTable, LookNumbersOutsideTheTable)
{
    SdkLookTable table;
    TableView<uint16_t> curve;
    const RationalMatrix* transform = nullptr;
    SdkStatus status = sdk_status::kOk;
    EXPECT_EQ(table.SetLookData(10, {1}), 0x6A02u);
    EXPECT_EQ(table.GetLookData(10, curve), 0x6A02u);
    EXPECT_EQ(table.SetLookTransform(10, Transform(7)), 0x6A02u);
    EXPECT_EQ(table.GetLookTransform(10, transform), 0x6A02u);
    EXPECT_EQ(table.IsLookValid(10, false), 0x6A02u);
    Name(table, 10, true, false, status);
    EXPECT_EQ(status, 0x6A02u);
}

TEST(LookTable, ValidityNeedsACurveAndWithTheCheckAValidTransform)
{
    SdkLookTable table;
    TableView<uint16_t> curve;
    EXPECT_EQ(table.SetLookData(3, {}), 0x6A04u);
    EXPECT_EQ(table.GetLookData(3, curve), 0x6A04u);
    EXPECT_EQ(table.SetLookTransform(3, nullptr), 0x6A05u);
    ASSERT_EQ(table.SetLookData(3, {0, 100, 4095}), 0u);
    ASSERT_EQ(table.GetLookData(3, curve), 0u);
    EXPECT_EQ(curve.size(), 3u);
    EXPECT_EQ(curve[2], 4095);
    EXPECT_EQ(table.IsLookValid(3, false), 0u);
    EXPECT_EQ(table.IsLookValid(3, true), 0x6A05u);
    ASSERT_EQ(table.SetLookTransform(3, Transform(0)), 0u);
    EXPECT_EQ(table.IsLookValid(3, true), 0x6A05u);  // a zero denominator
    EXPECT_EQ(table.IsLookValid(3, false), 0u);
    ASSERT_EQ(table.SetLookTransform(3, Transform(7)), 0u);
    EXPECT_EQ(table.IsLookValid(3, true), 0u);
    EXPECT_EQ(table.IsLookValid(4, true), 0x6A04u);
    EXPECT_EQ(table.CountLooks(true, true), 1);
}

TEST(LookTable, NamesComeFromTheStoredBlock)
{
    struct Case {
        uint32_t look;
        SdkStatus status;
        const char* name;
    };
    // "A", an empty name, "C".
    const char block[] = {'A', '\0', '\0', 'C', '\0'};
    const Case cases[] = {{0, sdk_status::kOk, "A"},
                          {1, sdk_status::kBadChoice, nullptr},
                          {2, sdk_status::kOk, "C"},
                          {3, sdk_status::kBadChoice, nullptr}};
    SdkLookTable table;
    ASSERT_EQ(table.SetLookBlock(reinterpret_cast<const uint8_t*>(block), sizeof block), 0u);
    for (const Case& c : cases) {
        SdkStatus status = sdk_status::kOk;
        const SdkLookName record = Name(table, c.look, true, false, status);
        EXPECT_EQ(status, c.status) << c.look;
        if (c.name) {
            EXPECT_STREQ(record.name, c.name);
            EXPECT_EQ(record.length, std::strlen(c.name) + 1);
        }
    }
    // An unterminated last name still ends inside the table's copy.
    const char open[] = {'X', '\0', 'Y', 'Z'};
    ASSERT_EQ(table.SetLookBlock(reinterpret_cast<const uint8_t*>(open), sizeof open), 0u);
    SdkStatus status = sdk_status::kOk;
    const SdkLookName last = Name(table, 1, true, false, status);
    EXPECT_EQ(status, 0u);
    EXPECT_STREQ(last.name, "YZ");
    // Without the use-file flag the fixed names stand.
    EXPECT_STREQ(Name(table, 1, false, false, status).name, "Portrait");
}
