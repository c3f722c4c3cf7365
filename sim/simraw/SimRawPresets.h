#pragma once
// The six kinds of body whose pictures the simulated plug-ins serve, as the attribute tables
// their SimRaw files carry. Together they reach every branch with which a camera raw image
// turns the stored settings into parameter sets:
//   d1x_1824        third generation, colour, balance presets, custom and automatic balance,
//                   the portrait look
//   d2mono_1889     third generation, monochrome, no camera balance, balance mode 7, a setting
//                   value list with a value that is none
//   zeta_2048       fourth generation, temperature-based, setting values 5/6/7 with their
//                   lists, levels, last values, model text "TLX Pro ZETA", balance mode stored
//                   in 1857, an automatic exposure outside the exposure range
//   theta_2050      as zeta, without 1955, with three entries in 1969, the automatic balance
//                   mode stored in 1840 only, no automatic exposure
//   omniback_16384  digital back, without 1811, 1841, 1842, the capture look and the settings
//                   text, no custom balance, and no automatic balance (1850 and 1843 absent)
//   reader          a file of the image-reader plug-in, without the automatic triple
#include <cstdint>
#include <string>
#include <vector>

#include "sim/simraw/SimRawAttributes.h"
#include "sim/simraw/SimRawWriter.h"

namespace simraw {

// What differs from one picture of a body to the next.
struct SimRawIdentity {
    std::string fileName = "SIM00001.DCR";
    std::string serial = "SN0001";
    std::string firmware = "1.0.0";
    int32_t number = 1;
};

struct SimRawSize {
    int32_t width = 240;
    int32_t height = 160;
};

class SimRawPresets {
public:
    static const std::vector<std::string>& Names();
    static bool Exists(const std::string& name);
    // The model of the TIFF tag 272 of the preset's pictures.
    static std::string Model(const std::string& name);
    // The size of the body's sensor: 6 to 16 megapixels (an unknown preset: 240 x 160).
    static SimRawSize SensorSize(const std::string& name);
    // False for a monochrome body.
    static bool Colour(const std::string& name);
    // The attribute table of a picture of the preset: the identity and geometry of the
    // picture, then the body's own values. An unknown preset gives the standard attributes.
    static SimRawAttributes Attributes(const std::string& name, const SimRawPicture& picture,
                                       const SimRawIdentity& identity);
};

}  // namespace simraw
