// What a camera raw image reads at its first open: capture time, geometry, identity, the
// temperature and last values, texts, the value that steers renders, and levels; and what
// becomes of attributes that are missing, refused, short or without their NUL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "tests/camera_images/proimage/ProImageFixture.h"

namespace {

using namespace PictavelCore;
using proimagetest::kCaption;
using proimagetest::ProImageFixture;

class LoadAttributes : public ProImageFixture {
protected:
    OrxRef<ProImage> OpenedWith(const std::string& preset, const proimagetest::AttributeChange& change) {
        return Opened(File(preset, change, "X" + std::to_string(++files_) + ".DCR"));
    }
    int files_ = 0;
};

// Sets the process time zone to POSIX rules while it lives.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* rule) {
        const char* old = std::getenv("TZ");
        previous_ = old ? old : "";
        setenv("TZ", rule, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        setenv("TZ", previous_.c_str(), 1);
        tzset();
    }

private:
    std::string previous_;
};

constexpr const char* kIptcWarning = "WARNING: original IPTC data format was invalid.";

// The texts of a record's data sets, its version left out.
std::vector<std::string> DataSetTexts(IPTCNAARecord2& record) {
    std::vector<std::string> texts;
    int32_t index = 0;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    for (bool more = record.GetFirstDataSet(index, data, size); more; more = record.GetNextDataSet(index, data, size))
        if (index != IPTCNAARecord2::kRecordVersion) texts.emplace_back(data, data + size);
    return texts;
}

int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return timegm(&tm);
}

TEST_F(LoadAttributes, TheFirstOpenReadsIdentityGeometryAndMetadata) {
    OrxRef<ProImage> image = Opened(File("zeta_2048", {}, "Y12Z3456.DCR", 3000, 40));
    EXPECT_EQ(image->GetCaptureTime(), Utc(2026, 1, 1, 12, 0, 0));
    EXPECT_EQ(image->GetDateText(), "2026:01:01 12:00:00");
    EXPECT_EQ(image->GetImageRect(), PTRect(0, 0, 2999, 39));
    EXPECT_EQ(image->GetThumbnailRect(), PTRect(0, 0, 249, 2)) << "3000 x 40 by a factor of 12";
    const auto resolutions = image->GetResolutions();
    ASSERT_EQ(resolutions.size(), 2u);
    EXPECT_EQ(resolutions.at(1), PTRect(0, 0, 2999, 39));
    EXPECT_EQ(resolutions.at(2), PTRect(0, 0, 1499, 19));
    EXPECT_EQ(image->GetSerialNumber(), "SN0001");
    EXPECT_EQ(image->GetProcessParam().profileText, "SN0001");
    EXPECT_FALSE(image->GetMarkFlag());
    EXPECT_TRUE(image->HasWhitePoint()) << "321 makes a temperature-based body";
    EXPECT_TRUE(image->HasLastValue());
    EXPECT_EQ(image->GetComment(), "");
    EXPECT_EQ(image->GetImprintText(), "Talvo TLX");
    EXPECT_TRUE(image->HasLevelLimits());
    EXPECT_EQ(image->GetLevelLimits(), (Image::Triple32{0, 128, 255}));
    EXPECT_EQ(image->GetLevelValue(), 128);
    EXPECT_FLOAT_EQ(image->GetLevelGap(), 2.0f);
    EXPECT_EQ(image->GetCameraText(), "Talvo");
    EXPECT_EQ(image->GetBytesPerSample(), 2);
    EXPECT_EQ(image->GetOpenTime(), clock_.WallSeconds());
    image->AddRightsTextToIPTC();
    int32_t index = 0;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    bool rights = false;
    for (bool more = image->GetIPTCRecord().GetFirstDataSet(index, data, length); more;
         more = image->GetIPTCRecord().GetNextDataSet(index, data, length))
        rights |= index == IPTCNAARecord2::kCopyrightNotice && std::string(data, data + length) == "(c) Talvo Studio";
    EXPECT_TRUE(rights) << "the rights text of 524";

    // 1953 is kept and reset in the plug-in; 1952 is set. Nothing else is written by an open.
    const auto journal = Journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].id, 1953);
    EXPECT_EQ(journal[0].type, 2);
    EXPECT_EQ(journal[0].bytes, (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(journal[1].id, 1952);

    // A second open reads nothing again.
    image->Close();
    ASSERT_EQ(image->Open(), 0);
    EXPECT_EQ(Journal().size(), 2u);
}

TEST_F(LoadAttributes, ARequiredAttributeThatIsMissingRefusedOrZeroFailsTheOpen) {
    struct Case {
        const char* name;
        proimagetest::AttributeChange change;
        const char* fault;
    };
    const Case cases[] = {
        {"525 date", [](auto& a) { a.Remove(525); }, nullptr},
        {"401 width", [](auto& a) { a.Remove(401); }, nullptr},
        {"402 height refused", {}, "QLNXGetAttributeValue:402=400x1"},
        {"401 width 0", [](auto& a) { a.AddInt32(401, 0); }, nullptr},
        {"401 width 65536 (low 16 bits 0)", [](auto& a) { a.AddInt32(401, 65536); }, nullptr},
        {"530 levels", [](auto& a) { a.Remove(530); }, nullptr},
        {"403 reduced width while 530 lists 1", [](auto& a) { a.Remove(403); }, nullptr},
        {"404 reduced height 0", [](auto& a) { a.AddInt32(404, 0); }, nullptr},
        {"405 thumbnail width", [](auto& a) { a.Remove(405); }, nullptr},
        {"406 thumbnail height 0", [](auto& a) { a.AddInt32(406, 0); }, nullptr},
        {"526 camera file name", [](auto& a) { a.Remove(526); }, nullptr},
        {"501 serial refused", {}, "QLNXGetAttributeValue:501=113x1"},
        {"1921 mark", [](auto& a) { a.Remove(1921); }, nullptr},
        {"1921 mark short", [](auto& a) { a.AddInt32s(1921, 1, {}); }, nullptr},
        {"1900 IPTC refused after its info",
         [](auto& a) {
             a.AddBytes(1900, {0x1C, 2, 0, 0, 2, 0, 3});
         },
         "QLNXGetAttributeValue:1900=113x1"},
        {"1905 comment refused after its info", {}, "QLNXGetAttributeValue:1905=113x1"},
        // A text or byte block declared with wider elements would overrun a buffer sized in bytes.
        {"526 camera file name declared as four int32",
         [](auto& a) {
             a.AddInt32s(526, 2, {0x41414141, 0x41414141, 0x41414141, 0x41414141});
         },
         nullptr},
        {"1900 IPTC declared as two int32",
         [](auto& a) {
             a.AddInt32s(1900, 2, {0x0002021C, 0x00030002});
         },
         nullptr},
    };
    for (const auto& c : cases) {
        if (c.fault) {
            ASSERT_EQ(sim.Fault(c.fault), 0);
        }
        OrxRef<ProImage> image = Image(File("zeta_2048", c.change, "R" + std::to_string(++files_) + ".DCR"));
        EXPECT_EQ(image->Open(), 1701) << c.name;
        EXPECT_EQ(sim.LiveRefs(), 0) << c.name;
        sim.ClearFaults();
    }
}

TEST_F(LoadAttributes, OptionalAttributesFallBack) {
    {
        OrxRef<ProImage> image = OpenedWith("zeta_2048", [](auto& a) {
            a.Remove(321);
            a.Remove(1970);
            a.Remove(1905);
            a.Remove(531);
            a.Remove(1961);
        });
        EXPECT_FALSE(image->HasWhitePoint());
        EXPECT_FALSE(image->HasLastValue());
        EXPECT_EQ(image->GetComment(), "");
        EXPECT_EQ(image->GetImprintText(), "");
        EXPECT_FALSE(image->HasLevelLimits()) << "all five level attributes or none";
        EXPECT_FLOAT_EQ(image->GetLevelGap(), 0.01f);
    }
    {
        OrxRef<ProImage> image = OpenedWith("zeta_2048", [](auto& a) {
            a.AddInt16s(321, 17, {0, 5000});  // short
            a.Remove(1972);
        });
        EXPECT_FALSE(image->HasWhitePoint()) << "a short triple is no triple";
        EXPECT_FALSE(image->HasLastValue()) << "1970 without 1972";
    }
    {
        // No NUL anywhere in the stored texts: they end with their bytes, and nothing is read past them.
        OrxRef<ProImage> image = OpenedWith("zeta_2048", [](auto& a) {
            a.AddBytes(1905, {'n', 'o', ' ', 'n', 'u', 'l'});
            a.AddBytes(526, {'Y', '1', '2', 'Z', '3', '4', '5', '6'});
        });
        EXPECT_EQ(image->GetComment(), "no nul");
        EXPECT_TRUE(image->BelongsToImage(FilePathSpec(scratch_ / "X12X3456.WAV")));
    }
    {
        // 1953 of another type is not read and not reset; 0 is not reset either.
        const size_t before = Journal().size();
        OrxRef<ProImage> image = OpenedWith("zeta_2048", [](auto& a) { a.AddBytes(1953, {1, 2, 3, 4, 5}); });
        OrxRef<ProImage> zero = OpenedWith("zeta_2048", [](auto& a) { a.AddInt32(1953, 0); });
        const auto ids = WrittenIds();
        EXPECT_EQ(std::vector<int32_t>(ids.begin() + long(before), ids.end()), (std::vector<int32_t>{1952, 1952}));
    }
}

TEST_F(LoadAttributes, TheReducedImageIsThereOnlyWhenTheLevelListHoldsOne) {
    OrxRef<ProImage> without = OpenedWith("d1x_1824", [](auto& a) { a.AddInt32s(530, 2, {0, 2}); });
    EXPECT_EQ(without->GetResolutions().size(), 1u);
    OrxRef<ProImage> with = OpenedWith("d1x_1824", [](auto& a) {
        a.AddInt32s(530, 2, {2, 1});
        a.AddInt32(401, 3000);
        a.AddInt32(403, 1001);
        a.AddInt32(404, 10);
    });
    const auto resolutions = with->GetResolutions();
    ASSERT_EQ(resolutions.size(), 2u);
    EXPECT_EQ(resolutions.at(3), PTRect(0, 0, 1000, 9)) << "3000 / 1001 rounds to 3";
}

TEST_F(LoadAttributes, CaptureTimesComeFromValidDatesInTheLocalZoneWithoutSummerTime) {
    struct Case {
        const char* name;
        std::vector<uint8_t> date;  // the bytes of 525
        int64_t utc;                // what the date means in UTC
    };
    auto text = [](const std::string& s) {
        std::vector<uint8_t> b(s.begin(), s.end());
        b.push_back(0);
        return b;
    };
    const int64_t fallback = Utc(1990, 1, 1, 0, 0, 0);  // the image's own date text
    const Case cases[] = {
        {"winter", text("2026:01:01 12:00:00"), Utc(2026, 1, 1, 12, 0, 0)},
        {"summer", text("2026:07:01 12:00:00"), Utc(2026, 7, 1, 12, 0, 0)},
        {"1985", text("1985:06:01 12:00:00"), fallback},
        {"month 13", text("2026:13:01 12:00:00"), fallback},
        {"30 February", text("2026:02:30 12:00:00"), fallback},
        {"ten characters", text("2026:01:01"), fallback},
        {"letters", text("2026:0A:01 12:00:00"), fallback},
        {"no NUL",
         {'2', '0', '2', '6', ':', '0', '1', ':', '0', '2', ' ', '0', '3', ':', '0', '4', ':', '0', '5'},
         Utc(2026, 1, 2, 3, 4, 5)},
        {"an empty text", text(""), fallback},
    };
    struct Zone {
        const char* rule;
        int64_t standardOffset;  // local standard time minus UTC
    };
    for (const Zone& zone : {Zone{"UTC0", 0}, Zone{"CET-1CEST,M3.5.0,M10.5.0/3", 3600}}) {
        const ScopedTimeZone tz(zone.rule);
        for (const auto& c : cases) {
            OrxRef<ProImage> image = OpenedWith("d1x_1824", [&](auto& a) { a.AddBytes(525, c.date); });
            EXPECT_EQ(image->GetCaptureTime(), c.utc - zone.standardOffset) << zone.rule << " " << c.name;
        }
        OrxRef<ProImage> none = OpenedWith("d1x_1824", [](auto& a) { a.AddBytes(525, {}); });
        EXPECT_EQ(none->GetCaptureTime(), 1) << "nothing delivered";
    }
}

// A plug-in may report counts far beyond the bytes it holds. Texts are read within what a
// text can hold and an IPTC block beyond what a record can hold is not read: the open stays
// quick and takes what is there.
TEST_F(LoadAttributes, CountsBeyondWhatTheAttributeCanHoldAreBoundedBeforeAnyBuffer) {
    constexpr uint32_t kHundredMillion = 100000000;
    auto overstated = [](uint32_t id, const std::string& text) {
        return simraw::SimRawAttribute{id, QLNX_IMAGE_BYTES, kHundredMillion,
                                       std::vector<uint8_t>(text.c_str(), text.c_str() + text.size() + 1)};
    };
    const ScopedTimeZone utc("UTC0");
    OrxRef<ProImage> image = OpenedWith("d1x_1824", [&](auto& a) {
        a.Add(overstated(525, "2026:03:04 05:06:07"));
        a.Add(overstated(1905, "Harbour at dawn"));
        a.Add(overstated(1900, "not a block"));
    });
    EXPECT_EQ(image->GetCaptureTime(), Utc(2026, 3, 4, 5, 6, 7));
    EXPECT_EQ(image->GetComment(), "Harbour at dawn");
    EXPECT_EQ(DataSetTexts(image->GetIPTCRecord()), std::vector<std::string>{kIptcWarning});
}

TEST_F(LoadAttributes, AnIptcBlockIsTakenOrReplacedByAWarning) {
    IPTCNAARecord2 record;
    record.Init();
    record.AddDataSet(kCaption, "Caption", 7);
    const uint8_t* block = nullptr;
    uint16_t length = 0;
    ASSERT_TRUE(record.GetBlock(block, length));
    const std::vector<uint8_t> bytes(block, block + length);
    OrxRef<ProImage> good = OpenedWith("d1x_1824", [&](auto& a) { a.AddBytes(1900, bytes); });
    EXPECT_TRUE(good->GetIPTCRecord().IsEqual(record));

    OrxRef<ProImage> bad = OpenedWith("d1x_1824", [](auto& a) { a.AddBytes(1900, {0x1C, 2, 5, 0xFF, 0xFF, 'x'}); });
    EXPECT_EQ(DataSetTexts(bad->GetIPTCRecord()), std::vector<std::string>{kIptcWarning});
}

}  // namespace
