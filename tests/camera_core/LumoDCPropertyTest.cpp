// Properties of plug-in cameras: everything read from the numbered attributes of the plug-in's
// property references, the value written back through attribute 1004, and a value that the
// plug-in applies later read back on the fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "camera_core/LumoDCProperty.h"
#include "platform/Clock.h"
#include "platform/testing/FakeClock.h"
#include "tests/camera_core/PlugInFixture.h"

namespace {

using TethrixCore::LumoDCProperty;
using TethrixCore::Property;
using namespace TethrixCore;

class PlugInProperty : public PlugInFixture {
protected:
    OrxRef<Property> Key(const std::string& key) {
        if (!camera) camera = Open("name=Cam");
        OrxRef<Property> property = camera->GetProperty(key);
        if (!property) throw std::runtime_error("no property " + key);
        return property;
    }
    int32_t ValueReads() {
        const auto log = sim.CallLog();
        return static_cast<int32_t>(std::count(log.begin(), log.end(), "QLNXGetAttributeValue:1004"));
    }

    OrxRef<LumoDCCamera> camera;
};

TEST_F(PlugInProperty, TheSettingsComeInTheSimulatorsOrderWithTheirTypesLimitsAndAccess) {
    struct Expected {
        const char* key;
        const char* label;
        PropertyType type;
        bool readOnly;
        bool visible;
    };
    const Expected expected[] = {
        {"Storage", "Storage", kGroupProperty, true, true},
        {"storageCardsPresent", "Cards present", kIntegerProperty, true, true},
        {"storageCard", "Card for new pictures", kListProperty, false, true},
        {"storageFolderName", "Picture folder", kTextProperty, false, true},
        {"saveEnable", "Save to card", kOnOffProperty, false, true},
        {"maxMemoryImages", "Pictures in memory", kIntegerProperty, false, true},
        {"memoryFileType", "Memory file type", kListProperty, false, true},
        {"enableFastPreview", "Fast preview", kOnOffProperty, false, true},
        {"Camera", "Camera", kGroupProperty, true, true},
        {"clockSec", "Camera clock", kIntegerProperty, false, true},
        {"serialString", "Serial number", kTextProperty, true, true},
        {"resetCounters", "Reset counters", kNoValueProperty, false, true},
        {"isoSpeed", "ISO", kListProperty, false, true},
        {"autoOffDelay", "Power off after", kRange5Property, false, true},
        {"serviceLevel", "Service level", kIntegerProperty, false, false},
        {"dcfSystem", "DCF folders", kOnOffProperty, false, true},
    };
    camera = Open("name=Cam");
    const std::vector<OrxRef<Property>> list = camera->GetPropertyList();
    ASSERT_EQ(list.size(), std::size(expected));
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(list[i]->GetKey(), expected[i].key);
        EXPECT_EQ(list[i]->GetLabel(), expected[i].label);
        EXPECT_EQ(list[i]->GetType(), expected[i].type) << "type code 20 is the second integer kind";
        EXPECT_EQ(list[i]->IsReadOnly(), expected[i].readOnly);
        EXPECT_EQ(list[i]->IsVisible(), expected[i].visible);
    }

    int32_t low = -1, high = -1;
    Key("maxMemoryImages")->GetRange(low, high);
    EXPECT_EQ(std::make_pair(low, high), std::make_pair(1, 16));
    Key("autoOffDelay")->GetRange5(low, high);
    EXPECT_EQ(std::make_pair(low, high), std::make_pair(10, 604800));
    Key("autoOffDelay")->GetRange(low, high);
    EXPECT_EQ(std::make_pair(low, high), std::make_pair(0, 0)) << "each range belongs to its own type";
    EXPECT_EQ(Key("storageFolderName")->GetMaxLength(), 31);
    EXPECT_EQ(Key("clockSec")->GetMaxLength(), 255);
    EXPECT_EQ(Key("storageFolderName")->GetTip(), "The card folder that new pictures go to");
    std::vector<std::string> cards;
    EXPECT_TRUE(Key("storageCard")->GetListValues(cards));
    EXPECT_EQ(cards, (std::vector<std::string>{"CARD0", "CARD1"}));
    std::string folder;
    EXPECT_TRUE(Key("storageFolderName")->GetStringValue(folder));
    EXPECT_EQ(folder, "\\DCIM\\100TLX");
    int32_t delay = 0;
    EXPECT_TRUE(Key("autoOffDelay")->GetRange5Value(delay));
    EXPECT_EQ(delay, 600);
    std::vector<std::string> speeds;
    EXPECT_TRUE(Key("isoSpeed")->GetListValues(speeds));
    EXPECT_EQ(speeds, (std::vector<std::string>{"50", "100", "200", "400", "800", "1600"}));
}

TEST_F(PlugInProperty, AttributesThatCannotBeReadGiveTheDocumentedDefaults) {
    // The type, read when the property is made: unknown (7).
    sim.Fault("QLNXGetAttributeValue:1003=400");
    const OrxRef<LumoDCCamera> typeless = Open("name=Typeless");
    for (const OrxRef<Property>& property : typeless->GetPropertyList()) {
        EXPECT_EQ(property->GetType(), kUnknownProperty);
    }
    sim.ClearFaults();

    // The access bits: writable and invisible.
    sim.Fault("QLNXGetAttributeInfo:1006=400");
    EXPECT_FALSE(Key("serialString")->IsReadOnly());
    EXPECT_FALSE(Key("serialString")->IsVisible());
    sim.ClearFaults();
    sim.Fault("QLNXGetAttributeValue:1006=103");
    EXPECT_FALSE(Key("serialString")->IsReadOnly());
    EXPECT_FALSE(Key("serialString")->IsVisible());
    sim.ClearFaults();

    // The maximum text length: 255, so 256 characters are accepted.
    sim.Fault("QLNXGetAttributeValue:1010=400");
    const OrxRef<Property> folder = Key("storageFolderName");
    EXPECT_EQ(folder->GetMaxLength(), 255);
    EXPECT_TRUE(folder->Refresh(1));
    EXPECT_TRUE(folder->SetStringValue(std::string(256, 'a')));
    EXPECT_FALSE(folder->SetStringValue(std::string(257, 'a')));
}

TEST_F(PlugInProperty, ASuccessfulRefreshClearsTheApplyFailedMark) {
    const OrxRef<Property> clock = Key("clockSec");
    ASSERT_TRUE(clock->Refresh(1));
    ASSERT_TRUE(clock->SetIntValue(12345));
    sim.Fault("QLNXSetAttributeValue:1004=114x1");
    EXPECT_FALSE(clock->Apply());
    EXPECT_TRUE(clock->NeedsApply());
    EXPECT_TRUE(clock->IsModified());
    EXPECT_TRUE(clock->Refresh(2));
    EXPECT_FALSE(clock->NeedsApply());
    EXPECT_TRUE(clock->IsModified()) << "force 2 reads and keeps the mark";
    int32_t seconds = 0;
    EXPECT_TRUE(clock->GetIntValue(seconds));
    EXPECT_EQ(seconds, 1767268800) << "what the camera holds";
}

TEST_F(PlugInProperty, AValueSetBeforeTheFirstReadIsApplied) {
    // The page may set a value on a property it never read: the set reads the camera first,
    // so the property is valid, keeps the value set and applies it.
    const OrxRef<Property> clock = Key("clockSec");
    ASSERT_TRUE(clock->SetIntValue(12345));
    int32_t seconds = 0;
    EXPECT_TRUE(clock->GetIntValue(seconds));
    EXPECT_EQ(seconds, 12345);
    EXPECT_TRUE(clock->Apply()) << "a value the getter reports can be applied";
    EXPECT_FALSE(clock->IsModified());
    EXPECT_TRUE(clock->Refresh(1));
    EXPECT_TRUE(clock->GetIntValue(seconds));
    EXPECT_EQ(seconds, 12345) << "what the camera holds now";
}

TEST_F(PlugInProperty, AValueAppliedLaterIsReadBackEvery250MsAtMost8Times) {
    struct Case {
        const char* key;
        int32_t visibleAfter;  // reads of the value; -1 never
        bool applied;
        uint64_t elapsed;
        int32_t reads;
    };
    const Case cases[] = {
        {"clockSec", 3, true, 750, 3},      {"clockSec", -1, false, 2000, 8},  {"storageFolderName", 1, true, 250, 1},
        {"saveEnable", -1, false, 2000, 8}, {"storageCard", 8, true, 2000, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " after " + std::to_string(c.visibleAfter));
        camera = Open("name=Cam" + std::to_string(&c - cases));
        const OrxRef<Property> property = Key(c.key);
        ASSERT_TRUE(property->Refresh(1));
        ASSERT_EQ(sim.SetDeferredApply(camera->GetName(), c.key, c.visibleAfter), 0);
        switch (property->GetType()) {
            case kIntegerProperty:
                ASSERT_TRUE(property->SetIntValue(1800000000));
                break;
            case kTextProperty:
                ASSERT_TRUE(property->SetStringValue("200TLX"));
                break;
            case kOnOffProperty:
                ASSERT_TRUE(property->SetBoolValue(true));
                break;
            default:
                ASSERT_TRUE(property->SetListIndex(1));
                break;
        }
        Platform::FakeClock clock;
        Platform::ScopedClock installed(clock);
        sim.ClearFaults();
        const uint64_t start = clock.NowMs();

        EXPECT_EQ(property->Apply(), c.applied);
        EXPECT_EQ(clock.NowMs() - start, c.elapsed);
        EXPECT_EQ(ValueReads(), c.reads);
        EXPECT_EQ(property->NeedsApply(), !c.applied);
        EXPECT_EQ(property->IsModified(), !c.applied) << "a value never shown stays to be applied";
        if (!c.applied) {
            // The local value is the one last read from the camera (no read now: it is modified).
            bool saving = true;
            int32_t seconds = 0;
            if (property->GetType() == kOnOffProperty) {
                property->GetBoolValue(saving);
                EXPECT_FALSE(saving);
            } else {
                property->GetIntValue(seconds);
                EXPECT_EQ(seconds, 1767268800);
            }
        }
        CloseAll();
        camera.Release();
    }
}

TEST_F(PlugInProperty, AFailedReadDuringTheWaitEndsItAndTheApplyFails) {
    const OrxRef<Property> clock = Key("clockSec");
    ASSERT_TRUE(clock->Refresh(1));
    ASSERT_EQ(sim.SetDeferredApply("Cam", "clockSec", -1), 0);
    ASSERT_TRUE(clock->SetIntValue(7));
    Platform::FakeClock fake;
    Platform::ScopedClock installed(fake);
    sim.Fault("QLNXGetAttributeValue:1004=106@1");
    const uint64_t start = fake.NowMs();
    EXPECT_FALSE(clock->Apply());
    EXPECT_EQ(fake.NowMs() - start, 500u) << "the second read failed";
    EXPECT_TRUE(clock->NeedsApply());
}

// A scripted plug-in that fills all the room it is given, never with a NUL, and reports that
// it filled it; its texts are as long as the core may ask for.
namespace filling {

int32_t roomSeen[2000];
QLNXStatus Info(QLNXRef, int32_t id, int32_t* type, int32_t* count) {
    const bool text = id == QLNX_ATTR_PROP_KEY || id == QLNX_ATTR_PROP_LABEL || id == QLNX_ATTR_PROP_TIP;
    *type = text ? QLNX_TYPE_TEXT : QLNX_TYPE_INTEGER;
    *count = id == QLNX_ATTR_PROP_TIP ? 300 : text ? 40 : 1;
    return QLNX_OK;
}
int32_t type = QLNX_TYPE_LIST;
int32_t highest = 2;
QLNXStatus Value(QLNXRef, int32_t id, int32_t* count, void* buffer) {
    if (id >= 0 && id < 2000) roomSeen[id] = *count;
    switch (id) {
        case QLNX_ATTR_PROP_TYPE:
            *static_cast<int32_t*>(buffer) = type;
            return QLNX_OK;
        case QLNX_ATTR_PROP_MAXIMUM:
            *static_cast<int32_t*>(buffer) = highest;
            return QLNX_OK;
        case QLNX_ATTR_PROP_MAX_LENGTH:
            return QLNX_ATTRIBUTE_NOT_SUPPORTED;
        case QLNX_ATTR_PROP_VALUE:
            if (type != QLNX_TYPE_TEXT) {
                *static_cast<int32_t*>(buffer) = 1;
                return QLNX_OK;
            }
            break;
        default:
            break;
    }
    std::memset(buffer, 'x', static_cast<size_t>(*count));
    return QLNX_OK;
}
QLNXStatus Free(QLNXRef) { return QLNX_OK; }

}  // namespace filling

TEST(PlugInPropertyTexts, APlugInThatFillsTheRoomOfEveryTextTripsNothing) {
    OrxRef<PictavelCore::BBPlugIn> table(new PictavelCore::BBPlugIn(OrxRef<PictavelCore::LoadableModule>()));
    table->QLNXGetAttributeInfo = &filling::Info;
    table->QLNXGetAttributeValue = &filling::Value;
    table->QLNXFreeRef = &filling::Free;

    filling::type = QLNX_TYPE_LIST;
    OrxRef<LumoDCProperty> list(new LumoDCProperty(1, table, "Cam"));
    ASSERT_EQ(list->Create(), QLNX_OK);
    EXPECT_EQ(list->GetKey(), std::string(40, 'x'));
    EXPECT_EQ(list->GetLabel(), std::string(40, 'x'));
    EXPECT_EQ(list->GetTip(), std::string(300, 'x'));
    std::vector<std::string> texts;
    ASSERT_TRUE(list->GetListValues(texts));
    EXPECT_EQ(texts, std::vector<std::string>(3, std::string(256, 'x'))) << "three texts for the highest index 2";
    EXPECT_EQ(filling::roomSeen[0], 256);

    filling::type = QLNX_TYPE_TEXT;
    OrxRef<LumoDCProperty> text(new LumoDCProperty(2, table, "Cam"));
    ASSERT_EQ(text->Create(), QLNX_OK);
    std::string value;
    EXPECT_TRUE(text->GetStringValue(value));
    EXPECT_EQ(value, std::string(255, 'x')) << "at most the 255 characters of an unknown maximum";
    EXPECT_EQ(filling::roomSeen[QLNX_ATTR_PROP_VALUE], 255);

    // A highest index the core will not walk: a refused property, not two billion reads.
    filling::type = QLNX_TYPE_LIST;
    filling::highest = INT32_MAX;
    OrxRef<LumoDCProperty> endless(new LumoDCProperty(3, table, "Cam"));
    EXPECT_EQ(endless->Create(), QLNX_INVALID_VALUE);
    filling::highest = -1;
    OrxRef<LumoDCProperty> empty(new LumoDCProperty(4, table, "Cam"));
    EXPECT_EQ(empty->Create(), QLNX_OK);
    EXPECT_EQ(empty->GetListCount(), 0);
}

}  // namespace
