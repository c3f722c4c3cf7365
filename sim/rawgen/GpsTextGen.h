#pragma once
// GPS receiver output as a camera writes it into the image description: NMEA 0183 GLL and GGA
// sentences, and the receiver record tagged PLGR whose position and altitude are hexadecimal
// IEEE singles (latitude and longitude in radians x 4, altitude in metres x 4) with the byte
// pairs in the order 2, 3, 0, 1 of the little-endian number.
#include <string>

namespace rawgen {

struct GllFields {
    std::string latitude = "4916.45";
    std::string northSouth = "N";
    std::string longitude = "12311.12";
    std::string eastWest = "W";
    std::string time = "225444";
    std::string status = "A";
};

struct GgaFields {
    std::string time = "123519";
    std::string latitude = "4807.038";
    std::string northSouth = "N";
    std::string longitude = "01131.000";
    std::string eastWest = "E";
    std::string quality = "1";
    std::string satellites = "08";
    std::string hdop = "0.9";
    std::string altitude = "545.4";
    std::string altitudeUnit = "M";
    std::string geoid = "46.9";
    std::string geoidUnit = "M";
};

// "$GPGLL,..." without a checksum, as the receivers of these cameras send it.
std::string GllSentence(const GllFields& fields);
// "$GPGGA,...,*hh" with the NMEA checksum.
std::string GgaSentence(const GgaFields& fields);
// "PLGR" and 88 further characters: the three numbers at offsets 44, 52 and 84.
std::string ReceiverRecord(double latitudeDegrees, double longitudeDegrees, double altitudeMetres);

}  // namespace rawgen
