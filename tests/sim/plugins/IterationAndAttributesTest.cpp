// Iterators, references and attributes of the simulated plug-ins, against every build.
#include <set>

#include "tests/sim/plugins/SimTestSession.h"

namespace {

using simtest::SimSession;

class SimContract : public testing::TestWithParam<std::string> {};

TEST_P(SimContract, IteratorsEndWith200ForGoodAndNeverReuseReferences) {
    SimSession s(GetParam(), "name=A");
    ASSERT_EQ(s.sim.AddCamera("name=B"), 0);
    QLNXRef it = 0;
    ASSERT_EQ(s.q.AllocCameraIterator(s.session, &it), 0);
    std::set<QLNXRef> seen{s.session, it};
    std::vector<std::string> names;
    for (int round = 0; round < 2; ++round) {
        QLNXRef camera = 0;
        while (s.q.IteratorNext(it, &camera) == 0) {
            EXPECT_NE(camera, 0u);
            EXPECT_TRUE(seen.insert(camera).second) << "reference handed out twice";
            names.push_back(s.Text(camera, QLNX_ATTR_CAMERA_NAME));
            EXPECT_EQ(s.q.FreeRef(camera), 0);
        }
        EXPECT_EQ(camera, 0u) << "a failed call writes 0";
        EXPECT_EQ(s.q.IteratorNext(it, &camera), QLNX_END_OF_ITERATION) << "200 again after the end";
        EXPECT_EQ(s.q.IteratorReset(it), 0);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "A", "B"}));
    EXPECT_EQ(s.q.FreeRef(it), 0);
    EXPECT_EQ(s.sim.LiveRefs(), 0);
}

TEST_P(SimContract, DoubleFreeAndUseAfterTerminateAnswer103AndCountAsMisuse) {
    SimSession s(GetParam());
    const QLNXRef camera = s.FirstCamera();
    EXPECT_EQ(s.q.FreeRef(camera), 0);
    EXPECT_EQ(s.q.FreeRef(camera), QLNX_BAD_REF);
    EXPECT_EQ(s.q.FreeRef(0x7ABCDEF0), QLNX_BAD_REF) << "never handed out";
    EXPECT_EQ(s.sim.Misuse(), 1);

    const QLNXRef leaked = s.FirstCamera();
    QLNXRef other = 0;
    ASSERT_EQ(s.q.Initialize(QLNX_MODE_CAMERAS, &other), 0);
    ASSERT_EQ(s.q.Terminate(s.session), 0);
    s.session = 0;
    EXPECT_EQ(s.sim.LeakedAtTerminate(), 1) << "terminate reports the live reference";
    int32_t count = 4;
    char buffer[4];
    EXPECT_EQ(s.q.GetAttributeValue(leaked, QLNX_ATTR_CAMERA_NAME, &count, buffer), QLNX_BAD_REF);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(s.sim.Misuse(), 2);
    EXPECT_EQ(s.q.Terminate(other), 0);
}

TEST_P(SimContract, SessionsAreIndependent) {
    SimSession s(GetParam());
    QLNXRef second = 0;
    ASSERT_EQ(s.q.Initialize(QLNX_MODE_IMAGES, &second), 0);
    EXPECT_NE(second, s.session);
    EXPECT_EQ(s.sim.LiveSessions(), 2);
    QLNXRef it = 0;
    ASSERT_EQ(s.q.AllocCameraIterator(second, &it), 0);
    ASSERT_EQ(s.q.Terminate(s.session), 0);
    s.session = 0;
    QLNXRef camera = 0;
    EXPECT_EQ(s.q.IteratorNext(it, &camera), 0) << "the other session's iterator survives";
    EXPECT_EQ(s.Text(camera, QLNX_ATTR_CAMERA_NAME), "Cam");
    EXPECT_EQ(s.q.Terminate(second), 0);
    EXPECT_EQ(s.sim.LiveSessions(), 0);
    EXPECT_EQ(s.sim.LiveRefs(), 0);
}

TEST_P(SimContract, ScriptedInitialiseAnswers) {
    struct Case {
        const char* rule;
        QLNXStatus answer;
        bool session;  // whether a session comes with the answer
    };
    for (const Case c : {Case{"QLNXInitialize=108", QLNX_ALREADY_INITIALIZED, true},
                         Case{"QLNXInitialize=109", QLNX_DRIVER_TOO_OLD, true},
                         Case{"QLNXInitialize=101", QLNX_INIT_REFUSED, false}}) {
        SimSession s(GetParam());
        ASSERT_EQ(s.sim.Fault(c.rule), 0);
        QLNXRef session = 0xDEAD;
        EXPECT_EQ(s.q.Initialize(QLNX_MODE_CAMERAS, &session), c.answer) << c.rule;
        EXPECT_EQ(session != 0, c.session) << c.rule;
        EXPECT_EQ(s.sim.LiveSessions(), c.session ? 2 : 1) << c.rule;
        if (session) {
            EXPECT_EQ(s.q.Terminate(session), 0);
        }
    }
}

TEST_P(SimContract, TextReadsKeepTheRoom) {
    SimSession s(GetParam(), "name=Camera");
    const QLNXRef camera = s.FirstCamera();
    int32_t type = 0, count = 0;
    ASSERT_EQ(s.q.GetAttributeInfo(camera, QLNX_ATTR_CAMERA_NAME, &type, &count), 0);
    EXPECT_EQ(type, QLNX_TYPE_TEXT);
    EXPECT_EQ(count, 6) << "characters without the NUL";
    struct Case {
        int32_t room;
        int32_t delivered;
        std::string bytes;  // the buffer afterwards ('#' untouched)
    };
    const Case cases[] = {
        {0, 0, "##########"},
        {3, 3, "Cam#######"},
        {6, 6, "Camera####"},
        {7, 6, std::string("Camera\0###", 10)},
        {9, 6, std::string("Camera\0###", 10)},
    };
    for (const auto& c : cases) {
        char buffer[10];
        std::memset(buffer, '#', sizeof buffer);
        int32_t room = c.room;
        EXPECT_EQ(s.q.GetAttributeValue(camera, QLNX_ATTR_CAMERA_NAME, &room, buffer), 0);
        EXPECT_EQ(room, c.delivered) << "room " << c.room;
        EXPECT_EQ(std::string(buffer, sizeof buffer), c.bytes) << "room " << c.room;
    }
    int32_t absent = 4;
    char unused[4];
    EXPECT_EQ(s.q.GetAttributeValue(camera, 777, &absent, unused), QLNX_ATTRIBUTE_NOT_SUPPORTED);
    EXPECT_EQ(absent, 0);
}

TEST_P(SimContract, PropertiesComeGroupFirstWithTheirAttributes) {
    SimSession s(GetParam());
    const QLNXRef camera = s.FirstCamera();
    QLNXRef it = 0, prop = 0;
    ASSERT_EQ(s.q.AllocPropertyIterator(camera, &it), 0);
    std::vector<std::string> keys;
    std::map<std::string, QLNXRef> byKey;
    while (s.q.IteratorNext(it, &prop) == 0) {
        keys.push_back(s.Text(prop, QLNX_ATTR_PROP_KEY));
        byKey[keys.back()] = prop;
    }
    ASSERT_GE(keys.size(), 14u);
    EXPECT_EQ(keys[0], "Storage");
    EXPECT_EQ(s.Int(byKey["Storage"], QLNX_ATTR_PROP_TYPE), QLNX_TYPE_GROUP);
    EXPECT_EQ(keys[8], "Camera");
    const bool gen4 = GetParam() == "TLXGen4Body.dll";
    const bool back = GetParam() == "TLXOmniBack.dll";
    EXPECT_EQ(byKey.count("dcfSystem"), gen4 ? 1u : 0u);
    EXPECT_EQ(byKey.count("longExposure"), back ? 1u : 0u);

    const QLNXRef card = byKey["storageCard"];
    EXPECT_EQ(s.Int(card, QLNX_ATTR_PROP_TYPE), QLNX_TYPE_LIST);
    EXPECT_EQ(s.Int(card, QLNX_ATTR_PROP_MAXIMUM), 1);
    EXPECT_EQ(s.Text(card, 1), "CARD1");
    EXPECT_EQ(s.Int(byKey["storageCardsPresent"], QLNX_ATTR_PROP_ACCESS) & QLNX_ACCESS_WRITABLE, 0);
    EXPECT_EQ(s.Int(byKey["serviceLevel"], QLNX_ATTR_PROP_ACCESS) & QLNX_ACCESS_SECOND, 0) << "hidden";
    EXPECT_EQ(s.Int(byKey["storageFolderName"], QLNX_ATTR_PROP_MAX_LENGTH), 31);

    // the core reads every property's tip when it builds the property and fails on a refusal
    for (const auto& [key, ref] : byKey) {
        int32_t type = 0, length = -1;
        EXPECT_EQ(s.q.GetAttributeInfo(ref, QLNX_ATTR_PROP_TIP, &type, &length), 0) << key;
    }
    EXPECT_EQ(s.Text(byKey["saveEnable"], QLNX_ATTR_PROP_TIP), "Keep new pictures on the card");
    EXPECT_EQ(s.Text(byKey["clockSec"], QLNX_ATTR_PROP_TIP), "");
}

TEST_P(SimContract, PropertyWritesAnswerAppliedDeferredOrRefused) {
    SimSession s(GetParam());
    const QLNXRef camera = s.FirstCamera();
    QLNXRef it = 0, prop = 0;
    ASSERT_EQ(s.q.AllocPropertyIterator(camera, &it), 0);
    std::map<std::string, QLNXRef> byKey;
    while (s.q.IteratorNext(it, &prop) == 0) byKey[s.Text(prop, QLNX_ATTR_PROP_KEY)] = prop;

    struct Case {
        const char* key;
        int32_t type;
        int32_t value;
        QLNXStatus expected;
    };
    const Case cases[] = {
        {"maxMemoryImages", QLNX_TYPE_INTEGER, 4, QLNX_OK},
        {"maxMemoryImages", QLNX_TYPE_INTEGER, 17, QLNX_INVALID_VALUE},
        {"maxMemoryImages", QLNX_TYPE_LIST, 4, QLNX_INVALID_VALUE},
        {"storageCard", QLNX_TYPE_LIST, 1, QLNX_OK},
        {"storageCard", QLNX_TYPE_LIST, 2, QLNX_INVALID_VALUE},
        {"saveEnable", QLNX_TYPE_ON_OFF, 1, QLNX_OK},
        {"autoOffDelay", QLNX_TYPE_RANGE2, 400, QLNX_OK},
        {"isoSpeed", QLNX_TYPE_LIST, 3, QLNX_OK},
        {"isoSpeed", QLNX_TYPE_LIST, 6, QLNX_INVALID_VALUE},
        {"storageCardsPresent", QLNX_TYPE_INTEGER, 1, QLNX_INVALID_VALUE},
        {"clockSec", QLNX_TYPE_INTEGER, 1798761600, QLNX_OK},  // 2027-01-01, as a clock synchronisation writes it
        {"clockSec", QLNX_TYPE_INTEGER, -1, QLNX_INVALID_VALUE},
        {"Storage", QLNX_TYPE_GROUP, 0, QLNX_INVALID_VALUE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s.q.SetAttributeValue(byKey[c.key], QLNX_ATTR_PROP_VALUE, c.type, 1, &c.value), c.expected) << c.key;
    }
    EXPECT_EQ(s.Int(byKey["maxMemoryImages"], QLNX_ATTR_PROP_VALUE), 4);
    EXPECT_EQ(s.Int(byKey["autoOffDelay"], QLNX_ATTR_PROP_VALUE), 400);
    EXPECT_EQ(s.Int(byKey["isoSpeed"], QLNX_ATTR_PROP_VALUE), 3);
    EXPECT_EQ(s.Int(byKey["clockSec"], QLNX_ATTR_PROP_VALUE), 1798761600);

    const char name[] = "\\DCIM\\200ABC\0junk";
    EXPECT_EQ(
        s.q.SetAttributeValue(byKey["storageFolderName"], QLNX_ATTR_PROP_VALUE, QLNX_TYPE_TEXT, sizeof name, name), 0);
    EXPECT_EQ(s.Text(byKey["storageFolderName"], QLNX_ATTR_PROP_VALUE), "\\DCIM\\200ABC") << "stored up to the NUL";
    const std::string tooLong(32, 'x');
    EXPECT_EQ(
        s.q.SetAttributeValue(byKey["storageFolderName"], QLNX_ATTR_PROP_VALUE, QLNX_TYPE_TEXT, 32, tooLong.data()),
        QLNX_INVALID_VALUE);
    EXPECT_EQ(s.q.SetAttributeValue(byKey["clockSec"], 4242, QLNX_TYPE_INTEGER, 1, name), QLNX_ATTRIBUTE_NOT_SUPPORTED);
}

// The core names the current folder "\\" + card + "\\" + "storageFolderName" (a DCF body: the name's
// last part, below DCIM) and selects another by writing the card and the folder's name: pictures
// land in the card folder so named, directly on the card unless the body keeps DCIM.
TEST_P(SimContract, PicturesGoToTheFolderTheCurrentFolderNames) {
    const bool dcf = GetParam() == "TLXGen4Body.dll";
    SimSession s(GetParam(), "name=Cam save=1 cards=2");
    const QLNXRef camera = s.FirstCamera();
    QLNXRef it = 0, prop = 0;
    ASSERT_EQ(s.q.AllocPropertyIterator(camera, &it), 0);
    std::map<std::string, QLNXRef> byKey;
    while (s.q.IteratorNext(it, &prop) == 0) byKey[s.Text(prop, QLNX_ATTR_PROP_KEY)] = prop;
    auto currentFolder = [&] {
        const std::string card = s.Text(byKey["storageCard"], s.Int(byKey["storageCard"], QLNX_ATTR_PROP_VALUE));
        const std::string name = s.Text(byKey["storageFolderName"], QLNX_ATTR_PROP_VALUE);
        const std::string leaf = name.substr(name.rfind('\\') + 1);
        return "/" + card + (dcf ? "/DCIM/" : "/") + (dcf ? leaf : name);
    };
    EXPECT_EQ(currentFolder(), "/" + simtest::ShootingFolder(GetParam()));
    ASSERT_EQ(s.q.SendCommand(camera, QLNX_COMMAND_TAKE_PICTURE), 0);
    EXPECT_TRUE(s.sim.FileExists("Cam", currentFolder() + "/SIM00001.DCR")) << currentFolder();

    const int32_t secondCard = 1;
    const char name[] = "TRIP";
    ASSERT_EQ(s.q.SetAttributeValue(byKey["storageCard"], QLNX_ATTR_PROP_VALUE, QLNX_TYPE_LIST, 1, &secondCard), 0);
    ASSERT_EQ(s.q.SetAttributeValue(byKey["storageFolderName"], QLNX_ATTR_PROP_VALUE, QLNX_TYPE_TEXT, 4, name), 0);
    ASSERT_EQ(s.q.SendCommand(camera, QLNX_COMMAND_TAKE_PICTURE), 0);
    EXPECT_EQ(currentFolder(), dcf ? "/CARD1/DCIM/TRIP" : "/CARD1/TRIP");
    EXPECT_TRUE(s.sim.FileExists("Cam", currentFolder() + "/SIM00002.DCR")) << currentFolder();
}

TEST_P(SimContract, DeferredApplyShowsAfterTheScriptedReads) {
    struct Case {
        int32_t reads;
        int32_t visibleAt;  // 0: never within ten reads
    };
    for (const Case c : {Case{3, 3}, Case{1, 1}, Case{-1, 0}}) {
        SimSession s(GetParam());
        ASSERT_EQ(s.sim.SetDeferredApply("Cam", "clockSec", c.reads), 0);
        const QLNXRef camera = s.FirstCamera();
        QLNXRef it = 0, prop = 0;
        ASSERT_EQ(s.q.AllocPropertyIterator(camera, &it), 0);
        while (s.q.IteratorNext(it, &prop) == 0 && s.Text(prop, QLNX_ATTR_PROP_KEY) != "clockSec") {
        }
        const int32_t value = 600;
        EXPECT_EQ(s.q.SetAttributeValue(prop, QLNX_ATTR_PROP_VALUE, QLNX_TYPE_INTEGER, 1, &value), QLNX_DEFERRED_APPLY);
        int32_t type = 0, count = 0;
        EXPECT_EQ(s.q.GetAttributeInfo(prop, QLNX_ATTR_PROP_VALUE, &type, &count), 0) << "info is no read";
        int32_t seenAt = 0;
        for (int32_t read = 1; read <= 10 && !seenAt; ++read)
            if (s.Int(prop, QLNX_ATTR_PROP_VALUE) == value) seenAt = read;
        EXPECT_EQ(seenAt, c.visibleAt) << "deferred reads " << c.reads;
    }
}

TEST_P(SimContract, ItemAttributesAndOverrides) {
    SimSession s(GetParam());
    ASSERT_EQ(s.sim.AddFile("Cam", "/MEMORY/A.DCR", std::vector<uint8_t>(1234, 7)), 0);
    const QLNXRef camera = s.FirstCamera();
    const QLNXRef file = s.Item(camera, "/MEMORY/A.DCR");
    EXPECT_EQ(s.Text(file, QLNX_ATTR_ITEM_NAME), "A.DCR");
    EXPECT_EQ(s.Int(file, QLNX_ATTR_ITEM_SIZE), 1234);
    EXPECT_EQ(s.Int(file, QLNX_ATTR_ITEM_FOLDER), 0);
    EXPECT_EQ(s.Int(s.Item(camera, "/MEMORY"), QLNX_ATTR_ITEM_FOLDER), 1);
    QLNXRef none = 0;
    EXPECT_EQ(s.q.AllocDirItemByPath(camera, "/MEMORY/B.DCR", &none), QLNX_NOT_FOUND);
    EXPECT_EQ(s.q.AllocDirItemByPath(camera, "MEMORY/A.DCR", &none), QLNX_NOT_FOUND);

    const int32_t twoFlags[2] = {1, 1};
    ASSERT_EQ(s.sim.SetAttribute("Cam", "/MEMORY/A.DCR", QLNX_ATTR_ITEM_FOLDER, QLNX_TYPE_INTEGER, 2, twoFlags, 8), 0);
    int32_t room = 1;
    int32_t value[2] = {9, 9};
    EXPECT_EQ(s.q.GetAttributeValue(file, QLNX_ATTR_ITEM_FOLDER, &room, value), 0);
    EXPECT_EQ(room, 1) << "never beyond the room";
    EXPECT_EQ(value[1], 9);
    const char dots[] = "../x";
    ASSERT_EQ(s.sim.SetAttribute("Cam", "/MEMORY/A.DCR", QLNX_ATTR_ITEM_NAME, QLNX_TYPE_TEXT, 4, dots, 4), 0);
    EXPECT_EQ(s.Text(file, QLNX_ATTR_ITEM_NAME), "../x");

    EXPECT_EQ(s.Text(s.session, QLNX_ATTR_RAW_EXTENSION), ".DCR");
    ASSERT_EQ(s.sim.SetAttribute("", "session", QLNX_ATTR_RAW_EXTENSION, QLNX_TYPE_TEXT, 4, ".RAW", 4), 0);
    EXPECT_EQ(s.Text(s.session, QLNX_ATTR_RAW_EXTENSION), ".RAW");
}

TEST_P(SimContract, RenameChecksTheName) {
    SimSession s(GetParam());
    ASSERT_EQ(s.sim.AddFile("Cam", "/MEMORY/A.DCR", {1, 2, 3}), 0);
    ASSERT_EQ(s.sim.AddFile("Cam", "/MEMORY/C.DCR", {1}), 0);
    const QLNXRef file = s.Item(s.FirstCamera(), "/MEMORY/A.DCR");
    struct Case {
        std::string name;
        QLNXStatus expected;
    };
    const Case cases[] = {{"..", QLNX_INVALID_VALUE}, {"a/b", QLNX_INVALID_VALUE},   {"a\\b", QLNX_INVALID_VALUE},
                          {"", QLNX_INVALID_VALUE},   {"C.DCR", QLNX_INVALID_VALUE}, {"B.DCR", QLNX_OK}};
    for (const auto& c : cases) {
        const std::string withNul = c.name + '\0';
        EXPECT_EQ(
            s.q.SetAttributeValue(file, QLNX_ATTR_ITEM_NAME, QLNX_TYPE_TEXT, int32_t(withNul.size()), withNul.data()),
            c.expected)
            << "'" << c.name << "'";
    }
    EXPECT_TRUE(s.sim.FileExists("Cam", "/MEMORY/B.DCR"));
    EXPECT_FALSE(s.sim.FileExists("Cam", "/MEMORY/A.DCR"));
}

// MEMORY and the cards keep their names, so pictures still find their folder afterwards.
TEST_P(SimContract, TheCamerasOwnFoldersCannotBeRenamed) {
    SimSession s(GetParam(), "name=Cam save=1");
    const QLNXRef camera = s.FirstCamera();
    const char name[] = "OTHER";
    for (const char* path : {"/MEMORY", "/CARD0", "/CARD1"}) {
        EXPECT_EQ(s.q.SetAttributeValue(s.Item(camera, path), QLNX_ATTR_ITEM_NAME, QLNX_TYPE_TEXT, sizeof name, name),
                  QLNX_INVALID_VALUE)
            << path;
        EXPECT_EQ(s.Text(s.Item(camera, path), QLNX_ATTR_ITEM_NAME), std::string(path + 1));
    }
    const std::string folder = "/" + simtest::ShootingFolder(GetParam());
    EXPECT_EQ(s.q.SetAttributeValue(s.Item(camera, folder), QLNX_ATTR_ITEM_NAME, QLNX_TYPE_TEXT, sizeof name, name),
              QLNX_OK)
        << "a folder below a card is the user's";
    EXPECT_EQ(s.q.SendCommand(camera, QLNX_COMMAND_TAKE_PICTURE), QLNX_OK);
    EXPECT_TRUE(s.sim.FileExists("Cam", folder + "/SIM00001.DCR"));
}

TEST_P(SimContract, DirectoryIteratorsGiveTheRootThenChildrenInCreationOrder) {
    SimSession s(GetParam());
    ASSERT_EQ(s.sim.AddFile("Cam", "/MEMORY/Z.DCR", {1}), 0);
    ASSERT_EQ(s.sim.AddFile("Cam", "/MEMORY/A.DCR", {1}), 0);
    const QLNXRef camera = s.FirstCamera();
    QLNXRef top = 0, root = 0, extra = 0;
    ASSERT_EQ(s.q.AllocDirectoryIterator(camera, &top), 0);
    ASSERT_EQ(s.q.IteratorNext(top, &root), 0);
    EXPECT_EQ(s.q.IteratorNext(top, &extra), QLNX_END_OF_ITERATION) << "only the root";
    auto children = [&](QLNXRef folder) {
        QLNXRef it = 0, child = 0;
        EXPECT_EQ(s.q.AllocDirectoryIterator(folder, &it), 0);
        std::vector<std::string> names;
        while (s.q.IteratorNext(it, &child) == 0) names.push_back(s.Text(child, QLNX_ATTR_ITEM_NAME));
        return names;
    };
    EXPECT_EQ(children(root), (std::vector<std::string>{"MEMORY", "CARD0", "CARD1"}));
    EXPECT_EQ(children(s.Item(camera, "/MEMORY")), (std::vector<std::string>{"Z.DCR", "A.DCR"}));
    const std::string folder = "/" + simtest::ShootingFolder(GetParam());
    EXPECT_EQ(children(s.Item(camera, folder.substr(0, folder.rfind('/')))), (std::vector<std::string>{"100TLX"}));
}

TEST_P(SimContract, AReferenceOfAnotherPlugInIsABadReference) {
    SimSession s(GetParam());
    const std::string other = GetParam() == "TLXGen3Body.dll" ? "TLXGen4Body.dll" : "TLXGen3Body.dll";
    SimSession t(other);
    const QLNXRef foreign = t.FirstCamera();
    int32_t count = 8;
    char buffer[8];
    EXPECT_EQ(s.q.GetAttributeValue(foreign, QLNX_ATTR_CAMERA_NAME, &count, buffer), QLNX_BAD_REF);
    EXPECT_EQ(s.q.FreeRef(foreign), QLNX_BAD_REF);
    EXPECT_EQ(t.q.FreeRef(foreign), 0);
}

TEST_P(SimContract, CameraIdentityFollowsTheFamily) {
    SimSession s(GetParam(), "name=Cam firmware=4.0.3");
    const QLNXRef camera = s.FirstCamera();
    const std::map<std::string, std::string> models{
        {"TLXGen3Body.dll", "TLX G3 SIM"}, {"TLXGen4Body.dll", "TLX Pro Zeta SIM"}, {"TLXOmniBack.dll", "OmniBack"}};
    EXPECT_EQ(s.Text(camera, QLNX_ATTR_CAMERA_MODEL), models.at(GetParam()));
    EXPECT_EQ(s.Text(camera, QLNX_ATTR_CAMERA_FIRMWARE), "4.0.3");
    EXPECT_EQ(s.sim.AddCamera("name=Cam"), QLNX_INVALID_VALUE) << "names are unique";
    EXPECT_EQ(s.sim.AddCamera("family=nosuch name=X"), QLNX_INVALID_VALUE);
    EXPECT_EQ(s.sim.AddCamera("bogus"), QLNX_INVALID_VALUE);
}

INSTANTIATE_TEST_SUITE_P(EveryDriver, SimContract, testing::ValuesIn(simtest::DriverModules()),
                         simtest::ModuleTestName);

}  // namespace
