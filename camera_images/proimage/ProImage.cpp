// Construction, the image's simple answers, and its comment, sounds and capture time.
#include "camera_images/proimage/ProImage.h"

#include <cctype>

#include "camera_images/export/ExportJPEGImage.h"
#include "camera_images/export/ExportTIFFImage.h"
#include "camera_images/proimage/ProImageFileSession.h"
#include "foundation/OrxErrp.h"
#include "imaging/QuarterTurn.h"
#include "platform/DebugOutput.h"

namespace PictavelCore {
namespace {

constexpr int32_t kMaxCommentLength = 255;

bool SameIgnoringCase(const std::string& a, size_t aAt, const std::string& b, size_t bAt, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (std::toupper(static_cast<unsigned char>(a[aAt + i])) !=
            std::toupper(static_cast<unsigned char>(b[bAt + i])))
            return false;
    }
    return true;
}

}  // namespace

ProImage::ProImage(const FilePathSpec& path, int32_t driverKind) : Image(path), driverKind_(driverKind) {
    SetDefaults();
    plugin_ = GetDriver(driverKind);
    session_ = GetDriverSession(driverKind);
}

ProImage::ProImage(const FilePathSpec& path, const OrxRef<BBPlugIn>& plugin, QLNXRef session, QLNXRef ioRef)
    : Image(path), plugin_(plugin), session_(session), ioRef_(ioRef), pluginImage_(true) {
    SetDefaults();
}

void ProImage::SetDefaults() {
    imageRef_ = 0;
    attributesLoaded_ = false;
    reducedImagePresent_ = false;
    exposureMin_ = -1.0f;
    exposureMax_ = 1.0f;
    autoBalanceAvailable_ = 0;
    lightSourceAttributePresent_ = settingAttributePresent_ = settingValues56Offered_ = false;
    settingValue0Offered_ = settingValue7Offered_ = atCaptureRotationRead_ = atCaptureCropRead_ = false;
    writeAccessWanted_ = openedForWriting_ = auxFlag_ = false;
    modelFamilyCode_ = 0xFFFF;
    value1811_ = 0;
    atCaptureLastValue_ = autoLastValue_ = -1;
    make_ = "Talvo";
    bitsPerSample_ = 12;
}

ProImage::~ProImage() {
    // The image owns its plug-in references (a handed-in IO reference too) whether or not it
    // was ever opened; nothing may leave a destructor.
    try {
        AfterRender();
        if (IsOpen() || imageRef_ || ioRef_ || file_.IsValid()) Close();
    } catch (const OrxErrp& error) {
        Platform::OutputDebugString("ProImage: closing at destruction failed with " +
                                    std::to_string(error ? error->GetCode() : 0));
    } catch (...) {
        Platform::OutputDebugString("ProImage: closing at destruction failed");
    }
}

PlugInAttributes ProImage::Attributes() const { return PlugInAttributes(plugin_.Get(), imageRef_); }

// --- rectangles and samples --------------------------------------------------------------

PTRect ProImage::GetImageRect() { return imageRect_; }
PTRect ProImage::GetThumbnailRect() { return thumbnailRect_; }

namespace {
PTRect Rotated(const PTRect& rect, int32_t degrees) {
    return QuarterTurn::Frame(rect.Width(), rect.Height(), QuarterTurn::Sideways(float(degrees)));
}
}  // namespace

PTRect ProImage::GetRotatedImageRect() { return Rotated(imageRect_, WholeDegrees(param_.rotation)); }
PTRect ProImage::GetRotatedThumbnailRect() { return Rotated(thumbnailRect_, WholeDegrees(param_.rotation)); }
int32_t ProImage::GetChannelCount() { return IsColor() ? 3 : 1; }
int32_t ProImage::GetBytesPerSample() { return 2; }

// Format 0 a TIFF exporter, format 1 a JPEG exporter; nothing without a rendering and an
// output array. The caller owns the exporter.
ExportImagePtr ProImage::CreateExportImage(int32_t format, ImageRendering* rendering, const FilePathSpec& target,
                                           PixelArray* output, void* /*unused*/) {
    if (!rendering || !output) return ExportImagePtr();
    const ExportImageDeleter deleter{[](ExportImage* exporter) { delete exporter; }};
    if (format == 0) return ExportImagePtr(new ExportTIFFImage(rendering, target, output), deleter);
    if (format == 1) return ExportImagePtr(new ExportJPEGImage(rendering, target, output), deleter);
    return ExportImagePtr();
}

void ProImage::OnExportStripRendered() {}
bool ProImage::SupportsOptionD() { return true; }

// --- metadata ------------------------------------------------------------------------------

int32_t ProImage::GetCaptureTime() { return captureTime_; }
std::string ProImage::GetComment() { return comment_; }
int32_t ProImage::GetMaxCommentLength() { return kMaxCommentLength; }

void ProImage::SetComment(const std::string& comment) {
    comment_ = comment;
    modified_ = true;
}

bool ProImage::BelongsToImage(const FilePathSpec& path) {
    const std::string name = path.GetName();
    if (cameraFileName_.size() <= 7 || name.size() <= 7) return false;
    if (!(path.GetParent() == path_.GetParent())) return false;
    return SameIgnoringCase(cameraFileName_, 1, name, 1, 2) && SameIgnoringCase(cameraFileName_, 4, name, 4, 4);
}

bool ProImage::AddSound(const FilePathSpec& path) {
    const bool belongs = BelongsToImage(path);
    if (belongs) Image::AddSound(path);
    return belongs;
}

bool ProImage::RemoveSound(const FilePathSpec& path) {
    const bool belongs = BelongsToImage(path);
    if (belongs) Image::RemoveSound(path);
    return belongs;
}

}  // namespace PictavelCore
