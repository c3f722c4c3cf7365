// The base class of every image, seen through an image that supplies only the pure operations.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/OrxErrp.h"
#include "imaging/ImagePool.h"
#include "imaging/PTErrorCodes.h"
#include "imaging/testing/MinimalImage.h"
#include "platform/Clock.h"
#include "platform/testing/FakeClock.h"
#include "tests/support/common/ScratchFolder.h"

using namespace PictavelCore;
using PictavelCore::testing::MinimalImage;

namespace {

std::string Show(const std::string& s) { return "\"" + s + "\""; }
std::string Show(bool b) { return b ? "true" : "false"; }
std::string Show(int32_t v) { return std::to_string(v); }
std::string Show(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
std::string Show(const PTRect& r) {
    return "(" + Show(r.left) + "," + Show(r.top) + "," + Show(r.right) + "," + Show(r.bottom) + ")";
}
template <class T>
std::string ShowList(const T& values) {
    std::string out = "[";
    for (const auto& v : values) out += (out.size() > 1 ? "," : "") + Show(v);
    return out + "]";
}
std::string Show(const std::vector<int32_t>& v) { return ShowList(v); }
std::string Show(const std::vector<std::string>& v) { return ShowList(v); }
std::string Show(const std::array<int32_t, 3>& v) { return ShowList(v); }
std::string Show(const std::array<int16_t, 3>& v) {
    return "[" + Show(int32_t(v[0])) + "," + Show(int32_t(v[1])) + "," + Show(int32_t(v[2])) + "]";
}

// The code of a thrown imaging error or OrxErrp, else "no throw".
std::string Thrown(const std::function<void()>& f) {
    try {
        f();
    } catch (PTErrorCodes code) {
        return "PTErrorCodes " + Show(int32_t(code));
    } catch (const OrxErrp& e) {
        return "OrxError " + Show(e->GetCode());
    }
    return "no throw";
}

class ImageBaseTest : public ::testing::Test {
protected:
    void TearDown() override { delete ImagePool::Peek(); }

    ScratchFolder scratch_;
    const std::string path_ = scratch_.Write("IMG_0001.DCR", std::string(3 * 1048576 / 2, 'x'));
};

// One row per operation of the table that the base class answers itself; the operations of the
// strip renderer (RenderImageInternal and the layout operations) have tests of their own.
TEST_F(ImageBaseTest, EveryBaseAnswer) {
    Platform::FakeClock clock(1000, 1700000000);
    Platform::ScopedClock useClock(clock);
    struct Row {
        const char* slot;
        std::function<std::string(MinimalImage&)> ask;
        std::string answer;
    };
    const Row rows[] = {
        {"GetLightingProfileID", [](MinimalImage& i) { return Show(i.GetLightingProfileID(2)); }, "\"\""},
        {"GetLookProfileID", [](MinimalImage& i) { return Show(i.GetLookProfileID("Look")); }, "\"\""},
        {"GetOutputProfileID", [](MinimalImage& i) { return Show(i.GetOutputProfileID(1)); }, "\"\""},
        {"GetProcessParam", [](MinimalImage& i) { return Show(i.GetProcessParam().IsSameRendering(ImageProcessParam())); }, "true"},
        {"GetPath", [this](MinimalImage& i) { return Show(i.GetPath().GetPath() == path_); }, "true"},
        {"GetSounds", [](MinimalImage& i) { return Show(int32_t(i.GetSounds().size())); }, "0"},
        {"GetSoundCount", [](MinimalImage& i) { return Show(i.GetSoundCount()); }, "0"},
        {"GetFileName", [](MinimalImage& i) { std::string n = "old"; const bool same = &i.GetFileName(n) == &n; return Show(same) + Show(n); }, "true\"IMG_0001.DCR\""},
        {"GetDateText", [](MinimalImage& i) { return Show(i.GetDateText()); }, "\"1990:01:01:00:00:00\""},
        {"UpdateDateText", [](MinimalImage& i) { i.UpdateDateText(); return Show(i.GetDateText()); }, "\"1990:01:01:00:00:00\""},
        {"GetCameraModel", [](MinimalImage& i) { return Show(i.GetCameraModel()); }, "\"\""},
        {"GetCameraText", [](MinimalImage& i) { return Show(i.GetCameraText()); }, "\"\""},
        {"GetFirmwareVersion", [](MinimalImage& i) { return Show(i.GetFirmwareVersion()); }, "\"\""},
        {"GetImageNumber", [](MinimalImage& i) { return Show(i.GetImageNumber()); }, "-1"},
        {"IsOpen", [](MinimalImage& i) { return Show(i.IsOpen()); }, "false"},
        {"GetMarkFlag", [](MinimalImage& i) { return Show(i.GetMarkFlag()); }, "false"},
        {"GetOpenTime", [](MinimalImage& i) { return Show(i.GetOpenTime()); }, "0"},
        {"GetIPTCRecord", [](MinimalImage& i) { return Show(int32_t(i.GetIPTCRecord().GetCapacity())) + Show(int32_t(i.GetIPTCRecord().UsedLength())); }, "40960"},
        {"IsModified", [](MinimalImage& i) { return Show(i.IsModified()); }, "false"},
        {"SetModified", [](MinimalImage& i) { i.SetModified(true); return Show(i.IsModified()); }, "true"},
        {"CanSharpen", [](MinimalImage& i) { return Show(i.CanSharpen()); }, "false"},
        {"GetSettingValues", [](MinimalImage& i) { return Show(i.GetSettingValues()); }, "[]"},
        {"GetPercentBValues", [](MinimalImage& i) { return Show(i.GetPercentBValues()); }, "[0,0,0,0]"},
        {"GetPercentBAltValues", [](MinimalImage& i) { return Show(i.GetPercentBAltValues()); }, "[0,0,0,0]"},
        {"GetPercentCValues", [](MinimalImage& i) { return Show(i.GetPercentCValues()); }, "[0,0,0,0]"},
        {"GetSpareValues", [](MinimalImage& i) { return Show(i.GetSpareValues()); }, "[0,0,0,0]"},
        {"GetPercentARange", [](MinimalImage& i) { int32_t a = 7, b = 7; i.GetPercentARange(a, b); return Show(a) + Show(b); }, "00"},
        {"GetPercentBSteps", [](MinimalImage& i) { int32_t a = 7, b = 7; i.GetPercentBSteps(5, a, b); return Show(a) + Show(b); }, "00"},
        {"HasRealSetting", [](MinimalImage& i) { return Show(i.HasRealSetting()); }, "false"},
        {"GetExposureRange", [](MinimalImage& i) { float a = 7, b = 7; i.GetExposureRange(a, b); return Show(a) + Show(b); }, "00"},
        {"GetLastValueRange", [](MinimalImage& i) { int32_t a = 7, b = 7; i.GetLastValueRange(a, b); return Show(a) + Show(b); }, "00"},
        {"GetWhitePointRange", [](MinimalImage& i) { uint16_t a = 7, b = 7, c = 7; i.GetWhitePointRange(6, a, b, c); return Show(int32_t(a + b + c)); }, "0"},
        {"IsColor", [](MinimalImage& i) { return Show(i.IsColor()); }, "false"},
        {"HasLightingTriples", [](MinimalImage& i) { return Show(i.HasLightingTriples()); }, "false"},
        {"GetLightingTripleRange", [](MinimalImage& i) { Image::Triple16 t{7, 7, 7}; i.GetLightingTripleRange(t[0], t[1], t[2]); return Show(t); }, "[0,0,0]"},
        {"HasLevelLimits", [](MinimalImage& i) { return Show(i.HasLevelLimits()); }, "false"},
        {"GetLevelLimits", [](MinimalImage& i) { return Show(i.GetLevelLimits()); }, "[0,0,0]"},
        {"GetLevelValue", [](MinimalImage& i) { return Show(i.GetLevelValue()); }, "0"},
        {"GetLevelGap", [](MinimalImage& i) { return Show(i.GetLevelGap()); }, "0"},
        {"ComputeExposureTableFromLevels", [](MinimalImage& i) { int32_t table[4] = {}; return Show(i.ComputeExposureTableFromLevels({0.1f, 1, 2}, 4, table)); }, "false"},
        {"GetAvailableLightings", [](MinimalImage& i) { return Show(i.GetAvailableLightings()); }, "[]"},
        {"GetBalanceModes", [](MinimalImage& i) { return Show(i.GetBalanceModes()); }, "[]"},
        {"SupportsLightingFour", [](MinimalImage& i) { return Show(i.SupportsLightingFour()); }, "false"},
        {"IsReadOnly", [](MinimalImage& i) { return Show(i.IsReadOnly()); }, "false"},
        {"SupportsOptionA", [](MinimalImage& i) { return Show(i.SupportsOptionA()); }, "false"},
        {"SupportsOptionB", [](MinimalImage& i) { return Show(i.SupportsOptionB()); }, "false"},
        {"HasOption", [](MinimalImage& i) { return Show(i.HasOption()); }, "true"},
        {"GetOptionFlag", [](MinimalImage& i) { return Show(i.GetOptionFlag()); }, "false"},
        {"CanRenderGrayscale", [](MinimalImage& i) { return Show(i.CanRenderGrayscale()); }, "false"},
        {"CanRotate", [](MinimalImage& i) { return Show(i.CanRotate()); }, "true"},
        {"SupportsOptionC", [](MinimalImage& i) { return Show(i.SupportsOptionC()); }, "false"},
        {"GetColorModes", [](MinimalImage& i) { return Show(i.GetColorModes()); }, "[]"},
        {"GetLookNames", [](MinimalImage& i) { return Show(i.GetLookNames()); }, "[]"},
        {"IsPurgeable", [](MinimalImage& i) { return Show(i.IsPurgeable()); }, "true"},
        {"SetPurgeable", [](MinimalImage& i) { i.SetPurgeable(false); return Show(i.IsPurgeable()); }, "false"},
        {"IsOpenRefused", [](MinimalImage& i) { return Show(i.IsOpenRefused()); }, "false"},
        {"SetOpenRefused", [](MinimalImage& i) { i.SetOpenRefused(true); return Show(i.IsOpenRefused()); }, "true"},
        {"HasWhitePoint", [](MinimalImage& i) { return Show(i.HasWhitePoint()); }, "false"},
        {"HasLastValue", [](MinimalImage& i) { return Show(i.HasLastValue()); }, "false"},
        {"IsClickBalanceAvailable", [](MinimalImage& i) { return Show(i.IsClickBalanceAvailable()); }, "false"},
        {"IsCustomBalanceAvailable", [](MinimalImage& i) { return Show(i.IsCustomBalanceAvailable()); }, "false"},
        {"GetResolutions", [](MinimalImage& i) { return Show(int32_t(i.GetResolutions().size())); }, "0"},
        {"GetKind", [](MinimalImage& i) { return Show(i.GetKind()); }, "4"},
        {"GetOptionValue", [](MinimalImage& i) { return Show(i.GetOptionValue()); }, "0"},
        {"GetColorSpaceName", [](MinimalImage& i) { return Show(i.GetColorSpaceName()); }, "\"\""},
        {"SetProcessParam", [](MinimalImage& i) { const bool answer = i.SetProcessParam(ImageProcessParam()); return Show(answer) + Show(i.IsModified()); }, "truefalse"},
        {"CreateExportImage", [](MinimalImage& i) { return Show(i.CreateExportImage(0, nullptr, FilePathSpec("/tmp/x.tif"), nullptr, nullptr) == nullptr); }, "true"},
        {"GetImageRectangleFromCameraSDK", [](MinimalImage& i) {
             alignas(8) unsigned char layout[64] = {};
             return Thrown([&] { i.GetImageRectangleFromCameraSDK(0, ImageProcessParam(), nullptr, 0, *reinterpret_cast<PlaneLayout*>(layout), 1, 1, nullptr); });
         }, "PTErrorCodes 1303"},
        {"SetParmsInImageForLinearRendering", [](MinimalImage& i) { return Thrown([&] { i.SetParmsInImageForLinearRendering(ImageProcessParam()); }); }, "PTErrorCodes 1303"},
        {"AfterRender", [](MinimalImage& i) { return Thrown([&] { i.AfterRender(); }); }, "no throw"},
        {"GetRotatedImageRect", [](MinimalImage& i) { return Show(i.GetRotatedImageRect()); }, "(0,0,0,0)"},
        {"GetImageRect", [](MinimalImage& i) { return Show(i.GetImageRect()); }, "(0,0,0,0)"},
        {"GetRotatedThumbnailRect", [](MinimalImage& i) { return Show(i.GetRotatedThumbnailRect()); }, "(0,0,0,0)"},
        {"GetThumbnailRect", [](MinimalImage& i) { return Show(i.GetThumbnailRect()); }, "(0,0,0,0)"},
        {"GetChannelCount", [](MinimalImage& i) { return Show(i.GetChannelCount()); }, "0"},
        {"GetBytesPerSample", [](MinimalImage& i) { return Show(i.GetBytesPerSample()); }, "0"},
        {"AddSound", [](MinimalImage& i) { const bool added = i.AddSound(FilePathSpec("/s/a.wav")); return Show(added) + Show(i.GetSoundCount()); }, "true1"},
        {"RemoveSound", [](MinimalImage& i) { i.AddSound(FilePathSpec("/s/a.wav")); const bool removed = i.RemoveSound(FilePathSpec("/S/A.WAV")); return Show(removed) + Show(i.GetSoundCount()); }, "true0"},
        {"AddImageChangeCB", [](MinimalImage& i) { i.AddImageChangeCB(nullptr); return std::string("ok"); }, "ok"},
        {"RemoveImageChangeCB", [](MinimalImage& i) { return Thrown([&] { i.RemoveImageChangeCB(nullptr); }); }, "no throw"},
        {"NotifyImageChange", [](MinimalImage& i) { return Thrown([&] { i.NotifyImageChange(kProcessParamChanged); }); }, "no throw"},
        {"Open", [](MinimalImage& i) { const int32_t opened = i.Open(); return Show(opened) + Show(i.IsOpen()) + Show(i.GetOpenTime()); }, "0true1700000000"},
        {"Close", [](MinimalImage& i) { i.Open(); i.Close(); return Show(i.IsOpen()); }, "false"},
        {"SetMarkFlag", [](MinimalImage& i) { const bool answer = i.SetMarkFlag(true); return Show(answer) + Show(i.GetMarkFlag()) + Show(i.IsModified()); }, "falsetruetrue"},
        {"CalculateClickBalance", [](MinimalImage& i) { return Show(i.CalculateClickBalance(10, 10)); }, "[0,0,0]"},
        {"GetCameraSettingsText", [](MinimalImage& i) { return Show(i.GetCameraSettingsText()); }, "\"\""},
        {"BuildSizeText", [](MinimalImage& i) { return Show(i.BuildSizeText()); }, "\"\n\nManual Save To Computer\nAutomatic Save To Computer\""},
        {"GetFileSizeMB", [](MinimalImage& i) { float v = 0; int32_t u = 0; i.GetFileSizeMB(v, u); return Show(v) + " " + Show(u); }, "1.5 1048576"},
        {"GetMegapixels", [](MinimalImage& i) { float v = 0; int32_t u = 0; i.GetMegapixels(v, u); return Show(v) + " " + Show(u); }, "1e-06 1000000"},
        {"GetImprintText", [](MinimalImage& i) { return Show(i.GetImprintText()); }, "\"\""},
        {"GetComment", [](MinimalImage& i) { return Show(i.GetComment()); }, "\"\""},
        {"GetMaxCommentLength", [](MinimalImage& i) { return Show(i.GetMaxCommentLength()); }, "0"},
        {"SetComment", [](MinimalImage& i) { i.SetComment("c"); return Show(i.GetComment()); }, "\"\""},
        {"SetOptionValue", [](MinimalImage& i) { i.SetOptionValue(5); return Show(i.GetOptionValue()); }, "0"},
        {"CheckColorMode", [](MinimalImage& i) { return Show(i.CheckColorMode(ImageProcessParam(), 1)); }, "false"},
        {"CheckLevels", [](MinimalImage& i) { return Show(i.CheckLevels(0, 0, 0)); }, "0"},
        {"ReloadAttributes", [](MinimalImage& i) { return Thrown([&] { i.ReloadAttributes(); }); }, "no throw"},
        {"WriteAllMetaDataToFile", [](MinimalImage& i) { return Thrown([&] { i.WriteAllMetaDataToFile(); }); }, "no throw"},
        {"SetIPTCRecord", [](MinimalImage& i) { const bool changed = i.SetIPTCRecord(IPTCNAARecord2()); return Show(changed) + Show(i.IsModified()); }, "falsefalse"},
        {"WriteWhiteBalanceFile", [](MinimalImage& i) { return Thrown([&] { i.WriteWhiteBalanceFile(FilePathSpec("/tmp/A.WB")); }); }, "no throw"},
        {"GetWhiteBalanceSource", [](MinimalImage& i) { int32_t s = 9; const bool known = i.GetWhiteBalanceSource(s); return Show(known) + Show(s); }, "false0"},
        {"GetSerialNumber", [](MinimalImage& i) { return Show(i.GetSerialNumber()); }, "\"\""},
        {"GetScale", [](MinimalImage& i) { return Show(i.GetScale()); }, "1"},
        {"ComputeScale", [](MinimalImage& i) { i.ComputeScale(312, 100); return Show(i.GetScale()); }, "0.5"},
        {"GetOutputIntents", [](MinimalImage& i) { return Show(i.GetOutputIntents()); }, "[]"},
        {"TestResolutions", [](MinimalImage& i) { return Show(i.TestResolutions()); }, "false"},
        {"IsRendering", [](MinimalImage& i) { return Show(i.IsRendering()); }, "false"},
        {"GetRenderTransform", [](MinimalImage& i) { return Show(!i.GetRenderTransform(ImageProcessParam(), 1, 1)); }, "true"},
        {"GetSettingTriple", [](MinimalImage& i) { Image::Triple32 t{7, 7, 7}; i.GetSettingTriple(2, t); return Show(t); }, "[0,0,0]"},
        {"IsBalanceTypeAvailable", [](MinimalImage& i) { return Show(i.IsBalanceTypeAvailable(4)); }, "false"},
        {"StepFromPercent", [](MinimalImage& i) { return Show(i.StepFromPercent(5, 40)); }, "40"},
        {"PercentFromStep", [](MinimalImage& i) { return Show(i.PercentFromStep(5, 3)); }, "3"},
        {"HasSeveralExposureEntries", [](MinimalImage& i) { return Show(i.HasSeveralExposureEntries()); }, "false"},
        {"HasAuxFlag", [](MinimalImage& i) { return Show(i.HasAuxFlag()); }, "true"},
        {"WriteProcessParamsToFile", [](MinimalImage& i) { return Thrown([&] { i.WriteProcessParamsToFile(); }); }, "no throw"},
        {"SetCameraSettings", [](MinimalImage& i) { i.SetCameraSettings(); return Show(i.GetCameraSettingsText()); }, "\"\""},
        {"RemoveSettingsLines", [](MinimalImage& i) { std::string t = "a\nTo Camera Card x\nb\n"; const int32_t n = i.RemoveSettingsLines(t); return Show(n) + Show(t); }, "1\"a\nb\n\""},
        {"RemoveLineContaining", [](MinimalImage& i) { std::string t = "a\nb\n"; const bool removed = i.RemoveLineContaining(t, "a"); return Show(removed) + Show(t); }, "true\"b\n\""},
        {"RemoveSizeLines", [](MinimalImage& i) { std::string t = "Width:  3\nHeight:  2\nx"; const int32_t n = i.RemoveSizeLines(t); return Show(n) + Show(t); }, "2\"x\""},
        {"AddRightsTextToIPTC", [](MinimalImage& i) { i.AddRightsTextToIPTC(); return Show(int32_t(i.GetIPTCRecord().UsedLength())); }, "0"},
        {"SetRendering", [](MinimalImage& i) { i.SetRendering(true); return Show(i.IsRendering()); }, "true"},
        {"GetPreviewChannelCount", [](MinimalImage& i) { return Show(i.GetPreviewChannelCount()); }, "1"},
    };
    for (const Row& row : rows) {
        OrxRef<MinimalImage> image(new MinimalImage(FilePathSpec(path_)));
        EXPECT_EQ(row.ask(*image), row.answer) << row.slot;
    }
}

}  // namespace
