// Opening and closing camera raw images: which access the file gets, what a failure leaves,
// and who frees the plug-in references.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/LoadModule.h"
#include "platform/FileHandle.h"
#include "platform/Modules.h"
#include "platform/ScopedInUseProbe.h"
#include "platform/folders/SystemFolders.h"
#include "platform/testing/ScopedFsFault.h"
#include "platform/testing/ScopedModuleSearchPath.h"
#include "tests/camera_images/proimage/ProImageFixture.h"

namespace {

using namespace PictavelCore;
using proimagetest::Code;
using proimagetest::ProImageFixture;

// tools/hold-open keeps the file open for writing in another process while it lives.
class HeldOpenForWriting {
public:
    explicit HeldOpenForWriting(const std::string& path) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string tool = Platform::ProgramFolder() + "/hold-open";
        char* argv[] = {const_cast<char*>(tool.c_str()), const_cast<char*>(path.c_str()), nullptr};
        if (posix_spawn(&pid_, tool.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        char ready[6] = {};
        ready_ = pid_ != 0 && ::read(out[0], ready, 5) == 5 && std::string(ready) == "ready";
        ::close(out[0]);
    }
    ~HeldOpenForWriting() {
        ::close(stdin_);
        if (pid_) ::waitpid(pid_, nullptr, 0);
    }
    bool Ready() const { return ready_; }

private:
    pid_t pid_ = 0;
    int stdin_ = -1;
    bool ready_ = false;
};

class OpenClose : public ProImageFixture {};

TEST_F(OpenClose, AnImageOpensThroughItsDriverAndFreesEverythingWhenItCloses) {
    OrxRef<ProImage> image = Opened(File("zeta_2048"));
    EXPECT_TRUE(image->IsOpen());
    EXPECT_NE(image->GetImageRef(), 0u);
    EXPECT_NE(image->GetIORef(), 0u);
    EXPECT_FALSE(image->IsOpenForWriting()) << "nothing asked for writing";
    EXPECT_EQ(sim.LiveRefs(), 2);
    EXPECT_EQ(ImagePool::Peek()->GetInUseCount(), 1);
    image->Close();
    EXPECT_FALSE(image->IsOpen());
    EXPECT_EQ(image->GetImageRef(), 0u);
    EXPECT_EQ(image->GetIORef(), 0u);
    EXPECT_EQ(sim.LiveRefs(), 0);
    EXPECT_EQ(ImagePool::Peek()->GetInUseCount(), 0);
    EXPECT_EQ(image->EnsureOpen(), 0);
    EXPECT_EQ(image->EnsureOpen(), 0) << "already open: only the open time moves";
    image.Release();
    EXPECT_EQ(sim.LiveRefs(), 0) << "the destructor closed it";
}

TEST_F(OpenClose, EveryFailureToOpenAnswers1701AndLeavesNothingHeld) {
    struct Case {
        const char* name;
        std::function<OrxRef<ProImage>()> make;
    };
    const std::string good = File("zeta_2048");
    const Case cases[] = {
        {"a missing file", [&] { return Image(scratch_ / "missing.DCR"); }},
        {"a file that is not SimRaw", [&] { return Image(scratch_.Write("junk.DCR", std::string(500, 'x'))); }},
        {"a driver kind without a driver", [&] { return OrxRef<ProImage>(new ProImage(FilePathSpec(good), 7)); }},
        {"a driver that is not open",
         [&] { return OrxRef<ProImage>(new ProImage(FilePathSpec(good), ProImage::kOmniBack)); }},
        {"a required attribute missing",
         [&] {
             return Image(File(
                 "d1x_1824", [](auto& a) { a.Remove(526); }, "NOFILE.DCR"));
         }},
        {"an image reference refused",
         [&] {
             sim.Fault("QLNXAllocImage=102x1");
             return Image(good);
         }},
        {"an IO reference refused",
         [&] {
             sim.Fault("QLNXAllocIORefFromFileHandleRef=113x1");
             return Image(good);
         }},
    };
    for (const auto& c : cases) {
        OrxRef<ProImage> image = c.make();
        EXPECT_EQ(image->Open(), 1701) << c.name;
        EXPECT_FALSE(image->IsOpen()) << c.name;
        EXPECT_EQ(image->GetImageRef(), 0u) << c.name;
        EXPECT_EQ(image->GetIORef(), 0u) << c.name;
        EXPECT_EQ(sim.LiveRefs(), 0) << c.name;
        EXPECT_EQ(ImagePool::Get()->GetInUseCount(), 0) << c.name;
    }
}

// Writing needs read and write access; a file that cannot have it still opens, for reading.
TEST_F(OpenClose, AFileRefusedForWritingOpensForReadingAndTheWriteBackFails) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<void>(const std::string&)> arrange;
        int32_t writeBack;
    };
    const Case cases[] = {
        {"writable", [](const std::string&) { return std::shared_ptr<void>(); }, 0},
        {"held by a writer (in-use probe)",
         [](const std::string& path) {
             return std::make_shared<Platform::ScopedInUseProbe>([path](const std::string& p) { return p == path; });
         },
         1716},
        {"held by a writer (another process)",
         [](const std::string& path) {
             auto held = std::make_shared<HeldOpenForWriting>(path);
             EXPECT_TRUE(held->Ready());
             return held;
         },
         1716},
        {"access denied",
         [](const std::string& path) {
             return std::make_shared<Platform::ScopedFsFault>(Platform::FsOp::kOpen, EACCES, path);
         },
         1716},
    };
    for (const auto& c : cases) {
        const std::string path = File("zeta_2048", {}, std::string("W") + std::to_string(&c - cases) + ".DCR");
        OrxRef<ProImage> image = Opened(path);
        const auto arranged = c.arrange(path);
        EXPECT_EQ(Code([&] { image->WriteAllMetaDataToFile(); }), c.writeBack) << c.name;
        if (c.writeBack) {
            EXPECT_TRUE(image->IsOpen()) << c.name << ": a failed write-back leaves the image open";
            EXPECT_FALSE(image->IsOpenForWriting()) << c.name;
        } else {
            EXPECT_FALSE(image->IsOpen()) << c.name << ": a write-back closes the image";
        }
        image->Close();
    }
}

TEST_F(OpenClose, AReadOnlyFileOpensAndRefusesTheWriteBackBeforeWritingAnything) {
    const std::string path = File("zeta_2048");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    OrxRef<ProImage> image = Opened(path);
    const size_t written = Journal().size();
    EXPECT_EQ(Code([&] { image->WriteAllMetaDataToFile(); }), 1715);
    EXPECT_EQ(Journal().size(), written) << "nothing written";
    EXPECT_EQ(Code([&] { image->WriteProcessParamsToFile(); }), 1715);
    EXPECT_EQ(Journal().size(), written);
}

// An image on an IO reference that a plug-in already holds: the image owns the reference and
// frees it once; afterwards it can open only its path.
TEST_F(OpenClose, AnImageOnAHandedInReferenceOwnsItAndOpensItsPathLater) {
    const std::string path = File("reader");
    const auto bytes = proimagetest::Picture("reader");
    const OrxRef<BBPlugIn> driver = ProImage::GetDriver(ProImage::kGen4Body);
    const QLNXRef session = ProImage::GetDriverSession(ProImage::kGen4Body);
    for (const std::string& imagePath : {path, std::string()}) {
        QLNXRef io = 0;
        ASSERT_EQ(driver->QLNXAllocIORefFromPtr(session, bytes.data(), uint32_t(bytes.size()), &io), 0);
        OrxRef<ProImage> image(new ProImage(FilePathSpec(imagePath), driver, session, io));
        {
            // the file layer is never asked while the reference is there
            Platform::ScopedFsFault noOpen(Platform::FsOp::kOpen, ENOENT, {}, 100);
            ASSERT_EQ(image->Open(), 0);
            EXPECT_EQ(noOpen.Hits(), 0);
        }
        EXPECT_EQ(image->GetIORef(), io);
        image->Close();
        EXPECT_EQ(image->GetIORef(), 0u);
        EXPECT_EQ(sim.LiveRefs(), 0) << "the image freed the reference it was given";
        EXPECT_EQ(image->Open(), imagePath.empty() ? 1701 : 0) << "'" << imagePath << "'";
        image.Release();
    }
    // Never opened: the reference is still the image's to free.
    QLNXRef io = 0;
    ASSERT_EQ(driver->QLNXAllocIORefFromPtr(session, bytes.data(), uint32_t(bytes.size()), &io), 0);
    { OrxRef<ProImage> unopened(new ProImage(FilePathSpec(path), driver, session, io)); }
    EXPECT_EQ(sim.LiveRefs(), 0);
}

TEST_F(OpenClose, APlugInWithoutTheImageCallsOrWithoutItsModuleNeverOpens) {
    OrxRef<BBPlugIn> variant(
        new BBPlugIn(LoadModule(Platform::ProgramFolder() + "/variants/libqlnx_no_AllocImage.so")));
    ASSERT_TRUE(variant->Load());
    ASSERT_EQ(variant->Initialize(), 0);
    OrxRef<ProImage> withoutImages(new ProImage(FilePathSpec(File("zeta_2048")), variant, variant->GetSession(), 0));
    EXPECT_EQ(withoutImages->Open(), 1701);
    withoutImages.Release();
    variant.Release();

    ProImage::CloseGen3BodyDriver();
    {
        const Platform::ScopedModuleSearchPath nowhere({scratch_.Path()});
        EXPECT_EQ(Code([] { ProImage::OpenGen3BodyDriver(); }), 1700);
    }
    EXPECT_TRUE(ProImage::GetDriver(ProImage::kGen3Body)) << "the slot keeps its unbound plug-in";
    EXPECT_EQ(ProImage::GetDriverSession(ProImage::kGen3Body), 0u);
    OrxRef<ProImage> unbound(new ProImage(FilePathSpec(File("d1x_1824")), ProImage::kGen3Body));
    EXPECT_EQ(unbound->Open(), 1701);
    unbound.Release();
    ProImage::CloseGen3BodyDriver();
    EXPECT_FALSE(ProImage::GetDriver(ProImage::kGen3Body));
}

// A descriptor whose close fails is gone all the same: the image is closed, its references
// freed, and 1803 comes last.
TEST_F(OpenClose, AFailedCloseStillLetsEverythingGoBeforeItReports1803) {
    OrxRef<ProImage> image = Opened(File("zeta_2048"));
    {
        Platform::ScopedFsFault failClose(Platform::FsOp::kClose, EIO);
        EXPECT_EQ(Code([&] { image->Close(); }), 1803);
    }
    EXPECT_FALSE(image->IsOpen());
    EXPECT_EQ(image->GetImageRef(), 0u);
    EXPECT_EQ(sim.LiveRefs(), 0);
    EXPECT_EQ(ImagePool::Peek()->GetInUseCount(), 0);
    EXPECT_EQ(Code([&] { image->Close(); }), 0) << "nothing left to close";
}

}  // namespace
