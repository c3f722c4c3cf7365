#pragma once
// The six kinds of body whose pictures the simulated plug-ins serve, as the attribute tables
// their SimRaw files carry. Together they reach every branch with which a camera raw image
// turns the stored settings into parameter sets:
//   d1x_1824        third generation, colour, balance presets, custom and automatic balance
//   d2mono_1889     third generation, monochrome, no camera balance, balance mode 7
//   zeta_2048       fourth generation, temperature-based, setting values 5/6/7 with their
//                   lists, levels, last values, model text "TLX Pro ZETA"
//   theta_2050      as zeta, without 1955 and with three entries in 1969
//   omniback_16384  digital back, without 1811 and 1841
//   reader          a file of the image-reader plug-in
#include <cstdint>
#include <string>
#include <vector>

#include "tools/simraw/SimRawAttributes.h"
#include "tools/simraw/SimRawWriter.h"

namespace simraw {

// What differs from one picture of a body to the next.
struct SimRawIdentity {
    std::string fileName = "SIM00001.DCR";
    std::string serial = "SN0001";
    std::string firmware = "1.0.0";
    int32_t number = 1;
};

class SimRawPresets {
public:
    static const std::vector<std::string>& Names();
    static bool Exists(const std::string& name);
    // The model of the TIFF tag 272 of the preset's pictures.
    static std::string Model(const std::string& name);
    // The attribute table of a picture of the preset: the identity and geometry of the
    // picture, then the body's own values. An unknown preset gives the standard attributes.
    static SimRawAttributes Attributes(const std::string& name, const SimRawPicture& picture,
                                       const SimRawIdentity& identity);
};

}  // namespace simraw
