// tethrix-export: writes a SimRaw picture as a TIFF or JPEG file through the camera raw image
// and the simulated driver of its body; every export setting is an option (--help lists them).
// A failure prints its code, with what went wrong where the error says it (a driver module
// that is missing, a picture that cannot be opened and why, a crop the picture does not hold,
// a disk that is full and the folder on it), and the program exits with 1; wrong usage (an
// output profile the colour engine does not hold among it, a crop of one column or row) exits
// with 2. An export ended by a signal leaves no file of its own behind and the older target
// whole (one killed outright leaves its file beside the target, which the next export into
// that folder removes); a target that is not a regular file, or a read-only one, is refused
// and left as it is.
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "camera_images/export/ExportImage.h"
#include "camera_images/export/ExportImageArray.h"
#include "camera_images/export/ExportJPEGImage.h"
#include "camera_images/export/ScratchFiles.h"
#include "camera_images/proimage/ProImage.h"
#include "foundation/OrxErrp.h"
#include "imaging/ColorEngine.h"
#include "imaging/ColorProfile.h"
#include "imaging/ImagePool.h"
#include "imaging/ImageRendering.h"
#include "imaging/PTErrorCodes.h"
#include "imaging/ProgressCB.h"
#include "tools/tethrix-export/ExportCommandLine.h"

using namespace PictavelCore;

namespace {

// "progress N%" on standard output, each change on its own line.
class PrintedProgress : public ProgressCB {
public:
    bool Progress(int percent) override {
        if (percent == last_) return true;
        last_ = percent;
        std::printf("progress %d%%\n", percent);
        std::fflush(stdout);
        return true;
    }

private:
    int last_ = -1;
};

bool Refuse(std::string& why, const std::string& text) {
    why = text;
    return false;
}

// The profile of the file, registered with the colour engine; its name in `name`.
bool RegisterProfileFile(ColorEngine& engine, const std::string& path, std::string& name, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return Refuse(why, "--profile-file: \"" + path + "\" cannot be read, or is empty");
    try {
        OrxRef<ColorProfile> profile(new ColorProfile(bytes.data(), uint32_t(bytes.size())));
        engine.RegisterProfile(profile);
        name = profile->Name();
    } catch (const OrxErrp& e) {
        return Refuse(
            why, "--profile-file: \"" + path + "\" is not an ICC profile (code " + std::to_string(e->GetCode()) + ")");
    }
    return true;
}

// The output profile the options name, by name or file, must be one the colour engine holds,
// in every colour mode (the linear copy uses none, but a name given there is no less wrong):
// checked before the picture is read. What is wrong with a profile it holds (an input
// profile named as the output) the export's error says.
bool TakeOutputProfile(ExportToolOptions& o, std::string& why) {
    if (o.profile.empty() && o.profileFile.empty()) return true;
    ColorEngine* engine = ColorEngine::Get(0, 1);
    if (!engine) return Refuse(why, "the colour engine cannot be made");
    if (!o.profileFile.empty() && !RegisterProfileFile(*engine, o.profileFile, o.profile, why)) return false;
    if (engine->GetProfile(o.profile)) return true;
    std::string text = "no colour profile is named \"" + o.profile + "\"";
    if (!o.profileFile.empty())
        text += " (the profile of \"" + o.profileFile + "\", which the colour engine did not take)";
    if (engine->GetSetupError() != 0)
        text += "; the colour engine found no profiles (code " + std::to_string(engine->GetSetupError()) + ")";
    return Refuse(why, text);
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

void Export(const ExportToolOptions& o) {
    ColorEngine::Get(0, 1);
    Image::OpenScaleModule();
    OrxRef<ProImage> image(new ProImage(FilePathSpec(o.in), o.driver));
    if (const int32_t status = image->Open())
        ThrowOrxErrorWithText("tethrix-export", status,
                              "\"" + o.in + "\" cannot be opened: " + image->GetOpenFailure());
    ImageProcessParam param = image->GetProcessParam();
    param.colorMode = o.colourMode;
    if (!o.profile.empty()) param.outputProfileName = o.profile;
    if (o.rotation >= 0) param.rotation = float(o.rotation);
    ImageRendering rendering(OrxRef<Image>(image.Get()), param);
    rendering.SetCrop(o.cropGiven ? o.crop : rendering.GetImageRect());
    ExportImageArray output;
    output.SetBytesPerSample(o.bytesPerSample);
    output.SetSamplesPerPixel(image->IsColor() ? 3 : 1);
    ExportImagePtr exporter =
        image->CreateExportImage(o.jpeg ? 1 : 0, &rendering, FilePathSpec(o.out), &output, nullptr);
    if (!exporter) ThrowOrxError("tethrix-export", 1303);
    PrintedProgress progress;
    exporter->SetExportSettings(o.settings);
    exporter->SetImprintCaption(o.imprint);
    exporter->SetEmbedProfile(o.embed);
    if (o.progress) exporter->SetProgressCB(&progress);
    if (auto* jpeg = dynamic_cast<ExportJPEGImage*>(exporter.get())) jpeg->SetQualityKind(o.quality);
    exporter->SaveFile();
    exporter.reset();
    image->Close();
}

// Runs `step`; what it threw, as "code N (where): words", or "" when it ended well.
std::string Attempt(const std::function<void()>& step) {
    try {
        step();
        return std::string();
    } catch (const OrxErrp& e) {
        std::string text = "code " + std::to_string(e->GetCode()) + " (" + e->GetOrigin() + ", " + e->GetFile() +
                           " line " + std::to_string(e->GetLine()) + ")";
        // The thrower's own words on what went wrong, where it gave them.
        if (e->HasGivenText()) text += std::string(": ") + e->GetText();
        return text;
    } catch (PTErrorCodes e) {
        return "code " + std::to_string(int32_t(e));
    } catch (const std::bad_alloc&) {
        return "code 1502: out of memory";
    } catch (const std::exception& e) {
        return std::string("code 1502: ") + e.what();
    }
}

int RefuseUsage(const std::string& why) {
    std::fprintf(stderr, "tethrix-export: %s\nusage: tethrix-export [options] IN OUT (--help lists the options)\n",
                 why.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    ExportToolOptions o;
    std::string why;
    switch (ExportCommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc), o, why)) {
        case ExportCommandLine::Outcome::kHelp:
            std::fputs(ExportCommandLine::Help().c_str(), stdout);
            return 0;
        case ExportCommandLine::Outcome::kRefused:
            return RefuseUsage(why);
        case ExportCommandLine::Outcome::kExport:
            break;
    }
    if (!TakeOutputProfile(o, why)) return RefuseUsage(why);
    // A file size limit must show as a failed write, not end the program, and a reader of the
    // progress lines that went away must not end the export; an interrupt ends it without
    // leaving half-written files.
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    ScratchFiles::RemoveOnTerminationSignals();
    std::string failure = Attempt([&] {
        OpenDriver(o.driver);
        Export(o);
    });
    Image::CloseScaleModule();
    const std::string closing = Attempt([&] { CloseDriver(o.driver); });
    delete ImagePool::Peek();
    if (failure.empty() && !closing.empty()) failure = closing;
    if (!failure.empty()) {
        std::fprintf(stderr, "tethrix-export: export failed with %s\n", failure.c_str());
        return 1;
    }
    return 0;
}
