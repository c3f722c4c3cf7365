// What a raw image writes into its file beside the settings record, and the values it reports:
// the description within its field (in the entry for short ones), tag 1002 in the file's byte
// order at its type's width, the capture values and the words of the hidden table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "raw_image/raw_classes/SdkImageV21.h"
#include "tests/raw_image/raw_classes/V21Fixture.h"

using namespace TethrixSdk;

namespace {

using rawgen::RawFileOptions;
using v21test::File;
using v21test::Hook;

class RawWrites : public v21test::RawClassTest {};

Hook Description(const std::string& text)
{
    return [=](rawgen::TiffBuilder& t, const rawgen::RawFileLayout&) {
        t.Ifd(0).Remove(270);
        t.Ifd(0).AddAscii(270, text);
    };
}

TEST_F(RawWrites, DescriptionsStayWithinTheirField)
{
    struct Case {
        const char* name;
        std::string stored;  // without its terminator
        uint32_t length;
        SdkStatus status;
        uint32_t written;  // bytes of the write, 0: none
    };
    const std::string long600(599, 'd');
    const Case cases[] = {
        {"the field's 16 bytes", "Studio frame 12", 16, sdk_status::kOk, 16},
        {"one byte more", "Studio frame 12", 17, sdk_status::kDescriptionTooLong, 0},
        {"512 bytes of a longer field", long600, 512, sdk_status::kOk, 512},
        {"513 bytes", long600, 513, sdk_status::kDescriptionTooLong, 0},
        {"a short field in the entry", "A1", 3, sdk_status::kOk, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const rawiotest::Opened opened = OpenV21(File(), Description(c.stored));
        ASSERT_EQ(opened.status, 0u);
        std::vector<char> text(c.length, 'x');
        SdkImageDescriptor caller = opened.descriptor;
        EXPECT_EQ(V21(opened).SetImageDescription(&caller, static_cast<int32_t>(c.length), text.data()), c.status);
        ASSERT_EQ(source_->WriteCount(), c.written != 0 ? 1 : 0);
        if (c.written == 0) continue;
        const FakeSdkSource::Write& write = source_->Writes()[0];
        EXPECT_EQ(write.length, c.written);
        const std::vector<uint8_t>& bytes = source_->Bytes(entry_);
        EXPECT_EQ(std::string(bytes.begin() + write.offset, bytes.begin() + write.offset + c.written),
                  std::string(c.written, 'x'));
        if (c.length <= 4) {
            // The text stands in the entry of tag 270 itself.
            const uint32_t ifd0 = builder_.Tiff().IfdOffset(0);
            EXPECT_GT(write.offset, ifd0);
            EXPECT_LT(write.offset, ifd0 + 2 + 12 * 30);
        }
        EXPECT_EQ(caller.descriptionLength, c.written);
        EXPECT_EQ(std::string(caller.description, c.written), std::string(c.written, 'x'));
        // The same text again writes nothing.
        EXPECT_EQ(V21(opened).SetImageDescription(&caller, static_cast<int32_t>(c.written), text.data()), 0);
        EXPECT_EQ(source_->WriteCount(), 1);
    }
}

TEST_F(RawWrites, Tag1002IsWrittenWhenItTurnsOnOrOff)
{
    for (rawgen::ByteOrder order : {rawgen::ByteOrder::MM, rawgen::ByteOrder::II}) {
        const bool mm = order == rawgen::ByteOrder::MM;
        SCOPED_TRACE(mm ? "MM" : "II");
        const rawiotest::Opened opened = OpenV21(File([&](RawFileOptions& o) {
            o.order = order;
            o.develop.value1002 = 0;
        }));
        ASSERT_EQ(opened.status, 0u);
        SdkImageV21& image = V21(opened);
        int32_t value = -1;
        ASSERT_EQ(image.GetExtension(3, &value), 0);
        EXPECT_EQ(value, 0);
        source_->AnswerBusy(entry_, 2);
        ASSERT_EQ(image.SetExtension(3, 0x0105, 0, 0, 0, 0), 0);
        ASSERT_EQ(source_->WriteCount(), 1) << "the write after two busy answers";
        const FakeSdkSource::Write& write = source_->Writes().back();
        EXPECT_EQ(write.length, 2u) << "a SHORT";
        const std::vector<uint8_t>& bytes = source_->Bytes(entry_);
        EXPECT_EQ(bytes[write.offset], mm ? 0x01 : 0x05);
        EXPECT_EQ(bytes[write.offset + 1], mm ? 0x05 : 0x01);
        ASSERT_EQ(image.GetExtension(3, &value), 0);
        EXPECT_EQ(value, 0x0105);
        EXPECT_EQ(image.SetExtension(3, 9, 0, 0, 0, 0), 0);
        EXPECT_EQ(source_->WriteCount(), 1) << "non-zero to non-zero writes nothing";
    }
    const rawiotest::Opened without = OpenV21(File());
    ASSERT_EQ(without.status, 0u);
    int32_t value = 0;
    EXPECT_EQ(V21(without).GetExtension(3, &value), 0x600B);
}

TEST_F(RawWrites, CaptureValuesAndUnknownIds)
{
    const rawiotest::Opened opened = OpenV21(File());
    ASSERT_EQ(opened.status, 0u);
    SdkImageV21& image = V21(opened);
    auto integer = [&](int32_t id, int32_t& out) { return image.GetExtension(id, &out); };
    int32_t v = 0;
    EXPECT_EQ(integer(0, v), 0);
    EXPECT_EQ(v, 2) << "tag 1020";
    EXPECT_EQ(integer(1, v), 0);
    EXPECT_EQ(v, 2);
    float f = 0;
    EXPECT_EQ(image.GetExtension(4, &f), 0);
    EXPECT_FLOAT_EQ(f, 100.0f);
    EXPECT_EQ(image.GetExtension(5, &f), 0);
    EXPECT_FLOAT_EQ(f, 5.6f);
    int32_t time[2] = {};
    EXPECT_EQ(image.GetExtension(6, time), 0);
    EXPECT_EQ(time[0], 1);
    EXPECT_EQ(time[1], 125);
    for (int32_t missing : {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18})
        EXPECT_EQ(image.GetExtension(missing, &v), 0x600B) << missing;
    for (int32_t unknown : {2, 19, 33, 45}) EXPECT_EQ(image.GetExtension(unknown, &v), 0x6010) << unknown;
    EXPECT_EQ(image.SetExtension(19, 1, 0, 0, 0, 0), 0x6010);
    uint16_t preset5[3] = {};
    EXPECT_EQ(image.GetExtension(31, preset5), 0);
    EXPECT_EQ(preset5[0], 1400);
    int32_t triple[3] = {};
    EXPECT_EQ(image.GetExtension(40, triple), 0);
    EXPECT_EQ(triple[0], 5);
    EXPECT_EQ(triple[2], 2);
    ASSERT_EQ(image.SetExtension(24, 1, 0, 0, 0, 0), 0);
    EXPECT_EQ(integer(24, v), 0);
    EXPECT_EQ(v, 1);
    ASSERT_EQ(image.SetExtension(44, 31, 0, 0, 0, 0), 0);
    EXPECT_EQ(integer(44, v), 0);
    EXPECT_EQ(v, 31);
}

TEST_F(RawWrites, HiddenWordsOfTheRawClasses)
{
    const rawiotest::Opened opened = OpenV21(File());
    ASSERT_EQ(opened.status, 0u);
    SdkImageV21& image = V21(opened);
    struct Read {
        int32_t id;
        SdkStatus status;
        int32_t value;
    };
    for (const Read& r : {Read{0, sdk_status::kOk, 4}, Read{1, sdk_status::kOk, 4}, Read{2, sdk_status::kOk, 1},
                          Read{3, sdk_status::kOk, 3}, Read{5, sdk_status::kOk, 4096}, Read{9, sdk_status::kOk, 0},
                          Read{15, sdk_status::kOk, 0}, Read{18, sdk_status::kOk, 0},
                          Read{12, sdk_status::kUnknownHidden, 0}, Read{20, sdk_status::kUnknownHidden, 0}}) {
        int32_t value = -1;
        EXPECT_EQ(image.GetHidden(r.id, &value), r.status) << r.id;
        if (r.status == 0) {
            EXPECT_EQ(value, r.value) << r.id;
        }
    }
    int32_t one = 1;
    for (int32_t id : {9, 15, 18}) {
        ASSERT_EQ(image.SetHidden(id, &one), 0) << id;
        int32_t value = 0;
        ASSERT_EQ(image.GetHidden(id, &value), 0);
        EXPECT_EQ(value, 1) << id;
    }
    EXPECT_EQ(image.Defects().enabled, 1);
    EXPECT_EQ(image.SetHidden(1, &one), 0x4116);
    EXPECT_EQ(image.SetHidden(20, &one), 0x4121);
    EXPECT_EQ(image.SetHidden(17, &one), 0);
}

}  // namespace
