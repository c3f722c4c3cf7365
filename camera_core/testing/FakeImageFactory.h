#pragma once
// Makes FakeImages from one script and keeps each it made, in order: the images over IO
// references and those for writing parameters back, apart.
#include <vector>

#include "camera_core/CaptureImageFactory.h"
#include "camera_core/testing/FakeImage.h"

namespace TethrixCore::testing {

class FakeImageFactory : public CaptureImageFactory {
public:
    OrxRef<PictavelCore::Image> OpenOnIORef(const OrxRef<PictavelCore::BBPlugIn>& plugin, QLNXRef session,
                                            QLNXRef io) override;
    OrxRef<PictavelCore::Image> OpenForWriteBack(const PictavelCore::FilePathSpec& path, int32_t driverKind) override;

    FakeImageScript script;
    std::vector<OrxRef<FakeImage>> previewImages;
    std::vector<OrxRef<FakeImage>> writeBackImages;
    std::vector<int32_t> writeBackKinds;
};

}  // namespace TethrixCore::testing
