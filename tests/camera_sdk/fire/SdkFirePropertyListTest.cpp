// The camera's property file as the camera source takes it: host order, bounded by the file,
// every key and label terminated, each extra entry converted once and only where it can be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "camera_sdk/fire/SdkFirePropertyList.h"
#include "platform/ByteOrder.h"
#include "sim/firegen/CameraPropertyFileWriter.h"

using namespace TethrixSdk;

namespace {

constexpr size_t kCard = 5;

std::vector<firegen::PropertySpec> TwoWithTips() {
    // The camera's first records without their group headings, up to "storageCard" (record
    // kCard, a tip and two items), then one more record with a tip (kCard + 1).
    std::vector<firegen::PropertySpec> specs = firegen::TypicalProperties();
    std::erase_if(specs, [](const firegen::PropertySpec& p) { return p.kind == 7; });
    const auto card =
        std::find_if(specs.begin(), specs.end(), [](const firegen::PropertySpec& p) { return p.key == "storageCard"; });
    specs.erase(card + 1, specs.end());
    firegen::PropertySpec second = specs[0];
    second.key = "withTip";
    second.id = 30;
    second.tip = "Another tip";
    specs.push_back(second);
    return specs;
}

uint16_t ExtraOffsetAt(const std::vector<uint8_t>& file, size_t record) {
    const size_t at = 8 + record * 84 + 72;
    return uint16_t(file[at] << 8 | file[at + 1]);
}

}  // namespace

TEST(SdkFirePropertyList, RecordsAndTheirExtrasReadInHostOrder) {
    const std::vector<uint8_t> file = firegen::CameraPropertyFileWriter::Write(TwoWithTips());
    SdkFirePropertyList list;
    ASSERT_TRUE(list.Take(file));
    ASSERT_EQ(list.RecordCount(), kCard + 2);
    ASSERT_STREQ(list.Record(kCard)->key, "storageCard");
    EXPECT_EQ(list.FileSize(), file.size());
    const SdkPropertyRecord* card = list.FindByKey("storageCard");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->id, 9);
    EXPECT_EQ(card->type, 4);
    EXPECT_EQ(card->minimum, 1);
    EXPECT_EQ(card->access, 3);
    uint32_t entry[2];
    std::memcpy(entry, reinterpret_cast<const uint8_t*>(list.FirstRecord()) + card->tipOffset, sizeof entry);
    EXPECT_EQ(entry[0], 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(list.FirstRecord()) + entry[1], "Card that receives new images");
    EXPECT_EQ(list.FindById(30), list.FindByKey("withTip"));
    EXPECT_EQ(list.FindById(77), nullptr);
}

TEST(SdkFirePropertyList, FaultyFilesNeverChangeARecordOrReadPastTheEnd) {
    struct Row {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        size_t records;
    } rows[] = {
        {"an extra offset into the records",
         [](std::vector<uint8_t>& f) { Platform::StoreBig16(&f[8 + kCard * 84 + 72], 20); }, kCard + 2},
        {"an extra offset past the end",
         [](std::vector<uint8_t>& f) { Platform::StoreBig16(&f[8 + kCard * 84 + 72], 0xFFF0); }, kCard + 2},
        {"a shared tip entry",
         [](std::vector<uint8_t>& f) { Platform::StoreBig16(&f[8 + (kCard + 1) * 84 + 72], ExtraOffsetAt(f, kCard)); },
         kCard + 2},
        {"unterminated texts", [](std::vector<uint8_t>& f) { std::memset(&f[8], 'K', 64); }, kCard + 2},
        {"the file ends inside a record", [](std::vector<uint8_t>& f) { f.resize(8 + 3 * 84 + 40); }, 3},
        {"only the header", [](std::vector<uint8_t>& f) { f.resize(8); }, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> file = firegen::CameraPropertyFileWriter::Write(TwoWithTips());
        row.spoil(file);
        SdkFirePropertyList list;
        ASSERT_TRUE(list.Take(file));
        ASSERT_EQ(list.RecordCount(), row.records);
        for (size_t index = 0; index < list.RecordCount(); ++index) {
            const SdkPropertyRecord* record = list.Record(index);
            EXPECT_EQ(record->key[31], 0);
            EXPECT_EQ(record->label[31], 0);
            EXPECT_NE(record->id, 0);
        }
        if (row.records > 0) {
            EXPECT_EQ(list.Record(0)->id, 1) << "the first record is as the camera wrote it";
            EXPECT_EQ(list.Record(0)->type, 1);
        }
        if (std::string(row.what) == "a shared tip entry") {
            uint32_t entry[2];
            std::memcpy(entry, reinterpret_cast<const uint8_t*>(list.FirstRecord()) + list.Record(kCard + 1)->tipOffset,
                        sizeof entry);
            EXPECT_EQ(entry[0], 0u) << "converted once, not back again";
        }
    }
    SdkFirePropertyList empty;
    EXPECT_FALSE(empty.Take({}));
}
