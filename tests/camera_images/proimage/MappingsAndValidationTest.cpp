// The small tables between parameter values and attribute values, the validation of a
// parameter set against the image in its order of reasons, and crops through rotation.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/camera_images/proimage/ProImageFixture.h"

namespace {

using namespace PictavelCore;
using proimagetest::ProImageFixture;

class Mappings : public ProImageFixture {
protected:
    OrxRef<ProImage> OpenedWith(const std::string& preset, const proimagetest::AttributeChange& change = {}) {
        return Opened(File(preset, change, "M" + std::to_string(++files_) + ".DCR"));
    }
    int files_ = 0;
};

// Inclusive ranges of percentages and the step they give.
struct Band {
    int32_t from;
    int32_t to;
    int32_t step;
};

int32_t StepOf(const std::vector<Band>& bands, int32_t percent) {
    for (const Band& b : bands)
        if (percent >= b.from && percent <= b.to) return b.step;
    return -100;
}

TEST_F(Mappings, PercentagesAndStepsBothWays) {
    OrxRef<ProImage> image = OpenedWith("zeta_2048");
    const std::map<int32_t, std::vector<Band>> steps = {
        {4, {{-1, -1, 2}, {0, 17, 1}, {18, 50, 2}, {51, 83, 3}, {84, 100, 4}, {101, 101, 1}}},
        {5,
         {{-1, -1, 2},
          {0, 9, 1},
          {10, 19, 2},
          {20, 29, 3},
          {30, 39, 4},
          {40, 49, 5},
          {50, 61, 6},
          {62, 71, 7},
          {72, 80, 8},
          {81, 90, 9},
          {91, 100, 10},
          {101, 101, 1}}},
        {7, {{-1, -1, 4}, {0, 24, 2}, {25, 74, 4}, {75, 101, 6}}},
        {6, {{-1, 101, 1}}},
    };
    for (const auto& [setting, bands] : steps)
        for (int32_t p = -1; p <= 101; ++p)
            EXPECT_EQ(image->StepFromPercent(setting, p), StepOf(bands, p)) << setting << " " << p;

    const std::map<int32_t, std::map<int32_t, int32_t>> percents = {
        {4, {{1, 0}, {2, 34}, {3, 66}, {4, 100}}},
        {5, {{2, 15}, {3, 25}, {4, 35}, {5, 45}, {6, 55}, {7, 67}, {8, 75}, {9, 85}, {10, 95}}},
        {7, {{1, 0}, {2, 0}, {3, 50}, {4, 50}, {5, 100}, {6, 100}}},
    };
    for (int32_t setting = 3; setting <= 8; ++setting) {
        for (int32_t step = -1; step <= 11; ++step) {
            const auto table = percents.find(setting);
            int32_t expected = 5;
            if (table != percents.end() && table->second.count(step)) expected = table->second.at(step);
            EXPECT_EQ(image->PercentFromStep(setting, step), expected) << setting << " " << step;
        }
    }
    const std::map<int32_t, std::pair<int32_t, int32_t>> ranges = {
        {4, {1, 4}}, {5, {1, 10}}, {7, {2, 6}}, {6, {1, 100}}};
    for (const auto& [setting, range] : ranges) {
        int32_t first = 0, last = 0;
        image->GetPercentBSteps(setting, first, last);
        EXPECT_EQ(std::make_pair(first, last), range) << setting;
    }

    ImageProcessParam p;
    const std::tuple<int32_t, int32_t, int32_t> quantised[] = {
        {4, 60, 66}, {5, 7, 5}, {5, 52, 55}, {7, 30, 50}, {6, 33, 33}};
    for (const auto& [setting, percent, expected] : quantised) {
        p.settingValue = setting;
        p.percentB = percent;
        EXPECT_EQ(image->QuantizePercentB(p), expected) << setting << " " << percent;
    }
}

TEST_F(Mappings, SettingValuesDependOnTheValuesTheBodyOffers) {
    // attribute value -1..8 -> setting value, and setting value -1..8 -> attribute value
    using Row = std::vector<int32_t>;
    struct Case {
        const char* name;
        std::string preset;
        proimagetest::AttributeChange change;
        Row from;
        Row to;
    };
    const Row plainFrom = {0, 0, 1, 2, 3, 4, 5, 6, 7, 0};
    const Row plainTo = {0, 0, 1, 2, 3, 4, 5, 6, 1, 0};
    const Case cases[] = {
        {"neither", "d1x_1824", {}, plainFrom, plainTo},
        {"value 0 only", "d2mono_1889", {}, plainFrom, plainTo},
        {"values 5/6 only", "zeta_2048", {}, {0, 4, 7, 4, 5, 4, 5, 6, 7, 0}, {0, 4, 4, 4, 5, 4, 5, 6, 7, 0}},
        {"both",
         "zeta_2048",
         [](simraw::SimRawAttributes& a) {
             a.Remove(1821);
             a.AddInt32s(1821, 2, {0, 4, 5, 6, 7});
         },
         {0, 0, 7, 4, 5, 4, 5, 6, 7, 0},
         {0, 0, 1, 4, 5, 4, 5, 6, 7, 0}},
    };
    for (const Case& c : cases) {
        OrxRef<ProImage> image = OpenedWith(c.preset, c.change);
        for (int32_t v = -1; v <= 8; ++v) {
            EXPECT_EQ(image->SettingFromAttribute(v), c.from[v + 1]) << c.name << " from " << v;
            EXPECT_EQ(image->SettingToAttribute(v), c.to[v + 1]) << c.name << " to " << v;
        }
    }
    // a value the body does not offer gives way to the body's default
    const std::tuple<const char*, int32_t, int32_t> fixes[] = {
        {"d2mono_1889", 5, 0}, {"d2mono_1889", 2, 2}, {"zeta_2048", 1, 4}, {"zeta_2048", 6, 6}, {"d1x_1824", 3, 1}};
    for (const auto& [preset, value, fixed] : fixes)
        EXPECT_EQ(OpenedWith(preset)->FixSettingValue(value), fixed) << preset << " " << value;
}

TEST_F(Mappings, CropsMapThroughTheFourRightAngles) {
    OrxRef<ProImage> image = OpenedWith("d1x_1824");  // 64 x 48
    const PTRect in(0, 0, 15, 9);
    const std::pair<float, PTRect> angles[] = {
        {0.0f, PTRect(0, 0, 15, 9)},
        {90.0f, PTRect(38, 0, 47, 15)},
        {180.0f, PTRect(48, 38, 63, 47)},
        {270.0f, PTRect(0, 48, 9, 63)},
    };
    for (const auto& [angle, expected] : angles) {
        PTRect out(1, 1, 1, 1);
        EXPECT_EQ(image->MapRectForRotation(in, angle, out, 0.0f), 0) << angle;
        EXPECT_EQ(out, expected) << angle;
    }
    struct Refusal {
        PTRect in;
        float angle;
        float target;
        int32_t code;
    };
    const Refusal refusals[] = {
        {in, 90.5f, 0.0f, 12},
        {in, 45.0f, 0.0f, 13},
        {in, -90.0f, 0.0f, 13},
        {PTRect(57, 0, 63, 9), 90.0f, 0.0f, 0},   // the last columns, however few
        {PTRect(0, 41, 9, 47), 270.0f, 0.0f, 0},  // and rows
        {PTRect(63, 47, 63, 47), 180.0f, 0.0f, 0},
        {PTRect(0, 0, 64, 9), 0.0f, 0.0f, 14},    // beyond the last column
        {PTRect(-1, 0, 9, 9), 0.0f, 0.0f, 14},    // before the first
        {PTRect(9, 0, 8, 9), 0.0f, 0.0f, 14},     // right before left
        {PTRect(0, 0, 50, 9), 0.0f, 90.0f, 14},   // the image turned is 48 wide
        {PTRect(0, 0, 40, 60), 0.0f, 270.0f, 0},  // and 64 high
    };
    for (const Refusal& r : refusals) {
        PTRect out(1, 1, 1, 1);
        EXPECT_EQ(image->MapRectForRotation(r.in, r.angle, out, r.target), r.code) << r.angle << " " << r.target;
        if (r.code) {
            EXPECT_EQ(out, PTRect()) << "cleared first";
        }
    }
}

TEST_F(Mappings, ValidationGivesTheFirstReasonInItsOrder) {
    OrxRef<ProImage> d1x = OpenedWith("d1x_1824");
    OrxRef<ProImage> zeta = OpenedWith("zeta_2048");
    OrxRef<ProImage> mono = OpenedWith("d2mono_1889");
    OrxRef<ProImage> noAuto = OpenedWith("d1x_1824", [](simraw::SimRawAttributes& a) {
        a.Remove(320);
        a.AddInt32s(320, 2, {0, 1, 2, 3, 4});
    });
    OrxRef<ProImage> noTriples = OpenedWith("d1x_1824", [](simraw::SimRawAttributes& a) { a.Remove(331); });
    const std::string serial = d1x->GetProcessParam().profileText;
    using Change = std::function<void(ImageProcessParam&)>;
    struct Case {
        const char* name;
        OrxRef<ProImage> image;
        Change change;
        int32_t code;
    };
    const Case cases[] = {
        {"the camera's own", d1x, [](ImageProcessParam&) {}, 0},
        {"click balance of another camera", d1x,
         [](ImageProcessParam& p) {
             p.balanceMode = 6;
             p.clickBalance = {1000, 1000, 1000};
             p.profileText = "another";
         },
         17},
        {"17 before 4 on an empty click balance", d1x,
         [](ImageProcessParam& p) {
             p.balanceMode = 6;
             p.clickBalance = {0, 0, 0};
             p.profileText = "another";
         },
         17},
        {"automatic lighting without the automatic mode", noAuto, [](ImageProcessParam& p) { p.lightingUsed = 5; }, 1},
        {"balance mode 7 on colour", d1x, [](ImageProcessParam& p) { p.balanceMode = 7; }, 18},
        {"18 before 19", d1x,
         [](ImageProcessParam& p) {
             p.balanceMode = 7;
             p.lightingUsed = 6;
         },
         18},
        {"empty custom balance", d1x,
         [](ImageProcessParam& p) {
             p.balanceMode = 4;
             p.customBalance = {0, 0, 0};
         },
         4},
        {"empty click balance of this camera", d1x,
         [&](ImageProcessParam& p) {
             p.balanceMode = 6;
             p.clickBalance = {0, 0, 0};
             p.profileText = serial;
         },
         4},
        {"lighting not offered", d1x, [](ImageProcessParam& p) { p.lightingUsed = 9; }, 5},
        {"no lighting on colour", d1x, [](ImageProcessParam& p) { p.lightingUsed = 6; }, 19},
        {"automatic lighting with a click balance", d1x,
         [&](ImageProcessParam& p) {
             p.balanceMode = 6;
             p.clickBalance = {900, 1000, 1100};
             p.profileText = serial;
             p.lightingUsed = 5;
         },
         6},
        {"setting value not offered", mono, [](ImageProcessParam& p) { p.settingValue = 5; }, 9},
        {"exposure outside -2..2", d1x, [](ImageProcessParam& p) { p.realSetting = 2.5f; }, 11},
        {"levels without level limits", d1x,
         [](ImageProcessParam& p) {
             p.levels = {10.0f, 0.0f, 0.0f};
         },
         24},
        {"white point on a body without", d1x, [](ImageProcessParam& p) { p.whitePoint = 5000; }, 20},
        {"look not offered", d1x, [](ImageProcessParam& p) { p.lookName = "no such look"; }, 16},
        {"lighting triple outside -100..100", d1x,
         [](ImageProcessParam& p) {
             p.lightingBalances[static_cast<size_t>(p.lightingChoice)] = {0, 101, 0};
         },
         23},
        {"lighting triple on an image without", noTriples,
         [](ImageProcessParam& p) {
             p.lightingBalances[static_cast<size_t>(p.lightingChoice)] = {0, 1, 0};
         },
         22},
        {"angle not right", d1x, [](ImageProcessParam& p) { p.rotation = 45.0f; }, 13},
        {"crop outside", d1x, [](ImageProcessParam& p) { p.crop = PTRect(0, 0, 64, 47); }, 14},
        {"last value outside 0..99", zeta, [](ImageProcessParam& p) { p.lastValue = 100; }, 34},
        {"last value on a body without", d1x, [](ImageProcessParam& p) { p.lastValue = 0; }, 35},
        {"monochrome own", mono, [](ImageProcessParam&) {}, 0},
        {"temperature own", zeta, [](ImageProcessParam&) {}, 0},
    };
    for (const Case& c : cases) {
        ImageProcessParam p = c.image->GetProcessParam();
        c.change(p);
        EXPECT_EQ(c.image->ValidateProcessParam(p), c.code) << c.name;
    }
}

}  // namespace
