#pragma once
// Finds and opens the flat-field calibration file of a camera model in its folder. The name is
// matched without regard to ASCII case, as every path of the program is, but the folder is not
// listed for it: the name as built is opened directly, and only when no file has that exact
// spelling is the folder listed once to find another spelling. What a listing found (a
// spelling, or that there is none) is kept, process-wide, for as long as the folder is not
// changed (its modification time stays), so the flat field's many opens of one picture (every
// strip of every render, every thumbnail) list a folder of thousands of pictures at most once.
#include <cstdint>
#include <string>

#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkFile;

class CalibrationFileLookup {
public:
    // Opens folder + name for reading; the SdkFile status of the open (2 when no spelling of
    // the name is there).
    static SdkStatus Open(const std::string& folder, const std::string& name, SdkFile& file);
    // How many times a folder was listed, for tests.
    static uint64_t FolderListings();
};

}  // namespace TethrixSdk
