#pragma once
// Where the captures of plug-in cameras get their images. The program installs the factory of
// the camera raw image; tests install one of stand-in images. Without an installed factory no
// image can be made, and a capture that needs one fails as when the plug-in gave none.
#include <cstdint>

#include "foundation/BBPlugIn.h"
#include "foundation/FilePathSpec.h"
#include "foundation/OrxRef.h"
#include "imaging/Image.h"

namespace TethrixCore {

class CaptureImageFactory {
public:
    virtual ~CaptureImageFactory() = default;

    // An image read through the IO reference `io` of `plugin` in `session`, not opened yet.
    // The reference belongs to the image from this call on: the image frees it when it closes
    // or goes, and a factory that cannot make the image frees it before it throws.
    virtual OrxRef<PictavelCore::Image> OpenOnIORef(const OrxRef<PictavelCore::BBPlugIn>& plugin, QLNXRef session,
                                                    QLNXRef io) = 0;
    // An image on the raw file at `path`, through the process's plug-in of `driverKind`, not
    // opened yet; changed parameters are written into the file through it.
    virtual OrxRef<PictavelCore::Image> OpenForWriteBack(const PictavelCore::FilePathSpec& path,
                                                         int32_t driverKind) = 0;

    // The factory in force; null when none is installed.
    static CaptureImageFactory* Installed();
    // Installs `factory` (null removes it); answers the one it replaces.
    static CaptureImageFactory* Install(CaptureImageFactory* factory);
};

// Installs a factory for the life of the scope.
class ScopedCaptureImageFactory {
public:
    explicit ScopedCaptureImageFactory(CaptureImageFactory& factory)
        : previous_(CaptureImageFactory::Install(&factory)) {}
    ~ScopedCaptureImageFactory() { CaptureImageFactory::Install(previous_); }
    ScopedCaptureImageFactory(const ScopedCaptureImageFactory&) = delete;
    ScopedCaptureImageFactory& operator=(const ScopedCaptureImageFactory&) = delete;

private:
    CaptureImageFactory* previous_;
};

}  // namespace TethrixCore
