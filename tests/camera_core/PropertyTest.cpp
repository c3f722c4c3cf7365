// The rules every property family follows, through a recording family: shared getters that
// refresh first, the three force rules of Refresh, Apply whenever valid and writable, and the
// checks of the setters.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/OrxRef.h"
#include "tests/camera_core/support/RecordingProperty.h"

namespace {

using namespace TethrixCore;
using coretest::RecordingProperty;

enum class Op { Get, Set, Refresh0, Refresh1, Refresh2, Apply };
enum class State { Fresh, Valid, Modified, ReadOnly };

const char* TypeName(PropertyType type) {
    switch (type) {
        case kOnOffProperty:
            return "on/off";
        case kIntegerProperty:
            return "integer";
        case kTextProperty:
            return "text";
        case kListProperty:
            return "list";
        case kRange5Property:
            return "range5";
        case kGroupProperty:
            return "group";
        default:
            return "other";
    }
}

// Each type's camera value and the pending value of State::Modified, as text.
std::string CameraValue(PropertyType type) {
    return type == kOnOffProperty ? "1" : type == kTextProperty ? "cam" : type == kListProperty ? "1" : "5";
}
std::string PendingValue(PropertyType type) {
    return type == kOnOffProperty ? "0" : type == kTextProperty ? "pend" : type == kListProperty ? "2" : "7";
}

// Integers and range5 lie within 1..9, texts up to 4 characters, the list holds A, B, C.
RecordingProperty* Make(PropertyType type) {
    auto* property = new RecordingProperty("key", type);
    property->minimum = 1;
    property->maximum = 9;
    property->maxLength = 4;
    property->SetList({"A", "B", "C"});
    const std::string value = CameraValue(type);
    property->cameraBool = value == "1";
    property->cameraText = value;
    property->cameraInt = type == kTextProperty ? 0 : std::stoi(value);
    return property;
}

bool Set(Property& p, const std::string& value) {
    switch (p.GetType()) {
        case kOnOffProperty:
            return p.SetBoolValue(value == "1");
        case kIntegerProperty:
            return p.SetIntValue(std::stoi(value));
        case kTextProperty:
            return p.SetStringValue(value);
        case kListProperty:
            return p.SetListIndex(std::stoi(value));
        case kRange5Property:
            return p.SetRange5Value(std::stoi(value));
        default:
            return p.SetIntValue(std::stoi(value));
    }
}

// The getter of the property's type; `out` becomes the value handed out.
bool Get(Property& p, std::string& out) {
    bool b = false;
    int32_t i = 0;
    bool result = false;
    switch (p.GetType()) {
        case kOnOffProperty:
            result = p.GetBoolValue(b);
            out = b ? "1" : "0";
            return result;
        case kIntegerProperty:
            result = p.GetIntValue(i);
            break;
        case kListProperty:
            result = p.GetListIndex(i);
            break;
        case kRange5Property:
            result = p.GetRange5Value(i);
            break;
        case kTextProperty:
            return p.GetStringValue(out);
        default:
            return p.GetIntValue(i);
    }
    out = std::to_string(i);
    return result;
}

std::string Local(const RecordingProperty& p) {
    switch (p.GetType()) {
        case kOnOffProperty:
            return p.LocalBool() ? "1" : "0";
        case kTextProperty:
            return p.LocalText();
        default:
            return std::to_string(p.LocalInt());
    }
}

TEST(Property, TypeOperationValueAndCameraAnswerGiveResultLocalValueFlagsAndCameraTraffic) {
    struct Row {
        PropertyType type;
        Op op;
        const char* value;  // what Set sets
        State state;
        bool readOk;
        bool writeOk;
        // expected
        bool result;
        const char* local;  // "" for the type's initial local value
        bool valid;
        bool modified;
        bool applyFailed;
        int reads;
        int writes;
    };
    constexpr bool ok = true, fails = false;
    const Row rows[] = {
        // getters: refresh first, hand out the local value even when the read failed
        {kIntegerProperty, Op::Get, "", State::Fresh, ok, ok, true, "5", true, false, false, 1, 0},
        {kIntegerProperty, Op::Get, "", State::Fresh, fails, ok, false, "0", false, false, false, 1, 0},
        {kIntegerProperty, Op::Get, "", State::Valid, fails, ok, false, "5", true, false, false, 1, 0},
        {kIntegerProperty, Op::Get, "", State::Modified, fails, ok, true, "7", true, true, false, 0, 0},
        {kOnOffProperty, Op::Get, "", State::Fresh, ok, ok, true, "1", true, false, false, 1, 0},
        {kTextProperty, Op::Get, "", State::Fresh, ok, ok, true, "cam", true, false, false, 1, 0},
        {kTextProperty, Op::Get, "", State::Modified, ok, ok, true, "pend", true, true, false, 0, 0},
        {kListProperty, Op::Get, "", State::Fresh, ok, ok, true, "1", true, false, false, 1, 0},
        {kRange5Property, Op::Get, "", State::Fresh, ok, ok, true, "5", true, false, false, 1, 0},
        // setters: type, access and limits; a changed value is stored and marked
        {kIntegerProperty, Op::Set, "1", State::Valid, ok, ok, true, "1", true, true, false, 0, 0},
        {kIntegerProperty, Op::Set, "9", State::Valid, ok, ok, true, "9", true, true, false, 0, 0},
        {kIntegerProperty, Op::Set, "0", State::Valid, ok, ok, false, "5", true, false, false, 0, 0},
        {kIntegerProperty, Op::Set, "10", State::Valid, ok, ok, false, "5", true, false, false, 0, 0},
        {kIntegerProperty, Op::Set, "5", State::Valid, ok, ok, true, "5", true, false, false, 0, 0},
        {kIntegerProperty, Op::Set, "3", State::ReadOnly, ok, ok, false, "5", true, false, false, 0, 0},
        {kIntegerProperty, Op::Set, "3", State::Fresh, ok, ok, true, "3", false, true, false, 0, 0},
        {kRange5Property, Op::Set, "9", State::Valid, ok, ok, true, "9", true, true, false, 0, 0},
        {kRange5Property, Op::Set, "10", State::Valid, ok, ok, false, "5", true, false, false, 0, 0},
        {kOnOffProperty, Op::Set, "0", State::Valid, ok, ok, true, "0", true, true, false, 0, 0},
        {kListProperty, Op::Set, "2", State::Valid, ok, ok, true, "2", true, true, false, 0, 0},
        {kListProperty, Op::Set, "3", State::Valid, ok, ok, false, "1", true, false, false, 0, 0},
        {kListProperty, Op::Set, "-1", State::Valid, ok, ok, false, "1", true, false, false, 0, 0},
        {kTextProperty, Op::Set, "12345", State::Valid, ok, ok, true, "12345", true, true, false, 0, 0},
        {kTextProperty, Op::Set, "123456", State::Valid, ok, ok, false, "cam", true, false, false, 0, 0},
        {kTextProperty, Op::Set, "", State::Valid, ok, ok, true, "", true, true, false, 0, 0},
        // the force rules of Refresh with a pending value
        {kIntegerProperty, Op::Refresh0, "", State::Modified, ok, ok, true, "7", true, true, false, 0, 0},
        {kIntegerProperty, Op::Refresh1, "", State::Modified, ok, ok, true, "5", true, false, false, 1, 0},
        {kIntegerProperty, Op::Refresh2, "", State::Modified, ok, ok, true, "5", true, true, false, 1, 0},
        {kIntegerProperty, Op::Refresh1, "", State::Modified, fails, ok, false, "7", true, false, false, 1, 0},
        {kIntegerProperty, Op::Refresh0, "", State::Fresh, fails, ok, false, "0", false, false, false, 1, 0},
        {kGroupProperty, Op::Refresh0, "", State::Fresh, ok, ok, false, "0", false, false, false, 0, 0},
        {kNoValueProperty, Op::Refresh1, "", State::Fresh, ok, ok, false, "0", false, false, false, 0, 0},
        // Apply: valid and writable, whether or not the value changed
        {kIntegerProperty, Op::Apply, "", State::Valid, ok, ok, true, "5", true, false, false, 0, 1},
        {kIntegerProperty, Op::Apply, "", State::Modified, ok, ok, true, "7", true, false, false, 0, 1},
        {kIntegerProperty, Op::Apply, "", State::Modified, ok, fails, false, "7", true, true, true, 0, 1},
        {kIntegerProperty, Op::Apply, "", State::ReadOnly, ok, ok, false, "5", true, false, false, 0, 0},
        {kIntegerProperty, Op::Apply, "", State::Fresh, ok, ok, false, "0", false, false, false, 0, 0},
        {kTextProperty, Op::Apply, "", State::Modified, ok, ok, true, "pend", true, false, false, 0, 1},
        {kOnOffProperty, Op::Apply, "", State::Modified, ok, ok, true, "0", true, false, false, 0, 1},
        // a group never holds a value, so it is never valid and Apply writes nothing
        {kGroupProperty, Op::Apply, "", State::Fresh, ok, ok, false, "0", false, false, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(TypeName(row.type)) + " op " + std::to_string(int(row.op)) + " value '" + row.value +
                     "' state " + std::to_string(int(row.state)) + (row.readOk ? "" : " read fails") +
                     (row.writeOk ? "" : " write fails"));
        OrxRef<RecordingProperty> property(Make(row.type));
        if (row.state != State::Fresh) {
            ASSERT_TRUE(property->Refresh(0));
        }
        if (row.state == State::Modified) {
            ASSERT_TRUE(Set(*property, PendingValue(row.type)));
        }
        property->readOnly = row.state == State::ReadOnly;
        property->readSucceeds = row.readOk;
        property->writeSucceeds = row.writeOk;
        property->reads = property->writes = 0;

        bool result = false;
        std::string handedOut;
        switch (row.op) {
            case Op::Get:
                result = Get(*property, handedOut);
                break;
            case Op::Set:
                result = Set(*property, row.value);
                break;
            case Op::Refresh0:
                result = property->Refresh(0);
                break;
            case Op::Refresh1:
                result = property->Refresh(1);
                break;
            case Op::Refresh2:
                result = property->Refresh(2);
                break;
            case Op::Apply:
                result = property->Apply();
                break;
        }
        EXPECT_EQ(result, row.result);
        const std::string local = Local(*property);
        EXPECT_EQ(local, row.local);
        if (row.op == Op::Get) {
            EXPECT_EQ(handedOut, local) << "a getter hands out the local value";
        }
        EXPECT_EQ(property->IsValid(), row.valid);
        EXPECT_EQ(property->IsModified(), row.modified);
        EXPECT_EQ(property->NeedsApply(), row.applyFailed);
        EXPECT_EQ(property->reads, row.reads);
        EXPECT_EQ(property->writes, row.writes);
    }
}

TEST(Property, AGetterOfAnotherTypeAnswersFalseAndLeavesItsArgumentAlone) {
    // Each getter with its type; it answers whether it handed out a value, and whether its
    // argument still holds the sentinel.
    struct Getter {
        PropertyType type;
        std::function<std::pair<bool, bool>(Property&)> get;
    };
    const auto integer = [](bool (Property::*getter)(int32_t&)) {
        return [getter](Property& p) {
            int32_t value = -77;
            const bool result = (p.*getter)(value);
            return std::make_pair(result, value == -77);
        };
    };
    const Getter getters[] = {
        {kOnOffProperty,
         [](Property& p) {
             bool value = true;
             const bool result = p.GetBoolValue(value);
             return std::make_pair(result, value);
         }},
        {kIntegerProperty, integer(&Property::GetIntValue)},
        {kListProperty, integer(&Property::GetListIndex)},
        {kRange5Property, integer(&Property::GetRange5Value)},
        {kTextProperty,
         [](Property& p) {
             std::string value = "untouched";
             const bool result = p.GetStringValue(value);
             return std::make_pair(result, value == "untouched");
         }},
    };
    for (const PropertyType type : {kOnOffProperty, kIntegerProperty, kTextProperty, kListProperty, kRange5Property,
                                    kNoValueProperty, kGroupProperty, kUnknownProperty}) {
        OrxRef<RecordingProperty> property(Make(type));
        for (const Getter& getter : getters) {
            SCOPED_TRACE(std::string(TypeName(type)) + " through the getter of " + TypeName(getter.type));
            const auto [result, untouched] = getter.get(*property);
            EXPECT_EQ(result, getter.type == type);
            if (getter.type != type) {
                EXPECT_TRUE(untouched);
            }
        }
        EXPECT_EQ(property->reads,
                  type == kNoValueProperty || type == kGroupProperty || type == kUnknownProperty ? 0 : 1)
            << "only the getter of the type reads";
    }
}

TEST(Property, ListTextsAreHandedOutForListsOnly) {
    OrxRef<RecordingProperty> list(Make(kListProperty));
    std::vector<std::string> values{"old"};
    std::string value = "old";
    EXPECT_TRUE(list->GetListValues(values));
    EXPECT_EQ(values, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(list->GetListValue(2, value));
    EXPECT_EQ(value, "C");
    EXPECT_FALSE(list->GetListValue(3, value));
    EXPECT_EQ(value, "");
    EXPECT_FALSE(list->GetListValue(-1, value));

    OrxRef<RecordingProperty> integer(Make(kIntegerProperty));
    values = {"old"};
    value = "old";
    EXPECT_EQ(integer->GetListCount(), 3) << "the count is the list's, whatever the type";
    EXPECT_FALSE(integer->GetListValues(values));
    EXPECT_TRUE(values.empty());
    EXPECT_FALSE(integer->GetListValue(0, value));
    EXPECT_EQ(value, "");
}

TEST(Property, AFailedApplyStaysMarkedUntilAnApplySucceeds) {
    OrxRef<RecordingProperty> property(Make(kIntegerProperty));
    ASSERT_TRUE(property->Refresh(0));
    ASSERT_TRUE(property->SetIntValue(8));
    property->writeSucceeds = false;
    EXPECT_FALSE(property->Apply());
    EXPECT_TRUE(property->NeedsApply());
    int32_t value = 0;
    EXPECT_TRUE(property->GetIntValue(value));
    EXPECT_EQ(value, 8) << "the value that was not applied is what the getter returns";
    EXPECT_EQ(property->cameraInt, 5);
    property->writeSucceeds = true;
    EXPECT_TRUE(property->Apply());
    EXPECT_FALSE(property->NeedsApply());
    EXPECT_FALSE(property->IsModified());
    EXPECT_EQ(property->cameraInt, 8);
}

TEST(Property, TypeCodesMapAlikeInBothFamilies) {
    const int32_t codes[] = {1, 2, 3, 4, 5, 6, 7, 0, 8, 20, -1};
    const PropertyType sdk[] = {kOnOffProperty,   kIntegerProperty, kTextProperty,   kListProperty,
                                kNoValueProperty, kRange5Property,  kGroupProperty,  kUnknownProperty,
                                kUnknownProperty, kUnknownProperty, kUnknownProperty};
    for (size_t i = 0; i < std::size(codes); ++i) {
        EXPECT_EQ(PropertyTypeFromCode(codes[i]), sdk[i]) << codes[i];
        EXPECT_EQ(PropertyTypeFromCode(codes[i], true), codes[i] == 20 ? kRange5Property : sdk[i]) << codes[i];
    }
}

}  // namespace
