// The pool as the image base class uses it: images leave it with their last outside holder,
// open images are counted and purged, renamed images are filed again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/OrxErrp.h"
#include "imaging/ImagePool.h"
#include "imaging/testing/MinimalImage.h"
#include "platform/Clock.h"
#include "platform/testing/FakeClock.h"
#include "tests/support/common/ScratchFolder.h"

using namespace PictavelCore;
using PictavelCore::testing::MinimalImage;

namespace {

class CountedImage : public MinimalImage {
public:
    CountedImage(const FilePathSpec& path, int& deleted) : MinimalImage(path), deleted_(deleted) {}
    ~CountedImage() override { ++deleted_; }
    PTRect GetRotatedImageRect() override { return PTRect(10, 20, 109, 69); }

private:
    int& deleted_;
};

class ImagePoolTest : public ::testing::Test {
protected:
    void TearDown() override { delete ImagePool::Peek(); }

    OrxRef<Image> Make(const std::string& name) { return OrxRef<Image>(new CountedImage(Path(name), deleted_)); }
    FilePathSpec Path(const std::string& name) const { return FilePathSpec(scratch_ / name); }

    ScratchFolder scratch_;
    int deleted_ = 0;
    Platform::FakeClock clock_{1000, 1700000000};
    Platform::ScopedClock useClock_{clock_};
};

TEST_F(ImagePoolTest, PeekNeverCreatesAPool) {
    EXPECT_EQ(ImagePool::Peek(), nullptr);
    ImagePool* pool = ImagePool::Get();
    EXPECT_EQ(ImagePool::Peek(), pool);
    EXPECT_EQ(ImagePool::Get(), pool);
}

// An image stays in the pool only while somebody outside holds it.
TEST_F(ImagePoolTest, TheLastOutsideHolderTakesTheImageOutAndDeletesIt) {
    ImagePool* pool = ImagePool::Get();
    OrxRef<Image> image = Make("a.dcr");
    pool->AddImage(image);
    EXPECT_TRUE(pool->Contains(Path("A.DCR")));
    EXPECT_EQ(image->GetRefCount(), 2);
    EXPECT_EQ(image->GetCentreX(), 60);
    EXPECT_EQ(image->GetCentreY(), 45);
    OrxRef<Image> second = image;
    second.Release();
    EXPECT_TRUE(pool->Contains(Path("a.dcr")));
    image.Release();
    EXPECT_FALSE(pool->Contains(Path("a.dcr")));
    EXPECT_EQ(deleted_, 1);
    EXPECT_EQ(pool->GetImageCount(), 0u);

    pool->AddImage(Make("b.dcr"));
    EXPECT_FALSE(pool->Contains(Path("b.dcr"))) << "nobody held it outside the pool";
    EXPECT_EQ(deleted_, 2);
}

// A second object for a file already in the pool is refused, and letting it go leaves the first.
TEST_F(ImagePoolTest, ASecondObjectForAPooledPathLeavesTheFirstPooled) {
    ImagePool* pool = ImagePool::Get();
    OrxRef<Image> first = Make("a.dcr");
    pool->AddImage(first);
    {
        OrxRef<Image> second = Make("A.dcr");
        OrxRef<Image> alsoSecond = second;
        try {
            pool->AddImage(second);
            FAIL() << "no error";
        } catch (const OrxErrp& e) {
            EXPECT_EQ(e->GetCode(), 1100);
            EXPECT_EQ(e->GetOrigin(), "ImagePool::AddImage");
            EXPECT_EQ(e->GetLine(), 522);
        }
        EXPECT_EQ(second->GetRefCount(), 2);
    }  // the second object goes through a count of 2 here
    EXPECT_EQ(deleted_, 1);
    EXPECT_TRUE(pool->Holds(*first));
    EXPECT_EQ(first->GetRefCount(), 2);
    first.Release();
    EXPECT_EQ(deleted_, 2);
}

// Opening counts an image once, however often it is opened; closing a closed image counts nothing.
TEST_F(ImagePoolTest, OpenImagesAreCountedOnce) {
    OrxRef<Image> image = Make("a.dcr");
    EXPECT_EQ(image->Open(), 0);
    ImagePool* pool = ImagePool::Peek();
    ASSERT_NE(pool, nullptr) << "the first open makes the pool";
    image->Open();
    EXPECT_EQ(pool->GetInUseCount(), 1);
    image->Close();
    image->Close();
    EXPECT_EQ(pool->GetInUseCount(), 0);
    image->Open();
    image.Release();
    EXPECT_EQ(pool->GetInUseCount(), 0) << "deleting an open image closes it";
}

// A camera image marks itself open before it hands over to the base class's Open.
TEST_F(ImagePoolTest, AnImageThatMarksItselfOpenFirstIsStillCounted) {
    class FlagFirstImage : public MinimalImage {
    public:
        using MinimalImage::MinimalImage;
        int32_t Open() override {
            open_ = true;
            return Image::Open();
        }
    };
    OrxRef<Image> image(new FlagFirstImage(Path("a.dcr")));
    image->Open();
    EXPECT_EQ(ImagePool::Get()->GetInUseCount(), 1);
    image->Close();
    EXPECT_EQ(ImagePool::Get()->GetInUseCount(), 0);
}

TEST_F(ImagePoolTest, OpeningTheFiftyFirstClosesTheFiveOldestPurgeable) {
    ImagePool* pool = ImagePool::Get();
    std::vector<OrxRef<Image>> images;
    for (int i = 0; i < 51; ++i) {
        images.push_back(Make("img" + std::to_string(100 + i) + ".dcr"));
        pool->AddImage(images.back());
    }
    images[1]->SetPurgeable(false);
    for (int i = 0; i < 50; ++i) {
        clock_.SetWallSeconds(1700000000 + i);
        images[size_t(i)]->Open();
    }
    EXPECT_EQ(pool->GetInUseCount(), 50);
    clock_.SetWallSeconds(1700000100);
    images[50]->Open();
    std::vector<int> closed;
    for (int i = 0; i < 51; ++i) {
        if (!images[size_t(i)]->IsOpen()) closed.push_back(i);
    }
    EXPECT_EQ(closed, (std::vector<int>{0, 2, 3, 4, 5})) << "image 1 may not be closed";
    EXPECT_EQ(pool->GetInUseCount(), 46);
}

// With too few older purgeable images, the image just opened goes too; equal open times keep
// the table's order.
TEST_F(ImagePoolTest, PurgeByOpenTimeThenPathOrder) {
    ImagePool* pool = ImagePool::Get();
    std::vector<OrxRef<Image>> images;
    for (const char* name : {"d.dcr", "b.dcr", "c.dcr", "a.dcr"}) {
        images.push_back(Make(name));
        pool->AddImage(images.back());
        images.back()->Open();
    }
    images[2]->SetPurgeable(false);  // c
    pool->Purge(0);
    EXPECT_EQ(pool->GetInUseCount(), 4) << "a purge of 0 closes nothing";
    pool->Purge(2);
    std::string open;
    for (const OrxRef<Image>& image : images) open += image->IsOpen() ? "1" : "0";
    EXPECT_EQ(open, "1010") << "a and b first, by path, at the same open time";
    pool->Purge(5);
    open.clear();
    for (const OrxRef<Image>& image : images) open += image->IsOpen() ? "1" : "0";
    EXPECT_EQ(open, "0010");
}

TEST_F(ImagePoolTest, ARenamedImageIsFiledUnderItsNewPath) {
    ImagePool* pool = ImagePool::Get();
    scratch_.Write("IMG_0001.DCR", "raw");
    OrxRef<Image> image = Make("IMG_0001.DCR");
    pool->AddImage(image);
    image->Rename("Harbour.DCR");
    EXPECT_FALSE(pool->Contains(Path("IMG_0001.DCR")));
    EXPECT_TRUE(pool->Contains(Path("Harbour.DCR")));
    EXPECT_TRUE(pool->Holds(*image));
    image.Release();
    EXPECT_EQ(deleted_, 1) << "and still leaves with its last holder";
    EXPECT_EQ(pool->GetImageCount(), 0u);
}

// A name that differs from a pooled image's only in case names that image: the rename is
// refused before the file is touched, and both images stay pooled under their own paths.
TEST_F(ImagePoolTest, ARenameOntoACaseTwinOfAnotherPooledImageIsRefusedBeforeTheFileMoves) {
    ImagePool* pool = ImagePool::Get();
    scratch_.Write("b.dcr", "raw b");
    OrxRef<Image> a = Make("a.dcr");
    OrxRef<Image> b = Make("b.dcr");
    pool->AddImage(a);
    pool->AddImage(b);
    const int32_t code = [&] {
        try {
            b->Rename("A.DCR");
        } catch (const OrxErrp& e) {
            return e->GetCode();
        }
        return 0;
    }();
    EXPECT_EQ(code, 1820);
    EXPECT_EQ(b->GetPath().GetName(), "b.dcr");
    EXPECT_TRUE(ScratchFolder::Exists(scratch_ / "b.dcr"));
    EXPECT_FALSE(ScratchFolder::Exists(scratch_ / "A.DCR"));
    EXPECT_TRUE(pool->Holds(*a));
    EXPECT_TRUE(pool->Holds(*b));
    EXPECT_EQ(pool->GetImageCount(), 2u);

    // Its own name in other letters is no twin.
    b->Rename("B.DCR");
    EXPECT_TRUE(ScratchFolder::Exists(scratch_ / "B.DCR"));
    EXPECT_TRUE(pool->Holds(*b));
    EXPECT_EQ(pool->GetImageCount(), 2u);
}

// Images that outlive the pool no longer reach it, and no pool comes back for them.
TEST_F(ImagePoolTest, ImagesOutliveThePool) {
    ImagePool* pool = ImagePool::Get();
    OrxRef<Image> image = Make("a.dcr");
    pool->AddImage(image);
    image->Open();
    delete pool;
    EXPECT_EQ(ImagePool::Peek(), nullptr);
    EXPECT_EQ(image->GetRefCount(), 1);
    image->SetMarkFlag(true);  // a notification that would reach the pool
    image->Close();
    image.Release();
    EXPECT_EQ(ImagePool::Peek(), nullptr);
    EXPECT_EQ(deleted_, 1);
}

TEST_F(ImagePoolTest, RemovingAnUnknownPathDoesNothing) {
    ImagePool* pool = ImagePool::Get();
    OrxRef<Image> image = Make("a.dcr");
    pool->AddImage(image);
    pool->RemoveImage(Path("b.dcr"));
    EXPECT_EQ(pool->GetImageCount(), 1u);
    pool->RemoveImage(Path("A.dcr"));
    EXPECT_EQ(pool->GetImageCount(), 0u);
    EXPECT_EQ(image->GetRefCount(), 1);
    image->SetMarkFlag(true);  // the pool no longer listens
}

}  // namespace
