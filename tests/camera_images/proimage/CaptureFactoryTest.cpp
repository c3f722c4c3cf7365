// The images the program hands the camera core for its captures: a camera raw image over the
// capture's IO reference, which it owns, and one on the saved file that writes back.
#include <gtest/gtest.h>

#include "camera_images/ProImageCaptureFactory.h"
#include "tests/camera_images/proimage/ProImageFixture.h"

namespace {

using namespace PictavelCore;
using proimagetest::ProImageFixture;

class CaptureFactory : public ProImageFixture {};

TEST_F(CaptureFactory, ACaptureImageReadsTheCameraFileAndTheSavedFileTakesTheWriteBack) {
    ASSERT_EQ(sim.AddCamera("name=Cam"), 0);
    ASSERT_EQ(sim.Shutter("Cam"), 0);
    const OrxRef<BBPlugIn> driver = ProImage::GetDriver(kind_);
    const QLNXRef session = ProImage::GetDriverSession(kind_);
    QLNXRef it = 0, camera = 0, item = 0, io = 0;
    ASSERT_EQ(driver->QLNXAllocCameraIterator(session, &it), 0);
    ASSERT_EQ(driver->QLNXIteratorNext(it, &camera), 0);
    ASSERT_EQ(driver->QLNXAllocDirItemByPath(camera, "/MEMORY/SIM00001.DCR", &item), 0);
    ASSERT_EQ(driver->QLNXAllocIORef(item, &io), 0);
    ProImageCaptureFactory factory;
    {
        OrxRef<PictavelCore::Image> preview = factory.OpenOnIORef(driver, session, io);
        ASSERT_EQ(preview->Open(), 0);
        EXPECT_EQ(preview->GetImageRect(), PTRect(0, 0, 239, 159)) << "the studio's pictures";
        EXPECT_EQ(preview->GetResolutions().size(), 2u);
        EXPECT_EQ(preview->GetPath().GetPath(), "");
    }
    EXPECT_EQ(sim.LiveRefs(), 3) << "the image freed the IO reference; the camera's own remain";
    for (QLNXRef ref : {item, camera, it}) driver->QLNXFreeRef(ref);

    const auto bytes = sim.FileBytes("Cam", "/MEMORY/SIM00001.DCR");
    const std::string saved = scratch_.Write("SIM00001.DCR", std::string(bytes.begin(), bytes.end()));
    OrxRef<PictavelCore::Image> writeBack = factory.OpenForWriteBack(FilePathSpec(saved), ProImage::kGen4Body);
    writeBack->Open();
    writeBack->SetComment("saved");
    writeBack->WriteAllMetaDataToFile();
    writeBack.Release();
    OrxRef<ProImage> reopened = Opened(saved);
    EXPECT_EQ(reopened->GetComment(), "saved");
}

}  // namespace
