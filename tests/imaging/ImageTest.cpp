// What the image base class does on its own: listeners, sounds, opening, renaming, the info
// texts and the fixed tables.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "foundation/OrxErrp.h"
#include "imaging/ByteSwap.h"
#include "imaging/ImagePool.h"
#include "imaging/StImagePurgeableSetter.h"
#include "imaging/testing/MinimalImage.h"
#include "platform/Clock.h"
#include "tests/imaging/ColourEngineFixture.h"
#include "tests/support/common/ScratchFolder.h"

using namespace PictavelCore;
using PictavelCore::testing::MinimalImage;

namespace {

template <class F>
int32_t OrxCodeOf(F&& f, std::string* origin = nullptr) {
    try {
        f();
    } catch (const OrxErrp& e) {
        if (origin) *origin = e->GetOrigin() + "@" + e->GetFile() + ":" + std::to_string(e->GetLine());
        return e->GetCode();
    }
    return 0;
}

// A minimal image with the rectangles and lists a concrete image would give, and a count of
// the deleted ones.
class SizedImage : public MinimalImage {
public:
    SizedImage(const FilePathSpec& path, int* deleted = nullptr) : MinimalImage(path), deleted_(deleted) {}
    ~SizedImage() override {
        if (deleted_) ++*deleted_;
    }
    PTRect GetImageRect() override { return rect; }
    PTRect GetRotatedImageRect() override { return rotated; }
    std::vector<int32_t> GetColorModes() override { return colorModes; }
    std::map<int32_t, PTRect> GetResolutions() override { return resolutions; }
    std::vector<int32_t> GetSettingValues() override { return settingValues; }
    bool CanSharpen() override { return sharpens; }

    PTRect rect{0, 0, 2999, 1999};
    PTRect rotated{0, 0, 1999, 2999};
    std::vector<int32_t> colorModes;
    std::map<int32_t, PTRect> resolutions;
    std::vector<int32_t> settingValues;
    bool sharpens = false;

private:
    int* deleted_;
};

// Records every call; a callback may run an action (remove itself or others, add one, let go).
class RecordingImageListener : public ImageChangeCB {
public:
    RecordingImageListener(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void OnImageChanged(const FilePathSpec&) override { Heard("changed"); }
    void OnProcessParamChanged(const FilePathSpec&) override { Heard("param"); }
    void OnSoundsChanged(const FilePathSpec&) override { Heard("sounds"); }
    void OnMetaDataWritten(const FilePathSpec&) override { Heard("written"); }
    void OnFlagChanged(const FilePathSpec&) override { Heard("flag"); }
    void OnPathChanged(const FilePathSpec& previous, const FilePathSpec& path) override {
        Heard("path " + previous.GetName() + " -> " + path.GetName());
    }
    std::function<void()> action;

private:
    void Heard(const std::string& what) {
        log_.push_back(name_ + ": " + what);
        if (action) std::exchange(action, nullptr)();
    }
    std::string name_;
    std::vector<std::string>& log_;
};

class ImageTest : public ::testing::Test {
protected:
    void TearDown() override { delete ImagePool::Peek(); }
    FilePathSpec MakeFile(const std::string& name, size_t bytes = 10) {
        return FilePathSpec(scratch_.Write(name, std::string(bytes, 'x')));
    }

    ScratchFolder scratch_;
    std::vector<std::string> log_;
};

TEST_F(ImageTest, ListenersRegisterOnceAndUnknownOnesCannotBeRemoved) {
    OrxRef<MinimalImage> image(new MinimalImage(MakeFile("a.dcr")));
    RecordingImageListener a("a", log_);
    image->AddImageChangeCB(&a);
    image->AddImageChangeCB(&a);
    image->NotifyImageChange(kMarkFlagChanged);
    EXPECT_EQ(log_, (std::vector<std::string>{"a: flag"}));
    std::string where;
    RecordingImageListener stranger("s", log_);
    EXPECT_EQ(OrxCodeOf([&] { image->RemoveImageChangeCB(&stranger); }, &where), 1300);
    EXPECT_EQ(where, "Image::RemoveImageChangeCB@Image:540");
    image->RemoveImageChangeCB(&a);
    EXPECT_EQ(OrxCodeOf([&] { image->RemoveImageChangeCB(&a); }), 1300);
}

TEST_F(ImageTest, EachKindReachesItsOwnCallback) {
    OrxRef<MinimalImage> image(new MinimalImage(MakeFile("a.dcr")));
    RecordingImageListener a("a", log_);
    image->AddImageChangeCB(&a);
    for (int kind = 0; kind <= 6; ++kind) image->NotifyImageChange(ImageChangeKind(kind));
    EXPECT_EQ(log_, (std::vector<std::string>{"a: changed", "a: param", "a: sounds", "a: written", "a: flag",
                                              "a: path a.dcr -> a.dcr"}));
}

// The loop walks a copy: a listener removed meanwhile is skipped, one added is not called.
TEST_F(ImageTest, ListenersRemovedOrAddedDuringANotification) {
    OrxRef<MinimalImage> image(new MinimalImage(MakeFile("a.dcr")));
    RecordingImageListener a("a", log_), b("b", log_), c("c", log_), d("d", log_);
    for (ImageChangeCB* l :
         {static_cast<ImageChangeCB*>(&a), static_cast<ImageChangeCB*>(&b), static_cast<ImageChangeCB*>(&c)}) {
        image->AddImageChangeCB(l);
    }
    a.action = [&] {
        image->RemoveImageChangeCB(&a);
        image->RemoveImageChangeCB(&b);
        image->AddImageChangeCB(&d);
    };
    image->NotifyImageChange(kProcessParamChanged);
    EXPECT_EQ(log_, (std::vector<std::string>{"a: param", "c: param"}));
    log_.clear();
    image->NotifyImageChange(kProcessParamChanged);
    EXPECT_EQ(log_, (std::vector<std::string>{"c: param", "d: param"}));
}

// A listener that lets go of the last outside reference does not delete the image under the loop.
TEST_F(ImageTest, ANotificationHoldsTheImageUntilItsLoopEnds) {
    int deleted = 0;
    OrxRef<SizedImage> holder(new SizedImage(MakeFile("a.dcr"), &deleted));
    RecordingImageListener a("a", log_), b("b", log_);
    holder->AddImageChangeCB(&a);
    holder->AddImageChangeCB(&b);
    SizedImage* raw = holder.Get();
    a.action = [&] { holder.Release(); };
    raw->NotifyImageChange(kMarkFlagChanged);
    EXPECT_EQ(log_, (std::vector<std::string>{"a: flag", "b: flag"}));
    EXPECT_EQ(deleted, 1) << "deleted when the loop let go";

    // An image nobody holds yet is not held, so the notification does not delete it.
    SizedImage unheld(MakeFile("b.dcr"), &deleted);
    unheld.AddImageChangeCB(&a);
    unheld.NotifyImageChange(kMarkFlagChanged);
    EXPECT_EQ(deleted, 1);
}

TEST_F(ImageTest, SetProcessParamChangesAndNotifiesOnlyForAnotherRendering) {
    OrxRef<MinimalImage> image(new MinimalImage(MakeFile("a.dcr")));
    RecordingImageListener a("a", log_);
    image->AddImageChangeCB(&a);
    ImageProcessParam same;
    same.referenceLevels = {1, 2, 3};  // not part of the rendering
    same.lightingBalances[5] = {1, 1, 1};
    EXPECT_TRUE(image->SetProcessParam(same));
    EXPECT_TRUE(log_.empty());
    EXPECT_FALSE(image->IsModified());
    EXPECT_EQ(image->GetProcessParam().referenceLevels[0], 0.0f);

    ImageProcessParam other;
    other.rotation = 90;
    EXPECT_TRUE(image->SetProcessParam(other));
    EXPECT_EQ(log_, (std::vector<std::string>{"a: param"}));
    EXPECT_TRUE(image->IsModified());
    EXPECT_EQ(image->GetProcessParam().rotation, 90.0f);
}

TEST_F(ImageTest, SoundsAreAttachedOnceAndMissingOnesCannotBeRemoved) {
    OrxRef<MinimalImage> image(new MinimalImage(MakeFile("a.dcr")));
    RecordingImageListener a("a", log_);
    image->AddImageChangeCB(&a);
    EXPECT_TRUE(image->AddSound(FilePathSpec("/snd/one.wav")));
    EXPECT_FALSE(image->AddSound(FilePathSpec("/SND/ONE.WAV"))) << "paths compare without regard to case";
    EXPECT_TRUE(image->AddSound(FilePathSpec("/snd/two.wav")));
    EXPECT_EQ(image->GetSoundCount(), 2);
    EXPECT_TRUE(image->RemoveSound(FilePathSpec("/snd/one.wav")));
    EXPECT_EQ(image->GetSounds().front().GetName(), "two.wav");
    std::string where;
    EXPECT_EQ(OrxCodeOf([&] { image->RemoveSound(FilePathSpec("/snd/one.wav")); }, &where), 1301);
    EXPECT_EQ(where, "Image::RemoveSound@Image:428");
    EXPECT_EQ(log_, (std::vector<std::string>{"a: sounds", "a: sounds", "a: sounds"}));
}

TEST_F(ImageTest, OpeningIsRefusedWhileTheImageSaysSo) {
    OrxRef<MinimalImage> image(new MinimalImage(MakeFile("a.dcr")));
    image->SetOpenRefused(true);
    std::string where;
    EXPECT_EQ(OrxCodeOf([&] { image->Open(); }, &where), 1302);
    EXPECT_EQ(where, "Image::Open@Image:664");
    EXPECT_FALSE(image->IsOpen());
    EXPECT_EQ(ImagePool::Peek(), nullptr) << "a refused open counts nothing";
}

TEST_F(ImageTest, TheMarkFlagAndTheRecordMarkTheImageModified) {
    OrxRef<MinimalImage> image(new MinimalImage(MakeFile("a.dcr")));
    RecordingImageListener a("a", log_);
    image->AddImageChangeCB(&a);
    EXPECT_FALSE(image->SetMarkFlag(false));
    EXPECT_TRUE(log_.empty());
    EXPECT_FALSE(image->SetMarkFlag(true));
    EXPECT_EQ(log_, (std::vector<std::string>{"a: flag"}));

    image->SetModified(false);
    IPTCNAARecord2 record;
    record.Init();
    const std::string caption = "Caption";
    ASSERT_TRUE(record.AddDataSet(38, caption.data(), uint32_t(caption.size())));
    EXPECT_TRUE(image->SetIPTCRecord(record));
    EXPECT_TRUE(image->IsModified());
    EXPECT_FALSE(image->SetIPTCRecord(record)) << "an equal record changes nothing";
    EXPECT_TRUE(image->GetIPTCRecord().IsEqual(record));
}

TEST_F(ImageTest, TheRightsTextBecomesTheCopyrightNoticeOnlyWhenTheRecordHasNone) {
    struct Case {
        const char* what;
        std::string existing;  // 2:116 already in the record; "-" for none
        std::string rights;
        std::vector<std::string> notices;
    };
    const Case cases[] = {
        {"none yet", "-", "(c) Talvo", {"(c) Talvo"}},
        {"an empty notice", "", "(c) Talvo", {"", "(c) Talvo"}},
        {"a notice", "(c) Other", "(c) Talvo", {"(c) Other"}},
        {"no rights text", "-", "", {}},
        {"a long rights text", "-", std::string(200, 'r'), {std::string(128, 'r')}},
    };
    for (const Case& c : cases) {
        MinimalImage image(MakeFile("a.dcr"));
        if (c.existing != "-") {
            ASSERT_TRUE(image.GetIPTCRecord().AddDataSet(IPTCNAARecord2::kCopyrightNotice, c.existing.data(),
                                                         uint32_t(c.existing.size())));
        }
        image.SetRightsText(c.rights);
        image.AddRightsTextToIPTC();
        std::vector<std::string> notices;
        int32_t index = 0;
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        IPTCNAARecord2& record = image.GetIPTCRecord();
        for (bool more = record.GetFirstDataSet(index, data, length); more;
             more = record.GetNextDataSet(index, data, length)) {
            if (index == IPTCNAARecord2::kCopyrightNotice)
                notices.emplace_back(reinterpret_cast<const char*>(data), length);
        }
        EXPECT_EQ(notices, c.notices) << c.what;
    }
}

TEST_F(ImageTest, RenameRenamesTheFileAndTellsTheListeners) {
    OrxRef<MinimalImage> image(new MinimalImage(MakeFile("IMG_0001.DCR")));
    RecordingImageListener a("a", log_);
    image->AddImageChangeCB(&a);
    image->Rename("Harbour.DCR");
    EXPECT_EQ(image->GetPath().GetPath(), scratch_ / "Harbour.DCR");
    EXPECT_TRUE(ScratchFolder::Exists(scratch_ / "Harbour.DCR"));
    EXPECT_FALSE(ScratchFolder::Exists(scratch_ / "IMG_0001.DCR"));
    EXPECT_EQ(log_, (std::vector<std::string>{"a: path IMG_0001.DCR -> Harbour.DCR"}));

    MakeFile("taken.DCR");
    EXPECT_NE(OrxCodeOf([&] { image->Rename("taken.DCR"); }), 0) << "an existing file is never replaced";
    EXPECT_EQ(image->GetPath().GetName(), "Harbour.DCR");
    // Names compare without regard to case: a file that differs only in case is taken too.
    EXPECT_EQ(OrxCodeOf([&] { image->Rename("TAKEN.dcr"); }), 1820);
    EXPECT_TRUE(ScratchFolder::Exists(scratch_ / "Harbour.DCR"));
    EXPECT_FALSE(ScratchFolder::Exists(scratch_ / "TAKEN.dcr"));
    image->Rename("HARBOUR.dcr");
    EXPECT_EQ(image->GetPath().GetPath(), scratch_ / "HARBOUR.dcr");
    EXPECT_EQ(log_.size(), 2u);
}

TEST_F(ImageTest, ReadOnlyFollowsTheFileSystem) {
    const FilePathSpec path = MakeFile("a.dcr");
    MinimalImage image(path);
    EXPECT_FALSE(image.IsReadOnly());
    ASSERT_EQ(chmod(path.GetPath().c_str(), 0444), 0);
    EXPECT_TRUE(image.IsReadOnly());
    chmod(path.GetPath().c_str(), 0644);
}

TEST_F(ImageTest, FileSizeOfAMissingFileIsZeroAndStaysUnknown) {
    MinimalImage image(FilePathSpec(scratch_ / "later.dcr"));
    float megabytes = -1;
    int32_t unit = 0;
    image.GetFileSizeMB(megabytes, unit);
    EXPECT_EQ(megabytes, 0.0f);
    EXPECT_EQ(unit, 1048576);
    MakeFile("later.dcr", 1048576 / 4);
    image.GetFileSizeMB(megabytes, unit);
    EXPECT_EQ(megabytes, 0.25f) << "read once the file is there";
}

TEST_F(ImageTest, UpdateDateTextUsesLocalTime) {
    MinimalImage image(MakeFile("a.dcr"));
    image.UpdateDateText();
    EXPECT_EQ(image.GetDateText(), "1990:01:01:00:00:00") << "capture time 0 is unknown";
    image.SetCaptureTime(1086264245);  // 2004-06-03 12:04:05 UTC
    image.UpdateDateText();
    EXPECT_EQ(image.GetDateText(), "2004:06:03:12:04:05");

    const std::string savedTz = std::getenv("TZ") ? std::getenv("TZ") : "";
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    image.UpdateDateText();
    setenv("TZ", savedTz.c_str(), 1);
    tzset();
    EXPECT_EQ(image.GetDateText(), "2004:06:03:14:04:05") << "summer time";
}

// The info text: each label (from the camera-setting labels) before its value, one per line.
TEST_F(ImageTest, BuildInfoTextListsWhatIsKnown) {
    SizedImage image(MakeFile("a.dcr", 3 * 1048576));
    image.SetTexts("Capture 17", "TLX Pro Zeta", "SN123", "4.0.3", "Mode:  Raw\n");
    image.SetImageNumber(17);
    image.SetDateText("2004:06:03:12:04:05");
    EXPECT_EQ(image.BuildInfoText(),
              "Capture 17\n"
              "Camera:  TLX Pro Zeta\n"
              "Serial Number:  SN123\n"
              "Firmware Version:  4.0.3\n"
              "Image Number:  17\n"
              "Date:  06/03/2004\n"
              "Time:  12:04:05\n"
              "Width:  2000\n"
              "Height:  3000\n"
              "Manual Save To Computer\n"
              "Automatic Save To Computer\n"
              "Mode:  Raw\n");

    // A date text that is not of the form YYYY:MM:DD:HH:MM:SS gives no date lines (it comes
    // from the file, where "2004" alone is taken).
    SizedImage sparse(MakeFile("b.dcr"));
    for (const char* date : {"2004", "", "2004:06:03 12:04:05", "2004:06:03:12:04:0x", "2004:06:03:12:04:051"}) {
        sparse.SetDateText(date);
        EXPECT_EQ(sparse.BuildInfoText(),
                  "Width:  2000\nHeight:  3000\nManual Save To Computer\nAutomatic Save To Computer\n")
            << date;
    }
}

TEST_F(ImageTest, RemovingLinesNeedsAKeyAndALineFeed) {
    MinimalImage image(MakeFile("a.dcr"));
    struct Case {
        std::string text, key;
        bool removed;
        std::string after;
    };
    const Case cases[] = {
        {"Camera:  X\nWidth:  3\nHeight:  2\n", "Width", true, "Camera:  X\nHeight:  2\n"},
        {"Camera:  X\nWidth:  3", "Width", false, "Camera:  X\nWidth:  3"},
        {"Camera:  X\n", "", false, "Camera:  X\n"},
        {"Camera:  X\n", "Lens", false, "Camera:  X\n"},
        {"a Width b\nc\n", "Width", true, "a c\n"},  // from the key, not from the line's start
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(image.RemoveLineContaining(text, c.key), c.removed) << c.key;
        EXPECT_EQ(text, c.after) << c.key;
    }
    // Labels 12 to 14 have no text: only label 8's line goes, and the first line stays.
    std::string text = "First\nTo Camera Card\nLast\n";
    EXPECT_EQ(image.RemoveSettingsLines(text), 1);
    EXPECT_EQ(text, "First\nLast\n");
}

TEST_F(ImageTest, ComputeScaleSteps) {
    struct Case {
        int32_t width, height;
        float scale;
    };
    // clang-format off
    const Case cases[] = {
        {156, 100, 1.0f}, {100, 156, 1.0f}, {200, 100, 1.0f},  // s = 0.78
        {312, 100, 0.5f}, {100, 312, 0.5f}, {360, 200, 0.4f},   // s = 0.433
        {600, 400, 0.25f},                                     // s = 0.26
        {780, 10, 0.25f},                                      // s = 0.2 exactly, as a float
        {2000, 1000, 0.125f}, {0, 0, 1.0f},
    };
    // clang-format on
    MinimalImage image(MakeFile("a.dcr"));
    for (const Case& c : cases) {
        image.ComputeScale(c.width, c.height);
        EXPECT_EQ(image.GetScale(), c.scale) << c.width << " x " << c.height;
    }
}

TEST_F(ImageTest, CheckLevelsNamesTheFirstComplaint) {
    MinimalImage image(MakeFile("a.dcr"));
    image.SetLevels({0, 128, 255}, 0.5f);
    struct Case {
        float a, b, c;
        int32_t code;
    };
    // clang-format off
    const Case cases[] = {
        {0.0f, 100.0f, 255.0f, 0},
        {-0.1f, 100.0f, 200.0f, 28},
        {-0.04f, 100.0f, 200.0f, 0},  // rounds to 0
        {255.1f, 100.0f, 200.0f, 29},
        {10.0f, -1.0f, 200.0f, 30},
        {10.0f, 256.0f, 200.0f, 31},
        {10.0f, 100.0f, -5.0f, 32},
        {10.0f, 100.0f, 300.0f, 33},
        {10.0f, 5.0f, 200.0f, 27},
        {10.0f, 100.0f, 99.0f, 27},
        {10.0f, 10.4f, 200.0f, 26},   // 0.4 apart, the gap is 0.5
        {10.0f, 10.5f, 10.9f, 26},
        {10.0f, 10.5f, 11.0f, 0},
        {1e30f, 0.0f, 0.0f, 29},      // far outside, without overflow
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(image.CheckLevels(c.a, c.b, c.c), c.code) << c.a << " " << c.b << " " << c.c;
}

TEST_F(ImageTest, SettingTriplesByKindAndTheirValidation) {
    MinimalImage image(MakeFile("a.dcr"));
    image.SetSharpenTriples({Image::Triple32{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}});
    Image::Triple32 t{};
    const std::pair<int32_t, int32_t> firstByKind[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 3}, {-1, 3}};
    for (auto [kind, first] : firstByKind) {
        image.GetSettingTriple(kind, t);
        EXPECT_EQ(t[0], first) << kind;
    }
    const Image::Triple32 fallback{9, 9, 9};
    struct Case {
        Image::Triple32 triple;
        bool kept;
    };
    const Case cases[] = {{{0, 0, 0}, true},    {{20, 100, 255}, true}, {{21, 0, 0}, false}, {{-1, 0, 0}, false},
                          {{0, 101, 0}, false}, {{0, 0, 256}, false},   {{0, -1, 0}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Image::ValidateSettingTriple(c.triple, fallback), c.kept ? c.triple : fallback);
    }
}

TEST_F(ImageTest, ColourModesDecideGrayscaleAndLinearRendering) {
    SizedImage image(MakeFile("a.dcr"));
    EXPECT_FALSE(image.CanRenderGrayscale());
    image.colorModes = {2, 0, 1};
    EXPECT_TRUE(image.CanRenderGrayscale());
    ImageProcessParam colourLook;
    colourLook.lookName = "No such look";  // not one of the engine's grayscale looks
    EXPECT_TRUE(image.CheckColorMode(colourLook, 1));
    EXPECT_TRUE(image.CheckColorMode(colourLook, 0));
    image.colorModes = {2, 0};
    EXPECT_FALSE(image.CheckColorMode(colourLook, 0)) << "no linear mode offered";
    EXPECT_EQ(image.GetPreviewChannelCount(), 1);
    ColorEngine::DeleteInstance();
}

TEST_F(ImageTest, TestResolutionsNeedsSeveralOrASharpenableImage) {
    SizedImage image(MakeFile("a.dcr"));
    EXPECT_FALSE(image.TestResolutions());
    image.settingValues = {5};
    EXPECT_FALSE(image.TestResolutions());
    image.sharpens = true;
    EXPECT_TRUE(image.TestResolutions());
    image.settingValues.clear();
    image.resolutions = {{1, PTRect(0, 0, 9, 9)}, {2, PTRect(0, 0, 4, 4)}};
    EXPECT_TRUE(image.TestResolutions());
}

TEST_F(ImageTest, ThePurgeableSetterRestoresTheFlag) {
    MinimalImage image(MakeFile("a.dcr"));
    {
        StImagePurgeableSetter pin(image, false);
        EXPECT_FALSE(image.IsPurgeable());
    }
    EXPECT_TRUE(image.IsPurgeable());
    image.SetPurgeable(false);
    {
        StImagePurgeableSetter free(image, true);
        EXPECT_TRUE(image.IsPurgeable());
    }
    EXPECT_FALSE(image.IsPurgeable());
}

TEST(ByteSwap, ReversesEachWordInPlace) {
    uint16_t words[] = {0x1234, 0xABCD, 0x00FF};
    ByteSwap16Array(words, 2);
    EXPECT_EQ(words[0], 0x3412);
    EXPECT_EQ(words[1], 0xCDAB);
    EXPECT_EQ(words[2], 0x00FF) << "beyond the count";
    uint32_t longs[] = {0x12345678, 0x000000FF};
    ByteSwap32Array(longs, 2);
    EXPECT_EQ(longs[0], 0x78563412u);
    EXPECT_EQ(longs[1], 0xFF000000u);
    ByteSwap32Array(nullptr, 0);
}

class ImageLooksTest : public imagingtest::ColourEngineTest {};

TEST_F(ImageLooksTest, LookNamesByCodeForColourAndMonochromeImages) {
    ASSERT_NE(EngineOver(imagingtest::ColorFolder()), nullptr);
    using F = FixedProfile;
    struct Case {
        int32_t code;
        F colour, monochrome;
    };
    const Case cases[] = {
        {0, F::kProductLook, F::kProductGrayscale},        {1, F::kPortraitLook, F::kPortraitGrayscale},
        {2, F::kProductLookReduced, F::kProductGrayscale}, {3, F::kPortraitLookReduced, F::kPortraitGrayscale},
        {4, F::kProductGrayscale, F::kProductGrayscale},   {5, F::kPortraitGrayscale, F::kProductGrayscale},
        {6, F::kWeddingLook, F::kProductGrayscale},        {7, F::kEventLook, F::kProductGrayscale},
        {8, F::kProductLook, F::kProductGrayscale},        {-1, F::kProductLook, F::kProductGrayscale},
    };
    MinimalImage image(FilePathSpec(scratch_ / "a.dcr"));
    for (const Case& c : cases) {
        image.SetColorImage(true);
        EXPECT_EQ(image.GetLookNameForCode(c.code), FixedProfileNames::Name(c.colour)) << c.code;
        image.SetColorImage(false);
        EXPECT_EQ(image.GetLookNameForCode(c.code), FixedProfileNames::Name(c.monochrome)) << c.code;
    }
    EXPECT_EQ(FixedProfileNames::Name(F::kWeddingLook), "Talvo TLX Wedding Look");
}

// A look whose file was not loaded falls back to the product look.
TEST_F(ImageLooksTest, AMissingLookFallsBackToTheProductLook) {
    imagingtest::CopyColorFolder(scratch_.Path(), {"TLXWeddingLook.icm"});
    ColorEngine* engine = EngineOver(scratch_.Path());
    ASSERT_NE(engine, nullptr);
    ASSERT_FALSE(FixedProfileNames::Name(FixedProfile::kProductLook).empty());
    ASSERT_TRUE(FixedProfileNames::Name(FixedProfile::kWeddingLook).empty());
    MinimalImage image(FilePathSpec(scratch_ / "a.dcr"));
    EXPECT_EQ(image.GetLookNameForCode(6), FixedProfileNames::Name(FixedProfile::kProductLook));
}

TEST_F(ImageLooksTest, TheColourSpaceProfileIsTheEnginesProfileOfThatName) {
    ASSERT_NE(EngineOver(imagingtest::ColorFolder()), nullptr);
    MinimalImage image(FilePathSpec(scratch_ / "a.dcr"));
    OrxRef<ColorProfile> profile;
    image.GetColorSpaceProfile(profile);
    EXPECT_FALSE(profile) << "no name";
    image.SetColorSpaceName(FixedProfileNames::Name(FixedProfile::kProPhotoRgb));
    image.GetColorSpaceProfile(profile);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->Name(), "Talvo ProPhoto RGB");
}

// A grayscale look counts for linear rendering only on an image that offers no colour mode.
TEST_F(ImageLooksTest, CheckColorModeWithAGrayscaleLook) {
    ColorEngine* engine = EngineOver(imagingtest::ColorFolder());
    ASSERT_NE(engine, nullptr);
    ImageProcessParam grayscale;
    grayscale.lookName = engine->GetGrayscaleLookNames().at(0);
    SizedImage image(FilePathSpec(scratch_ / "a.dcr"));
    image.colorModes = {2, 0, 1};
    EXPECT_FALSE(image.CheckColorMode(grayscale, 1));
    EXPECT_TRUE(image.CheckColorMode(grayscale, 0));
    image.colorModes = {2, 1};
    EXPECT_TRUE(image.CheckColorMode(grayscale, 1));
}

}  // namespace
