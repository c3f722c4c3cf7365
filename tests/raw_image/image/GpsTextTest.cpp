// GPS text of the image description: sentences and receiver records turned into display
// lines, put back into the description, and dated.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "raw_image/image/GpsText.h"
#include "sim/rawgen/GpsTextGen.h"

using namespace TethrixSdk;

namespace {

using rawgen::GgaFields;
using rawgen::GgaSentence;
using rawgen::GllFields;
using rawgen::GllSentence;

// The display lines of a receiver record, from the position the record was made of: the
// float the record holds, turned back into degrees, whole degrees and minutes.
std::string RecordLines(double latitude, double longitude, double altitude)
{
    const auto angle = [](const char* label, double degrees, const char* positive, const char* negative) {
        const float stored = static_cast<float>(degrees * std::numbers::pi / 180.0 * 4.0);
        const double back = static_cast<double>(stored) / 4.0 * 180.0 / std::numbers::pi;
        const double whole = std::trunc(back);
        char text[64];
        std::snprintf(text, sizeof text, "%s%.0f%07.4f%s", label, std::fabs(whole), std::fabs(back - whole) * 60,
                      back >= 0 ? positive : negative);
        return std::string(text);
    };
    char alt[64];
    std::snprintf(alt, sizeof alt, "Alt: %8.2fm\r", static_cast<double>(static_cast<float>(altitude * 4.0)) / 4.0);
    return angle("Lat: ", latitude, ",N\r", ",S\r") + angle("Lon: ", longitude, ",E\r", ",W\r") + alt;
}

TEST(GpsText, SentencesAndRecordsGiveTheirDisplayLines)
{
    GllFields precise;
    precise.latitude = "4916.4500";
    precise.longitude = "12311.1200";
    precise.time = "225444.00";
    GllFields emptyFirst;
    emptyFirst.latitude = "";
    GgaFields noTime;
    noTime.time = "";
    GgaFields noTimeNoLatitude = noTime;
    noTimeNoLatitude.latitude = "";
    GgaFields emptyHdop;
    emptyHdop.hdop = "";
    const std::string record = rawgen::ReceiverRecord(-33.8568, 151.2153, 58.25);
    const std::string recordLines = RecordLines(-33.8568, 151.2153, 58.25);

    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> display;
    };
    const Case cases[] = {
        {"GLL of 35 characters", GllSentence({}), "Lat: 4916.45,N\rLon: 12311.12,W\rUTC: ******\r"},
        {"GLL of 42 characters", GllSentence(precise), "Lat: 4916.4500,N\rLon: 12311.1200,W\rUTC: 225444.00,A\r"},
        {"GLL behind other text", "A12 note " + GllSentence({}), "Lat: 4916.45,N\rLon: 12311.12,W\rUTC: ******\r"},
        {"GLL with an empty first field", GllSentence(emptyFirst), std::nullopt},
        {"GLL without its longitude side", "$GPGLL,4916.45,N,12311.12", std::nullopt},
        {"GSGLL of a combined receiver", "$GPSGLL,4916.45,N,12311.12,W,225444,A",
         "Lat: 4916.45,N\rLon: 12311.12,W\rUTC: ******\r"},
        {"GGA", GgaSentence({}), "UTC: 123519\rLat: 4807.038,N\rLon: 01131.000,E\rAlt: 545.4,M\r"},
        {"GGA without time", GgaSentence(noTime), "\rLat: 4807.038,N\rLon: 01131.000,E\rAlt: 545.4,M\r"},
        {"GGA without time and latitude", GgaSentence(noTimeNoLatitude), std::nullopt},
        {"GGA with an empty dilution", GgaSentence(emptyHdop),
         "UTC: 123519\rLat: 4807.038,N\rLon: 01131.000,E\rAlt: 545.4,M\r"},
        {"another sentence", "$GPRMC,123519,A,4807.038,N,01131.000,E", std::nullopt},
        {"a record behind a dollar without GP", "$PXYZ " + record, recordLines},
        {"a record alone", "lens 50mm " + record, recordLines},
        {"GLL with time and a record", GllSentence(precise) + " " + record,
         "Lat: 4916.4500,N\rLon: 12311.1200,W\rUTC: 225444.00,A\r" + recordLines},
        {"a record of 91 characters", record.substr(0, 91), std::nullopt},
        {"plain text", "Studio frame 12\n", std::nullopt},
        {"nothing behind the first zero counts", std::string("A1") + '\0' + GllSentence({}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatGpsText(c.text), c.display);
    }
}

TEST(GpsText, NegativeRecordAnglesGiveSouthAndWest)
{
    const std::optional<std::string> display = FormatGpsText(rawgen::ReceiverRecord(-12.5, -45.25, -3));
    ASSERT_TRUE(display);
    EXPECT_EQ(display->substr(0, 7), "Lat: 12");
    EXPECT_NE(display->find(",S\r"), std::string::npos);
    EXPECT_NE(display->find("Lon: 45"), std::string::npos);
    EXPECT_NE(display->find(",W\r"), std::string::npos);
    EXPECT_NE(display->find("Alt:    -3.00m\r"), std::string::npos);
}

TEST(GpsText, DisplayTextIsCutAt254Characters)
{
    GllFields wide;
    wide.latitude = std::string(300, '1');
    const std::optional<std::string> display = FormatGpsText(GllSentence(wide));
    ASSERT_TRUE(display);
    EXPECT_EQ(display->size(), 254u);
    EXPECT_EQ(display->substr(0, 6), "Lat: 1");
}

TEST(GpsText, InsertKeepsTheSecondStringWithinTheDescription)
{
    struct Case {
        const char* name;
        std::string description;
        std::string display;
        std::string expected;
    };
    const std::string z(1, '\0');
    const Case cases[] = {
        {"display and second string", "A1 $GPGLL,1,N,2,W" + z + "cam" + z + "xxxxxxxxxx", "Lat: 1\rLon: 2\r",
         "A1 Lat: 1\rLon: 2\r" + z + "cam" + std::string(11, '\0')},
        {"no sentence: line feeds only", "line1\nline2" + z + "x\n", "unused", "line1\rline2" + z + "x\r"},
        {"no zero byte: no second string", "A1 $GPGLL,1,N,2,W1234567", "Lat: 1\r",
         "A1 Lat: 1\r" + std::string(14, '\0')},
        {"display longer than the room", "A $GP" + z, "Lat: 4916.45,N\r", "A Lat" + z},
        {"record", "X PLGR0000" + z, "Alt: 1\n", "X Alt: 1\r" + z + z},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(c.description.begin(), c.description.end());
        InsertGpsText(bytes.data(), bytes.size(), c.display);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.expected);
    }
}

TEST(GpsText, DatedTextTakesTheCaptureTimeAndTheNonEmptyLines)
{
    const uint16_t time[9] = {5, 4, 3, 2, 0, 101, 0xFFFF, 0xFFFF, 0xFFFF};  // 2001-01-02 03:04:05
    EXPECT_EQ(FormatGpsDateTime(time, "Lat: a\r\rLon: b\nUTC: c\r"),
              "Date: 01/02/2001  Time: 03:04:05  Lat: a  Lon: b  UTC: c");
    EXPECT_EQ(FormatGpsDateTime(time, ""), "Date: 01/02/2001  Time: 03:04:05");
}

}  // namespace
