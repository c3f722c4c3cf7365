#include "sim/rawgen/GpsTextGen.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace rawgen {
namespace {

std::string Join(std::initializer_list<const std::string*> fields)
{
    std::string out;
    for (const std::string* field : fields) out += "," + *field;
    return out;
}

// The float's little-endian bytes 2, 3, 0, 1 as eight upper-case hex digits.
std::string RecordDigits(float value)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &value, sizeof bytes);
    char text[9];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", bytes[2], bytes[3], bytes[0], bytes[1]);
    return text;
}

}  // namespace

std::string GllSentence(const GllFields& f)
{
    return "$GPGLL" + Join({&f.latitude, &f.northSouth, &f.longitude, &f.eastWest, &f.time, &f.status});
}

std::string GgaSentence(const GgaFields& f)
{
    const std::string body = "GPGGA" +
                             Join({&f.time, &f.latitude, &f.northSouth, &f.longitude, &f.eastWest, &f.quality,
                                   &f.satellites, &f.hdop, &f.altitude, &f.altitudeUnit, &f.geoid, &f.geoidUnit}) +
                             ",,";
    uint8_t checksum = 0;
    for (char c : body) checksum ^= static_cast<uint8_t>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X", checksum);
    return "$" + body + tail;
}

std::string ReceiverRecord(double latitudeDegrees, double longitudeDegrees, double altitudeMetres)
{
    std::string record = "PLGR";
    record.resize(92, '0');
    const auto radiansTimesFour = [](double degrees) {
        return static_cast<float>(degrees * std::numbers::pi / 180.0 * 4.0);
    };
    record.replace(44, 8, RecordDigits(radiansTimesFour(latitudeDegrees)));
    record.replace(52, 8, RecordDigits(radiansTimesFour(longitudeDegrees)));
    record.replace(84, 8, RecordDigits(static_cast<float>(altitudeMetres * 4.0)));
    return record;
}

}  // namespace rawgen
