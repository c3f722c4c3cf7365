#pragma once
// The command line of tethrix-export: every option checked (whole numbers in their range, the
// words each option takes, an output name whose extension says TIFF or JPEG), each refusal a
// sentence that names the option, and the help that lists every option with its values and
// default.
#include <cstdint>
#include <string>
#include <vector>

#include "camera_images/export/ExportImage.h"
#include "foundation/PTRect.h"

namespace PictavelCore {

struct ExportToolOptions {
    std::string in, out;
    bool jpeg = false;
    int32_t driver = 0;  // ProImage's driver kinds; set by the parser
    int32_t bytesPerSample = 1;
    int32_t colourMode = 1;
    std::string profile, profileFile;
    bool embed = true;
    ExportSettings settings;
    int32_t quality = 0;
    bool imprint = false;
    bool progress = false;
    int32_t rotation = -1;  // 0, 90, 180 or 270; -1: the picture's own
    bool cropGiven = false;
    PTRect crop;  // in the turned picture, inclusive
};

class ExportCommandLine {
public:
    static constexpr int32_t kMaxResolution = 65535;  // what the JPEG density and resolution fields hold
    static constexpr int32_t kMaxPercent = 1000000;
    static constexpr int32_t kMaxBoxSide = 18000;
    static constexpr int32_t kMaxCropCoordinate = 1000000;

    enum class Outcome { kExport, kHelp, kRefused };

    // Reads argv; on kRefused, `why` says what was wrong.
    static Outcome Parse(const std::vector<std::string>& arguments, ExportToolOptions& options, std::string& why);
    static std::string Help();
    // A whole decimal number from min to max and nothing else (no sign, blank or unit).
    static bool ParseWhole(const std::string& text, int64_t min, int64_t max, int32_t& value);

private:
    static bool TakeOption(const std::vector<std::string>& arguments, size_t& i, ExportToolOptions& o, std::string& why,
                           bool& bitsGiven, bool& qualityGiven, std::string& format);
    static bool ParseScale(const std::string& value, ExportSettings& settings, std::string& why);
    static bool ParseCrop(const std::string& value, PTRect& crop, std::string& why);
    static bool Finish(ExportToolOptions& o, const std::string& format, bool bitsGiven, bool qualityGiven,
                       std::string& why);
};

}  // namespace PictavelCore
