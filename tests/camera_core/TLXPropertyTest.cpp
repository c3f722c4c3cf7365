// The SDK family's property over the scripted SDK: the description read from the 84-byte
// record, the list texts and tip taken from the property-list block (every offset checked),
// and values read and written with the sizes the SDK expects.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "camera_core/TLXProperty.h"
#include "foundation/OrxErrp.h"
#include "foundation/OrxRef.h"
#include "tests/camera_core/support/FakeSdk.h"
#include "tests/camera_core/support/SdkPropertyBlockBuilder.h"

namespace {

using namespace TethrixCore;
using coretest::FakeSdk;
using coretest::SdkPropertyBlock;
using coretest::SdkPropertyBlockBuilder;

constexpr char kCamera[] = "Cam";

class TLXPropertyTest : public ::testing::Test {
protected:
    TLXPropertyTest() {
        sdk.AddCamera({kCamera});
        std::memset(&camera, 0, sizeof camera);
        camera.kind = DC_CAMERA_KIND_FIRE;
        camera.type = DC_DESCRIPTOR_CAMERA;
        EXPECT_EQ(Sdk().DCFindFirstCamera(&camera), 0);
        EXPECT_EQ(Sdk().DCOpenSource(&camera), 0);
    }

    // The property of `key` made from the built records, completed with the built block.
    OrxRef<TLXProperty> Make(const SdkPropertyBlock& built, const std::string& key) {
        SdkPropertyBlock copy = built;
        OrxRef<TLXProperty> property(new TLXProperty(copy.Record(key), camera));
        property->Create(built.Size(), built.block.data());
        return property;
    }
    OrxRef<TLXProperty> MakeOne(SdkPropertyBlockBuilder builder) { return Make(builder.Build(), FirstKey(builder)); }

    static std::string FirstKey(const SdkPropertyBlockBuilder& builder) {
        const SdkPropertyBlock built = builder.Build();
        return std::string(built.records.front().key, strnlen(built.records.front().key, 32));
    }

    FakeSdk sdk;
    SdkSourceDescriptor camera;
};

// The code Create threw, 0 when it threw nothing.
int32_t CreateError(TLXProperty& property, uint32_t size, const void* block) {
    try {
        property.Create(size, block);
    } catch (const OrxErrp& error) {
        EXPECT_EQ(error->GetOrigin(), "TLXProperty::Create");
        return error->GetCode();
    }
    return 0;
}

TEST_F(TLXPropertyTest, DescriptionComesFromTheRecord) {
    struct Case {
        const char* name;
        SdkPropertyRecord record;
        PropertyType type;
        int32_t range[2];
        int32_t range5[2];
        int32_t maxLength;
        bool readOnly;
        bool visible;
    };
    const auto record = &SdkPropertyBlockBuilder::MakeRecord;
    const Case cases[] = {
        {"on/off", record("a", 1, 1, 3, 5, 6, ""), kOnOffProperty, {0, 0}, {0, 0}, 1, false, true},
        {"integer", record("b", 2, 2, 1, 1, 16, ""), kIntegerProperty, {1, 16}, {0, 0}, 1, false, false},
        {"text counts its NUL", record("c", 3, 3, 2, 32, 0, ""), kTextProperty, {0, 0}, {0, 0}, 32, true, true},
        {"list", record("d", 4, 4, 0, 2, 900, ""), kListProperty, {0, 0}, {0, 0}, 1, true, false},
        {"no value", record("e", 5, 5, 3, 0, 0, ""), kNoValueProperty, {0, 0}, {0, 0}, 1, false, true},
        {"second range", record("f", 6, 6, 3, -5, 5, ""), kRange5Property, {0, 0}, {-5, 5}, 1, false, true},
        {"group", record("g", 7, 7, 2, 0, 0, ""), kGroupProperty, {0, 0}, {0, 0}, 1, true, true},
        {"unknown code", record("h", 9, 8, 3, 0, 0, ""), kUnknownProperty, {0, 0}, {0, 0}, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLXProperty property(c.record, camera);
        EXPECT_EQ(property.GetType(), c.type);
        int32_t low = -1;
        int32_t high = -1;
        property.GetRange(low, high);
        EXPECT_EQ(low, c.range[0]);
        EXPECT_EQ(high, c.range[1]);
        property.GetRange5(low, high);
        EXPECT_EQ(low, c.range5[0]);
        EXPECT_EQ(high, c.range5[1]);
        EXPECT_EQ(property.GetMaxLength(), c.maxLength);
        EXPECT_EQ(property.IsReadOnly(), c.readOnly);
        EXPECT_EQ(property.IsVisible(), c.visible);
        EXPECT_EQ(property.GetTip(), "");
    }
}

TEST_F(TLXPropertyTest, KeyAndLabelStayInsideTheirFields) {
    const std::string full(32, 'k');
    TLXProperty property(SdkPropertyBlockBuilder::MakeRecord(full + "spill", 1, 1, 3, 0, 0, std::string(40, 'L')),
                         camera);
    EXPECT_EQ(property.GetKey(), full) << "a key that fills its 32 bytes has no NUL";
    EXPECT_EQ(property.GetLabel(), std::string(32, 'L'));
    TLXProperty shortOne(SdkPropertyBlockBuilder::MakeRecord("saveEnable", 1, 1, 3, 0, 0, "Save to card"), camera);
    EXPECT_EQ(shortOne.GetKey(), "saveEnable");
    EXPECT_EQ(shortOne.GetLabel(), "Save to card");
}

TEST_F(TLXPropertyTest, CreateReadsListTextsAndTipFromTheBlock) {
    SdkPropertyBlockBuilder builder;
    builder.List("storageCard", 1, {"CARD0", "CARD1", "MEMORY"}).Tip("Where pictures go");
    builder.Integer("count", 2, 0, 9);
    builder.List("one", 3, {"ONLY"});
    const SdkPropertyBlock built = builder.Build();

    std::vector<std::string> texts;
    const OrxRef<TLXProperty> list = Make(built, "storageCard");
    EXPECT_TRUE(list->GetListValues(texts));
    EXPECT_EQ(texts, (std::vector<std::string>{"CARD0", "CARD1", "MEMORY"})) << "highest index 2 gives three texts";
    EXPECT_EQ(list->GetTip(), "Where pictures go");
    EXPECT_EQ(Make(built, "count")->GetTip(), "") << "no tip entry, no tip";
    EXPECT_EQ(Make(built, "one")->GetListCount(), 1) << "highest index 0 gives one text";

    SdkPropertyRecord none = built.records.front();
    none.minimum = -1;
    TLXProperty empty(none, camera);
    EXPECT_EQ(CreateError(empty, built.Size(), built.block.data()), 0);
    EXPECT_EQ(empty.GetListCount(), 0) << "a negative highest index walks no text";
}

TEST_F(TLXPropertyTest, MalformedBlocksThrow10500AndKeepWhatWasRead) {
    SdkPropertyBlockBuilder builder;
    builder.List("list", 1, {"A", "BB", "CCC"}).Tip("tip");
    const SdkPropertyBlock good = builder.Build();
    const uint16_t tipEntry = good.records.front().tipOffset;

    struct Case {
        const char* name;
        std::function<void(SdkPropertyRecord&, std::vector<uint8_t>&)> spoil;
        size_t textsKept;
    };
    const Case cases[] = {
        {"first-text offset equal to the block size",
         [](SdkPropertyRecord& r, std::vector<uint8_t>& b) { r.maximum = int32_t(b.size()); }, 0},
        {"first-text offset beyond the block",
         [](SdkPropertyRecord& r, std::vector<uint8_t>& b) { r.maximum = int32_t(b.size()) + 100; }, 0},
        {"negative first-text offset", [](SdkPropertyRecord& r, std::vector<uint8_t>&) { r.maximum = -4; }, 0},
        {"last list text without its NUL", [](SdkPropertyRecord&, std::vector<uint8_t>& b) { b.pop_back(); }, 2},
        {"more entries than texts", [](SdkPropertyRecord& r, std::vector<uint8_t>&) { r.minimum = 3; }, 3},
        {"huge highest index", [](SdkPropertyRecord& r, std::vector<uint8_t>&) { r.minimum = INT32_MAX; }, 3},
        {"tip entry beyond the block",
         [](SdkPropertyRecord& r, std::vector<uint8_t>& b) { r.tipOffset = uint16_t(b.size() - 4); }, 3},
        {"tip text offset beyond the block",
         [&](SdkPropertyRecord&, std::vector<uint8_t>& b) {
             const uint32_t outside = uint32_t(b.size());
             std::memcpy(b.data() + tipEntry + 4, &outside, 4);
         },
         3},
        {"tip text without its NUL",
         [&](SdkPropertyRecord&, std::vector<uint8_t>& b) {
             const uint32_t last = uint32_t(b.size() - 1);
             std::memcpy(b.data() + tipEntry + 4, &last, 4);
             b.back() = 'x';
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdkPropertyRecord record = good.records.front();
        std::vector<uint8_t> block = good.block;
        c.spoil(record, block);
        // An exact-size heap copy, so that a read past the block is caught.
        std::vector<uint8_t> exact(block);
        TLXProperty property(record, camera);
        EXPECT_EQ(CreateError(property, uint32_t(exact.size()), exact.data()), 10500);
        EXPECT_EQ(size_t(property.GetListCount()), c.textsKept);
        EXPECT_EQ(property.GetTip(), "") << "the tip is read after the texts, and only when it is whole";
    }

    TLXProperty noBlock(good.records.front(), camera);
    EXPECT_EQ(CreateError(noBlock, 0, nullptr), 10500) << "a list property needs its block";
    TLXProperty plain(SdkPropertyBlockBuilder::MakeRecord("plain", 2, 9), camera);
    EXPECT_EQ(CreateError(plain, 0, nullptr), 0) << "a property without texts needs none";
}

// Reads: each type asks for the size of its value and hands out what the camera holds.
TEST_F(TLXPropertyTest, RefreshReadsEachTypeWithItsSize) {
    struct Case {
        const char* name;
        SdkPropertyBlockBuilder builder;
        std::string held;  // what the camera holds
        std::string expected;
    };
    const auto build = [](auto add) {
        SdkPropertyBlockBuilder b;
        add(b);
        return b;
    };
    const std::string eight = "abcdefgh";
    Case cases[] = {
        {"on/off 1", build([](auto& b) { b.OnOff("p", 1); }), std::string(1, '\1'), "1"},
        {"on/off any nonzero byte", build([](auto& b) { b.OnOff("p", 1); }), std::string(1, '\x80'), "1"},
        {"on/off 0", build([](auto& b) { b.OnOff("p", 1); }), std::string(1, '\0'), "0"},
        {"integer", build([](auto& b) { b.Integer("p", 1, -100, 100); }), std::string("\xF6\xFF\xFF\xFF", 4), "-10"},
        {"list index", build([](auto& b) {
             b.List("p", 1, {"A", "B", "C"});
         }),
         std::string("\2\0\0\0", 4), "2"},
        {"second range", build([](auto& b) { b.Range5("p", 1, 0, 9); }), std::string("\7\0\0\0", 4), "7"},
        {"text", build([](auto& b) { b.Text("p", 1, 8); }), std::string("abc\0zz", 6), "abc"},
        {"text filling the whole room", build([](auto& b) { b.Text("p", 1, 8); }), eight + "ijk", eight},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OrxRef<TLXProperty> property = MakeOne(c.builder);
        sdk.SetValue(kCamera, 1, c.held);
        EXPECT_FALSE(property->IsValid());
        EXPECT_TRUE(property->Refresh(2));
        EXPECT_TRUE(property->IsValid());
        std::string value;
        bool b = false;
        int32_t i = 0;
        switch (property->GetType()) {
            case kOnOffProperty:
                property->GetBoolValue(b);
                value = b ? "1" : "0";
                break;
            case kIntegerProperty:
                property->GetIntValue(i);
                value = std::to_string(i);
                break;
            case kListProperty:
                property->GetListIndex(i);
                value = std::to_string(i);
                break;
            case kRange5Property:
                property->GetRange5Value(i);
                value = std::to_string(i);
                break;
            default:
                property->GetStringValue(value);
                break;
        }
        EXPECT_EQ(value, c.expected);
    }
}

TEST_F(TLXPropertyTest, FailedReadsAndUnreadableTypes) {
    SdkPropertyBlockBuilder builder;
    builder.Integer("int", 1, 0, 9).Group("group", 2).Text("noRoom", 3, 0).Text("hugeRoom", 4, 1 << 20);
    const SdkPropertyBlock built = builder.Build();
    sdk.SetInt(kCamera, 1, 4);

    const OrxRef<TLXProperty> integer = Make(built, "int");
    sdk.Script("DCGetProperty", 0x5E01);
    int32_t value = -7;
    EXPECT_FALSE(integer->GetIntValue(value)) << "the getter tells that the read failed";
    EXPECT_EQ(value, 0) << "and hands out the local value";
    EXPECT_FALSE(integer->IsValid());
    EXPECT_TRUE(integer->GetIntValue(value));
    EXPECT_EQ(value, 4);

    const int32_t reads = sdk.Calls("DCGetProperty");
    EXPECT_FALSE(Make(built, "group")->Refresh(2));
    EXPECT_FALSE(Make(built, "noRoom")->Refresh(2)) << "a text without room cannot be read";
    EXPECT_FALSE(Make(built, "hugeRoom")->Refresh(2)) << "nor one whose room is beyond any camera text";
    EXPECT_EQ(sdk.Calls("DCGetProperty"), reads) << "none of them asked the SDK";
}

// Writes: each type sends its value with the size the SDK expects; texts exactly their room.
TEST_F(TLXPropertyTest, ApplyWritesEachTypeWithItsSize) {
    SdkPropertyBlockBuilder builder;
    builder.OnOff("onOff", 1).Integer("int", 2, 1, 16).List("list", 3, {"A", "B", "C"}).Range5("r5", 4, -5, 5);
    builder.Text("text", 5, 8);
    const SdkPropertyBlock built = builder.Build();
    for (int32_t id = 1; id <= 4; ++id) sdk.SetInt(kCamera, id, 0);
    sdk.SetValue(kCamera, 5, "old");

    struct Case {
        const char* key;
        std::function<bool(Property&)> set;
        std::string written;
    };
    const Case cases[] = {
        {"onOff", [](Property& p) { return p.SetBoolValue(true); }, std::string(1, '\1')},
        {"int", [](Property& p) { return p.SetIntValue(16); }, std::string("\x10\0\0\0", 4)},
        {"list", [](Property& p) { return p.SetListIndex(2); }, std::string("\2\0\0\0", 4)},
        {"r5", [](Property& p) { return p.SetRange5Value(-5); }, std::string("\xFB\xFF\xFF\xFF", 4)},
        {"text", [](Property& p) { return p.SetStringValue("abc"); }, std::string("abc\0\0\0\0\0", 8)},
        {"text", [](Property& p) { return p.SetStringValue("1234567"); }, std::string("1234567\0", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + std::string(" ") + c.written);
        const OrxRef<TLXProperty> property = Make(built, c.key);
        const size_t writes = sdk.Writes().size();
        ASSERT_TRUE(c.set(*property));
        EXPECT_TRUE(property->IsModified());
        ASSERT_TRUE(property->Apply());
        ASSERT_EQ(sdk.Writes().size(), writes + 1);
        EXPECT_EQ(sdk.Writes().back().bytes, c.written);
        EXPECT_FALSE(property->IsModified());
        EXPECT_FALSE(property->NeedsApply());
    }
}

TEST_F(TLXPropertyTest, TextsMustLeaveRoomForTheirNul) {
    SdkPropertyBlockBuilder builder;
    builder.Text("text", 1, 8);
    const OrxRef<TLXProperty> text = MakeOne(builder);
    sdk.SetValue(kCamera, 1, "");
    EXPECT_TRUE(text->SetStringValue(std::string(7, 'x')));
    EXPECT_FALSE(text->SetStringValue(std::string(8, 'x'))) << "eight characters and a NUL do not fit 8 bytes";
    EXPECT_FALSE(text->SetStringValue(std::string(9, 'x')));
    std::string value;
    text->GetStringValue(value);
    EXPECT_EQ(value, std::string(7, 'x'));

    // A value the camera filled to the full room goes back unchanged, still exactly 8 bytes.
    sdk.SetValue(kCamera, 1, "ABCDEFGH");
    ASSERT_TRUE(text->Refresh(1));
    ASSERT_TRUE(text->Apply());
    EXPECT_EQ(sdk.Writes().back().bytes, "ABCDEFGH");
}

TEST_F(TLXPropertyTest, FailedApplyKeepsTheChangeAndMarksIt) {
    SdkPropertyBlockBuilder builder;
    builder.Integer("int", 1, 0, 9).Integer("ro", 2, 0, 9, coretest::kVisible);
    const SdkPropertyBlock built = builder.Build();
    sdk.SetInt(kCamera, 1, 1);
    sdk.SetInt(kCamera, 2, 1);

    const OrxRef<TLXProperty> property = Make(built, "int");
    ASSERT_TRUE(property->SetIntValue(5));
    sdk.Script("DCSetProperty", 0x5E01);
    EXPECT_FALSE(property->Apply());
    EXPECT_TRUE(property->NeedsApply());
    EXPECT_TRUE(property->IsModified());
    int32_t value = 0;
    EXPECT_TRUE(property->GetIntValue(value));
    EXPECT_EQ(value, 5) << "the pending value is still handed out";
    EXPECT_TRUE(property->Apply());
    EXPECT_FALSE(property->NeedsApply());
    EXPECT_EQ(sdk.IntValue(kCamera, 1), 5);

    ASSERT_TRUE(property->SetIntValue(6));
    sdk.Script("DCSetProperty", 0x5E01);
    EXPECT_FALSE(property->Apply());
    EXPECT_TRUE(property->Refresh(1));
    EXPECT_TRUE(property->NeedsApply()) << "a successful read leaves the apply-failed flag alone";
    EXPECT_FALSE(property->IsModified()) << "force 1 dropped the pending value";

    const OrxRef<TLXProperty> readOnly = Make(built, "ro");
    EXPECT_FALSE(readOnly->SetIntValue(3));
    EXPECT_FALSE(readOnly->Apply());
}

TEST_F(TLXPropertyTest, ASetterReadsANeverReadPropertyFirst) {
    SdkPropertyBlockBuilder builder;
    builder.Integer("int", 1, 0, 9).Integer("ro", 2, 0, 9, coretest::kVisible).OnOff("flag", 3);
    const SdkPropertyBlock built = builder.Build();
    sdk.SetInt(kCamera, 1, 3);
    sdk.SetInt(kCamera, 2, 3);
    sdk.SetBool(kCamera, 3, false);

    const OrxRef<TLXProperty> property = Make(built, "int");
    const int32_t reads = sdk.Calls("DCGetProperty");
    EXPECT_TRUE(property->SetIntValue(3));
    EXPECT_EQ(sdk.Calls("DCGetProperty"), reads + 1);
    EXPECT_TRUE(property->IsValid());
    EXPECT_FALSE(property->IsModified()) << "the camera already holds 3";
    EXPECT_TRUE(property->SetIntValue(4));
    EXPECT_EQ(sdk.Calls("DCGetProperty"), reads + 1) << "a valid property is not read again";

    EXPECT_FALSE(Make(built, "ro")->SetIntValue(4));
    EXPECT_EQ(sdk.Calls("DCGetProperty"), reads + 2) << "read before the read-only test";
    EXPECT_FALSE(Make(built, "flag")->SetIntValue(4));
    EXPECT_EQ(sdk.Calls("DCGetProperty"), reads + 2) << "a setter of another type reads nothing";

    // Without the read, the change could never be applied.
    const OrxRef<TLXProperty> flag = Make(built, "flag");
    ASSERT_TRUE(flag->SetBoolValue(true));
    EXPECT_TRUE(flag->Apply());
    EXPECT_EQ(sdk.Value(kCamera, 3), std::string(1, '\1'));
}

}  // namespace
