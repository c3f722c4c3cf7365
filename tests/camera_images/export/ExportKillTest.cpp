// An export killed (SIGKILL, which no handler sees) while it renders and at every step of
// putting its file in place, onto a plain, a hard-linked and a symbolically linked target:
// the target's name shows the old file or the complete new one, and the next export into the
// folder leaves no file of the killed one behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "imaging/ProgressCB.h"
#include "platform/ReplacementFile.h"
#include "tests/camera_images/export/ExportWriterFixture.h"

using namespace PictavelCore;
using namespace exporttest;

namespace {

using Platform::ReplacementFile;

std::atomic<int> g_steps{0};
int g_killAtStep = 0;

void CountAndKill(ReplacementFile::Step) {
    if (++g_steps == g_killAtStep) ::kill(::getpid(), SIGKILL);
}

// Dies half-way through the rendering, while the file beside the target is being written.
class DyingProgress : public ProgressCB {
public:
    bool Progress(int percent) override {
        if (percent >= 50) ::kill(::getpid(), SIGKILL);
        return true;
    }
};

class ExportKillTest : public ExportWriterFixture {
protected:
    // Exports the picture to `target` with `progress`; the code thrown, 0 on success.
    int32_t ExportWith(int32_t format, const std::string& target, ProgressCB* progress) {
        ExportCase c;
        c.format = format;
        OrxRef<ExportTestImage> image = Picture(c);
        ImageRendering rendering(OrxRef<Image>(image.Get()), Parameters(c));
        ExportImageArray output;
        std::unique_ptr<ExportImage> exporter;
        if (format == 0)
            exporter = std::make_unique<ExportTIFFImage>(&rendering, FilePathSpec(target), &output);
        else
            exporter = std::make_unique<ExportJPEGImage>(&rendering, FilePathSpec(target), &output);
        exporter->SetProgressCB(progress);
        try {
            exporter->SaveFile();
        } catch (const OrxErrp& e) {
            return e->GetCode();
        }
        return 0;
    }
};

TEST_F(ExportKillTest, AKilledExportLeavesTheOldOrTheWholeNewFileAndTheNextExportSweeps) {
    const std::vector<uint8_t> old{'a', 'n', ' ', 'o', 'l', 'd', 'e', 'r', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    for (int32_t format : {0, 1}) {
        const std::string extension = format == 0 ? ".tif" : ".jpg";
        // The whole new file, and how many steps its writing takes.
        ScratchFolder reference;
        g_steps = 0;
        g_killAtStep = 0;
        ReplacementFile::SetStepObserverForTesting(CountAndKill);
        ASSERT_EQ(ExportWith(format, reference / ("whole" + extension), nullptr), 0);
        ReplacementFile::SetStepObserverForTesting(nullptr);
        const int steps = g_steps;
        ASSERT_GE(steps, 4);
        const std::vector<uint8_t> whole = ReadFile(reference / ("whole" + extension));
        for (const char* link : {"", "hard", "symbolic"}) {
            // Step 0: half-way through the rendering.
            for (int killAt = 0; killAt <= steps; ++killAt) {
                SCOPED_TRACE(std::string(format == 0 ? "TIFF" : "JPEG") + " onto " + (*link ? link : "a file") +
                             ", killed at step " + std::to_string(killAt));
                ScratchFolder folder;
                const std::string target = folder / ("picture" + extension);
                const std::string stored = *link ? folder / ("stored" + extension) : target;
                folder.Write(*link ? "stored" + extension : "picture" + extension, "an older picture");
                if (std::string(link) == "hard") {
                    ASSERT_EQ(::link(stored.c_str(), target.c_str()), 0);
                }
                if (std::string(link) == "symbolic") {
                    ASSERT_EQ(::symlink(("stored" + extension).c_str(), target.c_str()), 0);
                }
                g_steps = 0;
                g_killAtStep = killAt;
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    ReplacementFile::SetStepObserverForTesting(CountAndKill);
                    DyingProgress dying;
                    ExportWith(format, target, killAt == 0 ? &dying : nullptr);
                    ::_exit(3);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
                const std::vector<uint8_t> named = ReadFile(target);
                EXPECT_TRUE(named == old || named == whole) << named.size() << " bytes";
                if (std::string(link) == "hard") {
                    EXPECT_EQ(ReadFile(stored), old) << "the other name keeps the old file";
                }
                if (std::string(link) == "symbolic") {
                    struct stat info {};
                    ASSERT_EQ(::lstat(target.c_str(), &info), 0);
                    EXPECT_TRUE(S_ISLNK(info.st_mode));
                }
                ASSERT_EQ(ExportWith(format, folder / ("next" + extension), nullptr), 0);
                for (const std::string& name : FolderNames(folder.Path())) {
                    EXPECT_NE(name[0], '.') << name << " stayed";
                }
            }
        }
    }
}

}  // namespace
