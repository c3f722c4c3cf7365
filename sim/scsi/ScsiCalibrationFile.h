#pragma once
// The flat-field calibration file that a SCSI body's software puts on the computer beside the
// pictures it copies there. The SDK develops a picture of the largest sensor (3072 x 2048) only
// with it: it looks for it by name in the picture's folder, or in the folder a client names for
// the image (DCSetProcessingDirectory). Its name is that of the body's pictures' second model
// text ("TLXE3 body") cut to eight bytes, then ".cal": "TLXE3 bo.cal". Its gains are those a maker
// measures behind a lens: the lens's fall-off and each pixel's own response, corrected. The
// body's charts carry both, as a sensor records them (rawgen::StudioChart::Family0Builder), so a
// chart develops flat through the file, and a develop that skips the flat field, or applies it at
// the wrong place, shows (darker toward the corners).
#include <cstdint>
#include <string>
#include <vector>

#include "sim/rawgen/StudioChart.h"

namespace simscsi {

class ScsiCalibrationFile {
public:
    // The sensor whose pictures need the file: the largest (3072 x 2048).
    static constexpr uint8_t kSensorCode = rawgen::StudioChart::kCalibratedSensor;

    // The file's name for the body `model` (empty when the name would not be a plain one).
    static std::string NameFor(const std::string& model);
    // The file's bytes for a body of `model` with a colour sensor or not
    // (rawgen::StudioChart::Family0Calibration): a 256-byte header and the body's own gains
    // (seeded by the model) for every sample position of its sensor. For a monochrome sensor the
    // usual 196,864-byte file, one gain a column in each band of 32 rows; for a colour sensor four
    // gains a column pair in each band, in a file of 399,616 bytes.
    static std::vector<uint8_t> Bytes(const std::string& model, bool colour);
    // Where the studio puts the files when a scene names no folder: "calibration" beside the
    // user's picture cache ($XDG_CACHE_HOME/tethrix/calibration, else ~/.cache/...); empty when
    // there is no cache folder.
    static std::string DefaultFolder();
    // Puts the file of `model` into `folder` (made when missing), whole or not at all, unless a
    // file of that name is there already: a file that stands there is never replaced (so of two
    // bodies of one model, the first one's stays). False, told on stderr, when it could not be
    // put there.
    static bool Install(const std::string& folder, const std::string& model, bool colour);
};

}  // namespace simscsi
