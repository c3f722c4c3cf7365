// Writing metadata and processing settings back through the plug-in: the ordered writes,
// what a new image of the file sees afterwards, failed commits, and the attributes of a render.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "imaging/ColorEngine.h"
#include "imaging/FixedProfileNames.h"
#include "sim/simraw/SimRawParser.h"
#include "tests/camera_images/proimage/ProImageFixture.h"

namespace {

using namespace PictavelCore;
using proimagetest::Code;
using proimagetest::kCaption;
using proimagetest::ProImageFixture;

std::string Dump(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    simraw::SimRawInfo info;
    std::string error;
    return simraw::SimRawParser::Parse(bytes.data(), bytes.size(), info, error) ? simraw::SimRawParser::Dump(info)
                                                                                : error;
}

struct MetaDataListener : ImageChangeCB {
    int written = 0;
    void OnMetaDataWritten(const FilePathSpec&) override { ++written; }
};

class WriteBack : public ProImageFixture {
protected:
    // The ids written since `from`.
    std::vector<int32_t> IdsFrom(size_t from) const {
        const auto ids = WrittenIds();
        return std::vector<int32_t>(ids.begin() + long(from), ids.end());
    }
    const qlnxsim::SimAttributeWrite& Last(int32_t id) const {
        static qlnxsim::SimAttributeWrite none;
        static std::vector<qlnxsim::SimAttributeWrite> journal;
        journal = Journal();
        for (auto it = journal.rbegin(); it != journal.rend(); ++it)
            if (it->id == id) return *it;
        return none;
    }
};

TEST_F(WriteBack, TheWritesComeInTheirOrderForEachKindOfBody) {
    struct Case {
        const char* preset;
        std::vector<int32_t> ids;
    };
    const Case cases[] = {
        // a temperature-based body with last values and levels: the temperature instead of 300
        {"zeta_2048",
         {1921, 1905, 1820, 1847, 1968, 1822, 1800, 321, 1922, 1970, 1841, 331, 1960, 1923, 1857, 1903, 1860}},
        {"d1x_1824", {1921, 1800, 1922, 300, 1841, 331, 1923, 1857, 1903, 1860}},
    };
    for (const auto& c : cases) {
        const std::string path = File(c.preset);
        OrxRef<ProImage> image = Opened(path);
        if (std::string(c.preset) == "zeta_2048") image->SetComment("changed");
        const size_t from = Journal().size();
        image->WriteAllMetaDataToFile();
        // 328 follows 321 when the body's white-point ranges give the click range a value.
        auto ids = IdsFrom(from);
        ids.erase(std::remove(ids.begin(), ids.end(), 328), ids.end());
        EXPECT_EQ(ids, c.ids) << c.preset;
        EXPECT_FALSE(image->IsOpen()) << "closed after the commit";
        const auto journal = Journal();
        for (size_t i = from; i < journal.size(); ++i)
            EXPECT_EQ(journal[i].status, 0) << c.preset << " " << journal[i].id;
    }
}

TEST_F(WriteBack, ANewImageOfTheFileSeesWhatWasWritten) {
    const std::string path = File("zeta_2048");
    OrxRef<ProImage> image = Opened(path);
    MetaDataListener listener;
    image->AddImageChangeCB(&listener);
    image->SetMarkFlag(true);
    image->SetComment("A comment");
    IPTCNAARecord2 record;
    record.Init();
    record.AddDataSet(kCaption, "Caption", 7);
    EXPECT_TRUE(image->SetIPTCRecord(record));
    ImageProcessParam p = image->GetProcessParam();
    p.rotation = 90.0f;
    p.crop = PTRect(2, 3, 41, 30);
    p.levelsOn = true;
    p.levels = {1.04f, 2.06f, 0.0f};
    image->SetProcessParam(p);
    image->WriteAllMetaDataToFile();
    EXPECT_EQ(listener.written, 1);
    EXPECT_FALSE(image->IsModified());
    image->RemoveImageChangeCB(&listener);

    const std::string dump = Dump(path);
    EXPECT_NE(dump.find("1922 type 15 count 1: 90\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("1923 type 18 count 1: 3 2 31 42\n"), std::string::npos)
        << "{top, left, bottom + 1, right + 1}";
    EXPECT_NE(dump.find("1957 type 19 count 3: 1 2.1 0\n"), std::string::npos) << "levels to one decimal";
    EXPECT_NE(dump.find("1960 type 1 count 1: 1\n"), std::string::npos);
    EXPECT_NE(dump.find("1921 type 1 count 1: 1\n"), std::string::npos);

    OrxRef<ProImage> again = Opened(path);
    EXPECT_TRUE(again->GetMarkFlag());
    ImageProcessParam whole = again->GetProcessParam();
    whole.crop = PTRect();
    again->SetProcessParam(whole);
    again->WriteAllMetaDataToFile();
    EXPECT_NE(Dump(path).find("1923 type 18 count 1: 0 0 0 0\n"), std::string::npos) << "no crop: the full image";
    ASSERT_EQ(again->Open(), 0);
    EXPECT_EQ(again->GetComment(), "A comment");
    EXPECT_TRUE(again->GetIPTCRecord().IsEqual(record));
}

TEST_F(WriteBack, AFailedCommitKeepsTheIptcMarkAndTheOldTable) {
    const std::string path = File("zeta_2048");
    const std::string before = Dump(path);
    OrxRef<ProImage> image = Opened(path);
    IPTCNAARecord2 record;
    record.Init();
    record.AddDataSet(kCaption, "Kept", 4);
    image->SetIPTCRecord(record);
    for (const char* fault : {"QLNXSavePersistentAttributes=104x1", "SimCommitPatch=113x1"}) {
        ASSERT_EQ(sim.Fault(fault), 0);
        EXPECT_EQ(Code([&] { image->WriteAllMetaDataToFile(); }), 1716) << fault;
        EXPECT_TRUE(image->IsOpen()) << fault;
        EXPECT_EQ(Dump(path), before) << fault << ": the file still points at the old table";
    }
    const size_t from = Journal().size();
    image->WriteAllMetaDataToFile();
    const auto ids = IdsFrom(from);
    EXPECT_NE(std::find(ids.begin(), ids.end(), 1900), ids.end()) << "the edit is sent again";
    EXPECT_EQ(std::find(ids.begin(), ids.end(), 1905), ids.end()) << "an unchanged comment is not written";
    EXPECT_TRUE(Opened(path)->GetIPTCRecord().IsEqual(record));

    const size_t after = Journal().size();
    Opened(path)->WriteAllMetaDataToFile();
    const auto next = IdsFrom(after);
    EXPECT_EQ(std::find(next.begin(), next.end(), 1900), next.end()) << "a committed edit is done with";
}

TEST_F(WriteBack, AWriteThatTheBodyRefusesFailsWith1716) {
    struct Case {
        const char* name;
        const char* preset;
        std::function<void(ProImage&)> arrange;
        const char* fault;
    };
    const Case cases[] = {
        {"a comment on a body without comments", "d1x_1824", [](ProImage& i) { i.SetComment("x"); }, nullptr},
        {"the mark refused", "d1x_1824", {}, "QLNXSetAttributeValue:1921=114x1"},
        {"the rotation refused", "d1x_1824", {}, "QLNXSetAttributeValue:1922=114x1"},
        {"the balance of a colour image refused", "d1x_1824", {}, "QLNXSetAttributeValue:300=114x1"},
        {"the crop refused", "zeta_2048", {}, "QLNXSetAttributeValue:1923=114x1"},
    };
    for (const auto& c : cases) {
        OrxRef<ProImage> image = Opened(File(c.preset, {}, std::string("F") + std::to_string(&c - cases) + ".DCR"));
        if (c.arrange) c.arrange(*image);
        if (c.fault) {
            ASSERT_EQ(sim.Fault(c.fault), 0);
        }
        EXPECT_EQ(Code([&] { image->WriteAllMetaDataToFile(); }), 1716) << c.name;
        sim.ClearFaults();
    }
    // What the body answers 400 for and what is written only for the plug-in's sake pass.
    OrxRef<ProImage> zeta = Opened(File("zeta_2048", {}, "PASS.DCR"));
    ASSERT_EQ(sim.Fault("QLNXSetAttributeValue:321=400x1"), 0);
    ASSERT_EQ(sim.Fault("QLNXSetAttributeValue:1857=114x1"), 0);
    ASSERT_EQ(sim.Fault("QLNXSetAttributeValue:1860=114x1"), 0);
    EXPECT_EQ(Code([&] { zeta->WriteAllMetaDataToFile(); }), 0);
}

TEST_F(WriteBack, TheAttributesOfARenderComeInTheirOrder) {
    struct Case {
        const char* preset;
        int32_t colorMode;
        std::vector<int32_t> ids;
        int32_t fullRange;
    };
    const Case cases[] = {
        {"zeta_2048", 0, {1950, 1868, 1953, 1822, 1820, 1847, 1968, 331, 1957, 1960, 1800, 321, 1841, 1970}, 1},
        {"d1x_1824", 1, {1950, 1868, 1953, 300, 331, 1800, 1841}, 0},
    };
    for (const auto& c : cases) {
        OrxRef<ProImage> image = Opened(File(c.preset));
        ImageProcessParam p = image->GetProcessParam();
        p.colorMode = c.colorMode;
        const size_t from = Journal().size();
        EXPECT_EQ(image->SetParmsInImageForLinearRendering(p), 0);
        EXPECT_EQ(IdsFrom(from), c.ids) << c.preset;
        EXPECT_EQ(Last(1950).bytes, (std::vector<uint8_t>{uint8_t(c.fullRange), 0, 0, 0})) << c.preset;
    }
    OrxRef<ProImage> image = Opened(File("zeta_2048", {}, "REFUSE.DCR"));
    ASSERT_EQ(sim.Fault("QLNXSetAttributeValue:1950=114x1"), 0);
    ASSERT_EQ(sim.Fault("QLNXSetAttributeValue:321=400x1"), 0);
    EXPECT_EQ(Code([&] { image->SetParmsInImageForLinearRendering(image->GetProcessParam()); }), 0);
    ASSERT_EQ(sim.Fault("QLNXSetAttributeValue:1800=114x1"), 0);
    EXPECT_EQ(Code([&] { image->SetParmsInImageForLinearRendering(image->GetProcessParam()); }), 1401);
}

TEST_F(WriteBack, ProfilesTravelInAttributes) {
    ColorEngine* engine = ColorEngine::Get(0, 1);
    ASSERT_NE(engine, nullptr);
    const OrxRef<ColorProfile> srgb = engine->GetProfile(FixedProfileNames::Name(FixedProfile::kSrgb));
    ASSERT_TRUE(srgb);
    OrxRef<ProImage> image = Opened(File("zeta_2048"));
    EXPECT_FALSE(image->GetProfileFromAttribute(1903)) << "no look profile stored";
    image->StoreProfileInAttribute(srgb, 1903);
    const OrxRef<ColorSpaceDesc> back = image->GetProfileFromAttribute(1903);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Name(), srgb->Name());
    EXPECT_EQ(Last(1903).bytes.size(), srgb->Size());
    ASSERT_EQ(sim.Fault("QLNXGetAttributeValue:1903=113x1"), 0);
    EXPECT_EQ(Code([&] { image->GetProfileFromAttribute(1903); }), 1712);
    ASSERT_EQ(sim.Fault("QLNXSetAttributeValue:1903=114x1"), 0);
    EXPECT_EQ(Code([&] { image->StoreProfileInAttribute(srgb, 1903); }), 1716);
}

}  // namespace
