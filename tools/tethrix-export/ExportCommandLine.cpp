#include "tools/tethrix-export/ExportCommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "camera_images/proimage/ProImage.h"

namespace PictavelCore {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// "tiff", "jpeg", or empty for an extension that names neither.
std::string FormatOfName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return std::string();
    const std::string extension = Lower(name.substr(dot + 1));
    if (extension == "tif" || extension == "tiff") return "tiff";
    if (extension == "jpg" || extension == "jpeg") return "jpeg";
    return std::string();
}

bool Refuse(std::string& why, const std::string& text) {
    why = text;
    return false;
}

}  // namespace

bool ExportCommandLine::ParseWhole(const std::string& text, int64_t min, int64_t max, int32_t& value) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    int64_t parsed = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, parsed);
    if (error != std::errc() || at != end || parsed < min || parsed > max) return false;
    value = int32_t(parsed);
    return true;
}

bool ExportCommandLine::ParseScale(const std::string& value, ExportSettings& s, std::string& why) {
    const std::string usage = "--scale takes percent:N (N from 1 to " + std::to_string(kMaxPercent) +
                              ") or fill:WxH, fit:WxH, pad:WxH (W and H from 1 to " + std::to_string(kMaxBoxSide) +
                              "), not \"" + value + "\"";
    const size_t colon = value.find(':');
    if (colon == std::string::npos) return Refuse(why, usage);
    const std::string kind = value.substr(0, colon), rest = value.substr(colon + 1);
    s.scaling = true;
    if (kind == "percent") {
        s.scalingMode = ExportImage::kScaleByPercent;
        return ParseWhole(rest, 1, kMaxPercent, s.percent) || Refuse(why, usage);
    }
    if (kind == "fill")
        s.scalingMode = ExportImage::kScaleToFill;
    else if (kind == "fit")
        s.scalingMode = ExportImage::kScaleToFit;
    else if (kind == "pad")
        s.scalingMode = ExportImage::kScaleToFitAndPad;
    else
        return Refuse(why, usage);
    const size_t x = rest.find('x');
    if (x == std::string::npos) return Refuse(why, usage);
    return (ParseWhole(rest.substr(0, x), 1, kMaxBoxSide, s.boxWidth) &&
            ParseWhole(rest.substr(x + 1), 1, kMaxBoxSide, s.boxHeight)) ||
           Refuse(why, usage);
}

bool ExportCommandLine::ParseCrop(const std::string& value, PTRect& crop, std::string& why) {
    const std::string usage = "--crop takes LEFT,TOP,RIGHT,BOTTOM (whole numbers from 0 to " +
                              std::to_string(kMaxCropCoordinate) +
                              ", RIGHT not below LEFT, BOTTOM not below TOP), not \"" + value + "\"";
    int32_t corners[4] = {};
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t comma = value.find(',', start);
        if ((i < 3) == (comma == std::string::npos)) return Refuse(why, usage);
        const std::string part = value.substr(start, i < 3 ? comma - start : std::string::npos);
        if (!ParseWhole(part, 0, kMaxCropCoordinate, corners[i])) return Refuse(why, usage);
        start = comma + 1;
    }
    if (corners[2] < corners[0] || corners[3] < corners[1]) return Refuse(why, usage);
    // The writers take a crop of one column or one row for none at all and would write the
    // whole picture.
    if (corners[2] == corners[0] || corners[3] == corners[1])
        return Refuse(why, "--crop " + value + " is one pixel " + (corners[2] == corners[0] ? "wide" : "high") +
                               "; the writers cannot export a single column or row (they would write the whole "
                               "picture), so a crop takes at least 2 x 2 pixels");
    crop = PTRect(corners[0], corners[1], corners[2], corners[3]);
    return true;
}

bool ExportCommandLine::TakeOption(const std::vector<std::string>& args, size_t& i, ExportToolOptions& o,
                                   std::string& why, bool& bitsGiven, bool& qualityGiven, std::string& format) {
    const std::string& option = args[i];
    // The options without a value.
    if (option == "--no-embed") return o.embed = false, true;
    if (option == "--imprint") return o.imprint = true, true;
    if (option == "--progress") return o.progress = true, true;
    static const char* const withValue[] = {"--format",  "--driver",       "--bits",   "--colour-mode",
                                            "--profile", "--profile-file", "--scale",  "--resolution",
                                            "--unit",    "--quality",      "--rotate", "--crop"};
    if (std::find_if(std::begin(withValue), std::end(withValue), [&](const char* o) { return option == o; }) ==
        std::end(withValue))
        return Refuse(why, "unknown option " + option + " (tethrix-export --help lists them)");
    if (i + 1 >= args.size()) return Refuse(why, option + " needs a value");
    const std::string& v = args[++i];
    if (option == "--format") {
        if (v != "tiff" && v != "jpeg") return Refuse(why, "--format takes tiff or jpeg, not \"" + v + "\"");
        format = v;
    } else if (option == "--driver") {
        if (v == "gen3")
            o.driver = ProImage::kGen3Body;
        else if (v == "gen4")
            o.driver = ProImage::kGen4Body;
        else if (v == "omniback")
            o.driver = ProImage::kOmniBack;
        else
            return Refuse(why, "--driver takes gen3, gen4 or omniback, not \"" + v + "\"");
    } else if (option == "--bits") {
        if (v != "8" && v != "16") return Refuse(why, "--bits takes 8 or 16, not \"" + v + "\"");
        o.bytesPerSample = v == "16" ? 2 : 1;
        bitsGiven = true;
    } else if (option == "--colour-mode") {
        if (!ParseWhole(v, 0, 2, o.colourMode))
            return Refuse(
                why, "--colour-mode takes 0 (through the output profile), 1 (linear) or 2 (gray), not \"" + v + "\"");
    } else if (option == "--profile") {
        if (v.empty()) return Refuse(why, "--profile needs a profile name");
        o.profile = v;
    } else if (option == "--profile-file") {
        if (v.empty()) return Refuse(why, "--profile-file needs a path");
        o.profileFile = v;
    } else if (option == "--scale") {
        return ParseScale(v, o.settings, why);
    } else if (option == "--resolution") {
        if (!ParseWhole(v, 1, kMaxResolution, o.settings.resolution))
            return Refuse(why, "--resolution takes a whole number of pixels per unit from 1 to " +
                                   std::to_string(kMaxResolution) + ", not \"" + v + "\"");
    } else if (option == "--unit") {
        if (v != "inch" && v != "cm") return Refuse(why, "--unit takes inch or cm, not \"" + v + "\"");
        o.settings.resolutionUnit = v == "cm" ? 1 : 0;
    } else if (option == "--quality") {
        if (!ParseWhole(v, 0, 2, o.quality)) return Refuse(why, "--quality takes 0, 1 or 2, not \"" + v + "\"");
        qualityGiven = true;
    } else if (option == "--rotate") {
        if (v != "0" && v != "90" && v != "180" && v != "270")
            return Refuse(why, "--rotate takes 0, 90, 180 or 270, not \"" + v + "\"");
        ParseWhole(v, 0, 270, o.rotation);
    } else if (option == "--crop") {
        o.cropGiven = true;
        return ParseCrop(v, o.crop, why);
    }
    return true;
}

bool ExportCommandLine::Finish(ExportToolOptions& o, const std::string& format, bool bitsGiven, bool qualityGiven,
                               std::string& why) {
    const std::string named = FormatOfName(o.out);
    if (named.empty()) return Refuse(why, "OUT must end in .tif, .tiff, .jpg or .jpeg: \"" + o.out + "\"");
    if (!format.empty() && format != named)
        return Refuse(why, "--format " + format + " does not match the name \"" + o.out + "\"");
    o.jpeg = named == "jpeg";
    if (o.jpeg && bitsGiven && o.bytesPerSample != 1)
        return Refuse(why, "--bits 16 is for TIFF files; JPEG holds 8 bits");
    if (!o.jpeg && qualityGiven) return Refuse(why, "--quality is for JPEG files");
    if (!o.profile.empty() && !o.profileFile.empty()) return Refuse(why, "give --profile or --profile-file, not both");
    if (o.colourMode != 1 && o.profile.empty() && o.profileFile.empty())
        return Refuse(why, "--colour-mode " + std::to_string(o.colourMode) +
                               " renders through an output profile: name it with --profile or --profile-file");
    return true;
}

ExportCommandLine::Outcome ExportCommandLine::Parse(const std::vector<std::string>& args, ExportToolOptions& o,
                                                    std::string& why) {
    o.driver = ProImage::kGen4Body;
    std::vector<std::string> positional;
    bool bitsGiven = false, qualityGiven = false;
    std::string format;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") return Outcome::kHelp;
        if (args[i].rfind("-", 0) == 0 && args[i] != "-") {
            if (!TakeOption(args, i, o, why, bitsGiven, qualityGiven, format)) return Outcome::kRefused;
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) {
        why = "IN and OUT are needed, and nothing else (" + std::to_string(positional.size()) + " given)";
        return Outcome::kRefused;
    }
    o.in = positional[0];
    o.out = positional[1];
    return Finish(o, format, bitsGiven, qualityGiven, why) ? Outcome::kExport : Outcome::kRefused;
}

std::string ExportCommandLine::Help() {
    return "tethrix-export: writes a camera raw picture (SimRaw) as a TIFF or JPEG file.\n"
           "\n"
           "usage: tethrix-export [options] IN OUT\n"
           "  IN                    the camera raw picture\n"
           "  OUT                   the file to write; .tif or .tiff makes a TIFF file, .jpg or .jpeg a JPEG\n"
           "                        file. A file there is replaced only when the new one is complete,\n"
           "                        keeping its mode and, where allowed, its owner; a symbolic link there\n"
           "                        is written through. Anything but a regular file (a pipe, a device, a\n"
           "                        folder, a link to one, a loop of links) is refused.\n"
           "\n"
           "options (default in brackets):\n"
           "  --format tiff|jpeg    the format; must match OUT's extension [from OUT's extension]\n"
           "  --driver gen3|gen4|omniback\n"
           "                        the simulated camera driver that reads IN [gen4]\n"
           "  --bits 8|16           bits per sample of a TIFF file; JPEG is always 8 [8]\n"
           "  --colour-mode 0|1|2   0 renders through the output profile, 1 is the linear copy, 2 gray;\n"
           "                        0 and 2 need --profile or --profile-file; 0 needs a colour picture\n"
           "                        and an RGB profile, 2 takes an RGB or a gray one (\"Talvo Gray\") [1]\n"
           "  --profile NAME        the output profile, by the colour engine's name; a name it does not\n"
           "                        hold is refused in every colour mode [none]\n"
           "  --profile-file PATH   an ICC profile file, used as the output profile [none]\n"
           "  --no-embed            leave the output profile out of the file [embedded in colour mode 0,\n"
           "                        and in colour mode 2 when it is a gray profile]\n"
           "  --scale percent:N     scale by N percent, 1 to 1000000 [no scaling]\n"
           "  --scale fill:WxH      cover a W x H box, cutting what passes it\n"
           "  --scale fit:WxH       fit into a W x H box\n"
           "  --scale pad:WxH       fit into a W x H box and fill the rest with white\n"
           "                        (W and H from 1 to 18000)\n"
           "  --resolution N        pixels per unit, 1 to 65535 [300]\n"
           "  --unit inch|cm        the unit of the resolution [inch]\n"
           "  --quality 0|1|2       JPEG quality: 0 best, 1 good, 2 smallest [0]\n"
           "  --rotate 0|90|180|270 turn the picture clockwise by that many degrees [the picture's own]\n"
           "  --crop L,T,R,B        export the pixels from (L, T) to (R, B) of the turned picture, both\n"
           "                        corners included, at least 2 x 2 pixels; a crop the picture does\n"
           "                        not hold is refused [the whole picture]\n"
           "  --imprint             stamp the picture's imprint text into its top-left corner [off]\n"
           "  --progress            print \"progress N%\" lines on standard output [off]\n"
           "  -h, --help            show this help\n"
           "\n"
           "examples:\n"
           "  tethrix-export --bits 16 --scale pad:3000x3000 ZETA0001.DCR ZETA0001.tif\n"
           "  tethrix-export --colour-mode 0 --profile \"Talvo sRGB\" --quality 1 ZETA0001.DCR ZETA0001.jpg\n"
           "  tethrix-export --rotate 90 --crop 0,0,999,1499 ZETA0001.DCR ZETA0001-top.tif\n"
           "\n"
           "exit status: 0 written, 1 the export failed (its code and what went wrong are printed),\n"
           "2 wrong usage.\n";
}

}  // namespace PictavelCore
