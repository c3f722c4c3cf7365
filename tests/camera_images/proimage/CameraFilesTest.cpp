// What a camera raw image asks of its plug-in beyond pixels and settings: the camera texts, a
// click balance around a point of the displayed image, exposure tables for levels, the
// white-balance file and the quantisation tables of its exports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "camera_images/export/JPEGQuantTables.h"
#include "sim/simraw/SimChart.h"
#include "tests/camera_images/proimage/ProImageFixture.h"

namespace {

using namespace PictavelCore;
using proimagetest::Code;
using proimagetest::ProImageFixture;

class CameraFiles : public ProImageFixture {
protected:
    OrxRef<ProImage> OpenedWith(const std::string& preset, const proimagetest::AttributeChange& change = {},
                                int32_t width = 64, int32_t height = 48) {
        return Opened(File(preset, change, "C" + std::to_string(++files_) + ".DCR", width, height));
    }
    std::string Folder() { return scratch_.Path(); }
    // The writes since the journal held `from` entries.
    std::vector<qlnxsim::SimAttributeWrite> Since(size_t from) const {
        const auto all = Journal();
        return std::vector<qlnxsim::SimAttributeWrite>(
            all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
    }
    template <class T>
    static std::vector<T> Values(const qlnxsim::SimAttributeWrite& w) {
        std::vector<T> out(w.bytes.size() / sizeof(T));
        if (!out.empty()) std::memcpy(out.data(), w.bytes.data(), out.size() * sizeof(T));
        return out;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    int files_ = 0;
};

TEST_F(CameraFiles, TheCameraTextsComeFromTheBody) {
    OrxRef<ProImage> zeta = OpenedWith("zeta_2048");
    const std::string before = zeta->GetCameraSettingsText();
    zeta->SetCameraSettings();
    EXPECT_EQ(zeta->GetCameraModel(), "TLX Pro Zeta") << "the body spells it TLX Pro ZETA";
    EXPECT_EQ(zeta->GetFirmwareVersion(), "1.0.0");
    EXPECT_EQ(zeta->GetCameraSettingsText(), before + "Camera:  TLX Pro Zeta\nWidth:  64\nHeight:  48");

    OrxRef<ProImage> other = OpenedWith("zeta_2048", [](simraw::SimRawAttributes& a) {
        a.Remove(502);
        a.AddText(502, "TLX Pro zeta");
    });
    other->SetCameraSettings();
    EXPECT_EQ(other->GetCameraModel(), "TLX Pro zeta") << "only the exact spelling changes";

    OrxRef<ProImage> noText = OpenedWith("d1x_1824", [](simraw::SimRawAttributes& a) { a.Remove(527); });
    const std::string text = noText->GetCameraSettingsText();
    noText->SetCameraSettings();
    EXPECT_EQ(noText->GetCameraSettingsText(), text) << "no 527, nothing appended";

    OrxRef<ProImage> image = OpenedWith("d1x_1824");
    for (const char* rule :
         {"QLNXGetAttributeInfo:502=113x1", "QLNXGetAttributeValue:502=113x1", "QLNXGetAttributeValue:503=113x1",
          "QLNXGetAttributeValue:528=113x1", "QLNXGetAttributeValue:527=113x1"}) {
        ASSERT_EQ(sim.Fault(rule), 0);
        EXPECT_EQ(Code([&] { image->SetCameraSettings(); }), 1701) << rule;
        sim.ClearFaults();
    }
}

// The balance of grey patch 1 (a cast) of a 256 x 192 chart, as the plug-in measures it.
Image::Triple16 CastBalance() {
    const simraw::GreyPatch g = simraw::SimChart::Grey(256, 192, 1);
    return {static_cast<int16_t>(std::lround(1000.0 * g.rgb[1] / g.rgb[0])), 1000,
            static_cast<int16_t>(std::lround(1000.0 * g.rgb[1] / g.rgb[2]))};
}

TEST_F(CameraFiles, AClickIsMappedThroughTheRotationOntoTheCameraImage) {
    OrxRef<ProImage> image = OpenedWith("d1x_1824", {}, 256, 192);
    const simraw::GreyPatch g = simraw::SimChart::Grey(256, 192, 1);
    const int32_t cx = (g.left + g.right) / 2;
    const int32_t cy = (g.top + g.bottom) / 2;
    // the displayed point that lies over the patch's centre at each rotation
    const std::tuple<float, int32_t, int32_t> clicks[] = {
        {0.0f, cx, cy}, {90.0f, 192 - cy, cx}, {180.0f, 256 - cx, 192 - cy}, {270.0f, cy, 256 - cx}};
    for (const auto& [rotation, x, y] : clicks) {
        image->GetProcessParam().rotation = rotation;
        image->SetPurgeable(true);
        EXPECT_EQ(image->CalculateClickBalance(x, y), CastBalance()) << rotation;
        EXPECT_TRUE(image->IsPurgeable()) << "restored";
    }
    image->GetProcessParam().rotation = 0.0f;
    // a box at the edge stays inside the image
    EXPECT_EQ(Code([&] { image->CalculateClickBalance(0, 0); }), 0);
    EXPECT_EQ(Code([&] { image->CalculateClickBalance(255, 191); }), 0);
    EXPECT_EQ(Code([&] { image->CalculateClickBalance(256, 10); }), 1717);
    EXPECT_EQ(Code([&] { image->CalculateClickBalance(-1, 10); }), 1717);

    const std::pair<const char*, int32_t> statuses[] = {
        {"QLNXSampleBalance=514x1", 1719}, {"QLNXSampleBalance=515x1", 1732}, {"QLNXSampleBalance=113x1", 1720}};
    for (const auto& [rule, code] : statuses) {
        ASSERT_EQ(sim.Fault(rule), 0);
        image->SetPurgeable(true);
        EXPECT_EQ(Code([&] { image->CalculateClickBalance(cx, cy); }), code) << rule;
        EXPECT_TRUE(image->IsPurgeable()) << "restored on failure too";
    }
    OrxRef<ProImage> mono = OpenedWith("d2mono_1889");
    EXPECT_EQ(Code([&] { mono->CalculateClickBalance(10, 10); }), 1718);
}

TEST_F(CameraFiles, TheClickBoxIs16PixelsAroundThePointInsideTheImage) {
    OrxRef<ProImage> image = OpenedWith("d1x_1824", {}, 4000, 40);
    // rotation, displayed point, box {top, left, bottom, right} of the camera image
    const std::tuple<float, int32_t, int32_t, const char*> clicks[] = {
        {0.0f, 5, 3, "0 0 16 16"},       {0.0f, 3999, 10, "2 3984 18 4000"},  {0.0f, 2001, 21, "14 1994 30 2010"},
        {90.0f, 30, 5, "2 0 18 16"},     {90.0f, 0, 3999, "24 3984 40 4000"}, {180.0f, 1, 30, "2 3984 18 4000"},
        {180.0f, 3999, 39, "0 0 16 16"}, {270.0f, 10, 1, "2 3984 18 4000"},   {270.0f, 39, 3999, "24 0 40 16"},
    };
    std::string expected;
    for (const auto& [rotation, x, y, box] : clicks) {
        image->GetProcessParam().rotation = rotation;
        Code([&, x = x, y = y] { image->CalculateClickBalance(x, y); });
        expected += std::string(box) + "\n";
    }
    EXPECT_EQ(sim.SampledBoxes(), expected);
}

TEST_F(CameraFiles, ATemperatureBodyRoundsItsClickTemperatureTo100K) {
    // no body offers a click balance by temperature yet: the zeta samples a triple as well
    OrxRef<ProImage> zeta = OpenedWith("zeta_2048", {}, 256, 192);
    const simraw::GreyPatch g = simraw::SimChart::Grey(256, 192, 1);
    EXPECT_EQ(zeta->CalculateClickBalance((g.left + g.right) / 2, (g.top + g.bottom) / 2), CastBalance());

    const std::tuple<int64_t, int32_t> rounding[] = {{5249, 5200}, {5250, 5300}, {5149, 5100}, {1000, 3000},
                                                     {9000, 7000}, {-400, 3000}, {70049, 7000}};
    for (const auto& [kelvin, stored] : rounding)
        EXPECT_EQ(ProImage::RoundClickTemperature(kelvin, 3000, 7000), stored) << kelvin;
}

TEST_F(CameraFiles, AnExposureTablePutsTheLevelsBack) {
    OrxRef<ProImage> zeta = OpenedWith("zeta_2048");
    ASSERT_TRUE(zeta->HasLevelLimits());
    const std::array<float, 3> levels = {10.0f, 100.0f, 240.0f};
    std::vector<int32_t> table(256, -7);
    size_t mark = Journal().size();
    EXPECT_TRUE(zeta->ComputeExposureTableFromLevels(levels, 256, table.data()));
    EXPECT_NE(table[128], -7);
    auto journal = Since(mark);
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal[0].id, 1957);
    EXPECT_EQ(Values<float>(journal[0]), (std::vector<float>{10.0f, 100.0f, 240.0f}));
    EXPECT_EQ(journal[2].id, 1957);
    EXPECT_EQ(Values<float>(journal[2]), (std::vector<float>{0.0f, 128.0f, 255.0f})) << "the kept levels";
    EXPECT_EQ(journal[3].id, 1960);
    EXPECT_EQ(Values<int32_t>(journal[3]), std::vector<int32_t>{0});

    mark = Journal().size();
    ASSERT_EQ(sim.Fault("QLNXGetAttributeValue:1965=113x1"), 0);
    EXPECT_FALSE(zeta->ComputeExposureTableFromLevels(levels, 256, table.data()));
    journal = Since(mark);
    ASSERT_EQ(journal.size(), 4u) << "restored when 1965 fails";
    EXPECT_EQ(journal[3].id, 1960);

    mark = Journal().size();
    ASSERT_EQ(sim.Fault("QLNXGetAttributeValue:1960=113x1"), 0);
    EXPECT_FALSE(zeta->ComputeExposureTableFromLevels(levels, 256, table.data()));
    EXPECT_TRUE(Since(mark).empty()) << "nothing changed when the kept values cannot be read";

    OrxRef<ProImage> d1x = OpenedWith("d1x_1824");
    mark = Journal().size();
    EXPECT_FALSE(d1x->ComputeExposureTableFromLevels(levels, 256, table.data()));
    EXPECT_TRUE(Since(mark).empty());
}

TEST_F(CameraFiles, TheWhiteBalanceFileHoldsTheBodysData) {
    OrxRef<ProImage> image = OpenedWith("d1x_1824");
    std::string expected;
    for (size_t i = 0; i < 64; ++i) expected.push_back(static_cast<char>((i * 37 + 1824) & 0xFF));
    for (const char* name : {"A.WB", ".wb", "12345678.Wb"}) {
        const std::string path = Folder() + "/" + name;
        image->SetPurgeable(true);
        image->WriteWhiteBalanceFile(FilePathSpec(path));
        EXPECT_EQ(Read(path), expected) << name;
        EXPECT_TRUE(image->IsPurgeable());
    }
    for (const char* name : {"123456789.WB", "A.WBX", "A.W", "AWB", "A.XB"}) {
        const std::string path = Folder() + "/" + name;
        EXPECT_EQ(Code([&] { image->WriteWhiteBalanceFile(FilePathSpec(path)); }), 1818) << name;
        EXPECT_NE(access(path.c_str(), F_OK), 0) << name;
    }
    ASSERT_EQ(sim.Fault("QLNXGetAttributeValue:1845=113x1"), 0);
    const std::string refused = Folder() + "/R.WB";
    EXPECT_EQ(Code([&] { image->WriteWhiteBalanceFile(FilePathSpec(refused)); }), 1724);
    EXPECT_NE(access(refused.c_str(), F_OK), 0);

    // a disk that takes none of the bytes leaves no file behind
    const std::string full = Folder() + "/F.WB";
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    EXPECT_EQ(Code([&] { image->WriteWhiteBalanceFile(FilePathSpec(full)); }), 1724);
    EXPECT_NE(access(full.c_str(), F_OK), 0);

    int32_t source = 0;
    EXPECT_TRUE(image->GetWhiteBalanceSource(source));
    EXPECT_EQ(source, 7);
}

TEST_F(CameraFiles, QuantisationTablesComeFromTheFixedRows) {
    OrxRef<ProImage> image = OpenedWith("d1x_1824");
    Image::QuantTable prepared{};
    int32_t quality = -1;
    EXPECT_FALSE(image->PrepareJPEGQuantTable(0, 0, 0, prepared, quality));
    // first, eighth and last value of tables A, B and C
    const std::array<int32_t, 3> a = {3, 5, 16}, b = {3, 9, 70}, c = {3, 17, 255};
    struct Row {
        int32_t selector;
        int32_t kind;
        std::array<int32_t, 3> table;
        int32_t quality;
    };
    const Row rows[] = {{0, 0, a, 75}, {0, 1, a, 50}, {0, 2, c, 50}, {1, 0, a, 50}, {1, 1, b, 50}, {1, 2, c, 50},
                        {2, 0, a, 50}, {2, 1, b, 50}, {2, 2, c, 50}, {0, 7, a, 75}, {-3, 2, c, 50}};
    for (const Row& r : rows) {
        for (const int32_t chrominance : {0, 1}) {
            Image::QuantTable table{};
            ASSERT_TRUE(image->GetJPEGQuantTable(chrominance, r.selector, r.kind, table, quality));
            EXPECT_EQ((std::array<int32_t, 3>{table[0], table[7], table[63]}), r.table) << r.selector << " " << r.kind;
            EXPECT_EQ(quality, r.quality) << r.selector << " " << r.kind;
        }
    }
    Image::QuantTable c2{};
    image->GetJPEGQuantTable(0, 2, 2, c2, quality);
    EXPECT_EQ(c2[45], 71) << "row 5 of C: 20 21 25 34 48 71";
}

}  // namespace
