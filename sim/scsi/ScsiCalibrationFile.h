#pragma once
// The flat-field calibration file that a SCSI body's software puts on the computer beside the
// pictures it copies there. The SDK develops a picture of the largest sensor (3072 x 2048) only
// with it: it looks for it by name in the picture's folder, or in the folder a client names for
// the image (DCSetProcessingDirectory). Its name is that of the body's pictures' second model
// text ("TLXE3 body") cut to eight bytes, then ".cal": "TLXE3 bo.cal". Its gains are all 1.0, as
// the studio's charts are made without any fall-off to correct.
#include <cstdint>
#include <string>
#include <vector>

namespace simscsi {

class ScsiCalibrationFile {
public:
    // The file's name for the body `model` (empty when the name would not be a plain one).
    static std::string NameFor(const std::string& model);
    // The file's bytes: a 256-byte header and a gain of 1.0 for every sample position.
    static std::vector<uint8_t> Bytes();
    // Where the studio puts the files when a scene names no folder: "calibration" beside the
    // user's picture cache ($XDG_CACHE_HOME/tethrix/calibration, else ~/.cache/...); empty when
    // there is no cache folder.
    static std::string DefaultFolder();
    // Puts the file of `model` into `folder` (made when missing), whole or not at all, unless a
    // file of that name is there already: a file that stands there is never replaced. False,
    // told on stderr, when it could not be put there.
    static bool Install(const std::string& folder, const std::string& model);
};

}  // namespace simscsi
