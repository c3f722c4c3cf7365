// tethrix-export: writes a SimRaw picture as a TIFF or JPEG file through the camera raw image
// and the simulated driver of its body.
//   tethrix-export [options] IN OUT
//   --format tiff|jpeg       (default: from OUT's extension)
//   --driver gen3|gen4|omniback (default gen4)
//   --bits 8|16              samples of a TIFF (default 8)
//   --colour-mode N          0 output profile, 1 linear copy, 2 gray (default 1)
//   --profile NAME           the output profile, by the colour engine's name
//   --profile-file PATH      an ICC file, registered with the colour engine and used as output
//   --no-embed               leave the output profile out of the file
//   --scale percent:N | fill:WxH | fit:WxH | pad:WxH
//   --resolution N           pixels per unit (default 300)
//   --unit inch|cm           (default inch)
//   --quality 0|1|2          JPEG quality kind (default 0)
//   --imprint                stamp the picture's imprint text
// A failure prints its code and the program exits with 1; wrong usage exits with 2.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "camera_images/export/ExportImage.h"
#include "camera_images/export/ExportImageArray.h"
#include "camera_images/export/ExportJPEGImage.h"
#include "camera_images/export/JPEGQuantTables.h"
#include "camera_images/proimage/ProImage.h"
#include "foundation/OrxErrp.h"
#include "imaging/ColorEngine.h"
#include "imaging/ColorProfile.h"
#include "imaging/ImagePool.h"
#include "imaging/ImageRendering.h"
#include "imaging/PTErrorCodes.h"

using namespace PictavelCore;

namespace {

struct Options {
    std::string in, out, format, profile, profileFile;
    int32_t driver = ProImage::kGen4Body;
    int32_t bytesPerSample = 1;
    int32_t colourMode = 1;
    bool embed = true;
    ExportSettings settings;
    int32_t quality = 0;
    bool imprint = false;
};

// The camera raw image as the exporters see it: the colour modes a camera raw image offers
// ({2, 0, 1} for colour bodies, {2, 1} for monochrome ones) and its quantisation tables.
class ExportSourceImage : public ProImage {
public:
    using ProImage::ProImage;
    std::vector<int32_t> GetColorModes() override {
        return IsColor() ? std::vector<int32_t>{2, 0, 1} : std::vector<int32_t>{2, 1};
    }
    bool GetJPEGQuantTable(int32_t chrominance, int32_t selector, int32_t kind, QuantTable& table,
                           int32_t& quality) override {
        if (ProImage::GetJPEGQuantTable(chrominance, selector, kind, table, quality)) return true;
        return JPEGQuantTables::Choose(chrominance, selector, kind, table, quality);
    }
};

int Usage(const char* why) {
    std::fprintf(stderr,
                 "tethrix-export: %s\nusage: tethrix-export [--format tiff|jpeg] [--driver gen3|gen4|omniback] "
                 "[--bits 8|16] [--colour-mode N] [--profile NAME] [--profile-file PATH] [--no-embed] "
                 "[--scale percent:N|fill:WxH|fit:WxH|pad:WxH] [--resolution N] [--unit inch|cm] [--quality 0|1|2] "
                 "[--imprint] IN OUT\n",
                 why);
    return 2;
}

bool ParseBox(const std::string& text, int32_t& w, int32_t& h) {
    return std::sscanf(text.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0;
}

bool ParseScale(const std::string& value, ExportSettings& s) {
    const size_t colon = value.find(':');
    if (colon == std::string::npos) return false;
    const std::string kind = value.substr(0, colon), rest = value.substr(colon + 1);
    s.scaling = true;
    if (kind == "percent") {
        s.scalingMode = ExportImage::kScaleByPercent;
        s.percent = std::atoi(rest.c_str());
        return s.percent > 0;
    }
    if (kind == "fill") s.scalingMode = ExportImage::kScaleToFill;
    else if (kind == "fit") s.scalingMode = ExportImage::kScaleToFit;
    else if (kind == "pad") s.scalingMode = ExportImage::kScaleToFitAndPad;
    else return false;
    return ParseBox(rest, s.boxWidth, s.boxHeight);
}

bool Parse(int argc, char** argv, Options& o, std::string& why) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--format") {
            if (!value(o.format) || (o.format != "tiff" && o.format != "jpeg")) return (why = "bad --format"), false;
        } else if (a == "--driver") {
            if (!value(v)) return (why = "bad --driver"), false;
            if (v == "gen3") o.driver = ProImage::kGen3Body;
            else if (v == "gen4") o.driver = ProImage::kGen4Body;
            else if (v == "omniback") o.driver = ProImage::kOmniBack;
            else return (why = "bad --driver"), false;
        } else if (a == "--bits") {
            if (!value(v) || (v != "8" && v != "16")) return (why = "bad --bits"), false;
            o.bytesPerSample = v == "16" ? 2 : 1;
        } else if (a == "--colour-mode") {
            if (!value(v)) return (why = "bad --colour-mode"), false;
            o.colourMode = std::atoi(v.c_str());
        } else if (a == "--profile") {
            if (!value(o.profile)) return (why = "bad --profile"), false;
        } else if (a == "--profile-file") {
            if (!value(o.profileFile)) return (why = "bad --profile-file"), false;
        } else if (a == "--no-embed") {
            o.embed = false;
        } else if (a == "--scale") {
            if (!value(v) || !ParseScale(v, o.settings)) return (why = "bad --scale"), false;
        } else if (a == "--resolution") {
            if (!value(v) || std::atoi(v.c_str()) <= 0) return (why = "bad --resolution"), false;
            o.settings.resolution = std::atoi(v.c_str());
        } else if (a == "--unit") {
            if (!value(v) || (v != "inch" && v != "cm")) return (why = "bad --unit"), false;
            o.settings.resolutionUnit = v == "cm" ? 1 : 0;
        } else if (a == "--quality") {
            if (!value(v)) return (why = "bad --quality"), false;
            o.quality = std::atoi(v.c_str());
        } else if (a == "--imprint") {
            o.imprint = true;
        } else if (a.rfind("--", 0) == 0) {
            return (why = "unknown option " + a), false;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) return (why = "IN and OUT are needed"), false;
    o.in = positional[0];
    o.out = positional[1];
    if (o.format.empty()) {
        const std::string ext = o.out.substr(o.out.find_last_of('.') + 1);
        o.format = (ext == "jpg" || ext == "jpeg" || ext == "JPG") ? "jpeg" : "tiff";
    }
    return true;
}

// The profile of the file, registered with the colour engine; its name.
std::string RegisterProfileFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) ThrowOrxError("tethrix-export", 1802);
    OrxRef<ColorProfile> profile(new ColorProfile(bytes.data(), uint32_t(bytes.size())));
    ColorEngine::Get(0, 1)->RegisterProfile(profile);
    return profile->Name();
}

void OpenDriver(int32_t kind) {
    if (kind == ProImage::kGen3Body) ProImage::OpenGen3BodyDriver();
    if (kind == ProImage::kOmniBack) ProImage::OpenOmniBackDriver();
    if (kind == ProImage::kGen4Body) ProImage::OpenGen4BodyDriver();
}

void CloseDriver(int32_t kind) {
    if (kind == ProImage::kGen3Body) ProImage::CloseGen3BodyDriver();
    if (kind == ProImage::kOmniBack) ProImage::CloseOmniBackDriver();
    if (kind == ProImage::kGen4Body) ProImage::CloseGen4BodyDriver();
}

void Export(const Options& o) {
    ColorEngine::Get(0, 1);
    Image::OpenScaleModule();
    OrxRef<ProImage> image(new ExportSourceImage(FilePathSpec(o.in), o.driver));
    if (const int32_t status = image->Open()) ThrowOrxError("tethrix-export", status);
    ImageProcessParam param = image->GetProcessParam();
    param.colorMode = o.colourMode;
    if (!o.profile.empty()) param.outputProfileName = o.profile;
    if (!o.profileFile.empty()) param.outputProfileName = RegisterProfileFile(o.profileFile);
    ImageRendering rendering(OrxRef<Image>(image.Get()), param);
    rendering.SetCrop(rendering.GetImageRect());
    ExportImageArray output;
    output.SetBytesPerSample(o.bytesPerSample);
    output.SetSamplesPerPixel(image->IsColor() ? 3 : 1);
    ExportImagePtr exporter =
        image->CreateExportImage(o.format == "jpeg" ? 1 : 0, &rendering, FilePathSpec(o.out), &output, nullptr);
    if (!exporter) ThrowOrxError("tethrix-export", 1303);
    exporter->SetExportSettings(o.settings);
    exporter->SetImprintCaption(o.imprint);
    exporter->SetEmbedProfile(o.embed);
    if (auto* jpeg = dynamic_cast<ExportJPEGImage*>(exporter.get())) jpeg->SetQualityKind(o.quality);
    exporter->SaveFile();
    exporter.reset();
    image->Close();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string why;
    if (argc == 2 && std::string(argv[1]) == "--help") {
        Usage("the settings");
        return 0;
    }
    if (!Parse(argc, argv, o, why)) return Usage(why.c_str());
    // A file size limit must show as a failed write, not end the program.
    signal(SIGXFSZ, SIG_IGN);
    int32_t code = 0;
    std::string where;
    OpenDriver(o.driver);
    try {
        Export(o);
    } catch (const OrxErrp& e) {
        code = e->GetCode();
        where = " (" + e->GetOrigin() + ", " + e->GetFile() + " line " + std::to_string(e->GetLine()) + ")";
    } catch (PTErrorCodes e) {
        code = int32_t(e);
    } catch (const std::exception&) {
        code = 1502;
    }
    Image::CloseScaleModule();
    CloseDriver(o.driver);
    delete ImagePool::Peek();
    if (code != 0) {
        std::fprintf(stderr, "tethrix-export: export failed with code %d%s\n", code, where.c_str());
        return 1;
    }
    return 0;
}
