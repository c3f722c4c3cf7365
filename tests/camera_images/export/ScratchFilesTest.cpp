// The export's scratch files and a termination signal that lands on another thread while a
// file is being made or worked on where it must not be cut off: the dying program waits for
// it and then removes the file, however long the busy thread waits for a processor.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "camera_images/export/ScratchFiles.h"
#include "tests/camera_images/export/ExportWriterFixture.h"

using PictavelCore::ScratchFiles;

namespace {

enum class Slowly { kNamed, kWorkedOn };

// In a child process: the main thread takes the signals; a second thread, with them held,
// makes a file and tells the parent, then either names the file in the registry only after
// `delayMs` or names it at once and works on it for `delayMs` before leaving `finished`.
[[noreturn]] void MakeAFile(Slowly how, const std::string& pattern, const std::string& finished, int ready,
                            int delayMs) {
    ScratchFiles::RemoveOnTerminationSignals();
    std::thread maker([&] {
        ScratchFiles::SignalsHeld held;
        const int slot = ScratchFiles::Claim();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) _exit(3);
        close(fd);
        if (how == Slowly::kWorkedOn) ScratchFiles::Hold(slot, name.data());
        {
            ScratchFiles::InUse inUse(how == Slowly::kWorkedOn ? slot : -1);
            if (write(ready, "x", 1) != 1) _exit(4);
            usleep(useconds_t(delayMs) * 1000);
            if (how == Slowly::kWorkedOn) close(open(finished.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
        }
        if (how == Slowly::kNamed) ScratchFiles::Hold(slot, name.data());
        for (;;) pause();
    });
    maker.detach();
    for (;;) pause();
}

TEST(ScratchFiles, ASignalOnAnotherThreadWaitsForABusyFileAndThenRemovesIt) {
    struct Case {
        const char* name;
        Slowly how;
    };
    for (const Case& c : {Case{"named late", Slowly::kNamed}, Case{"worked on", Slowly::kWorkedOn}}) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const std::string finished = folder / "finished";
        int ready[2];
        ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // Far longer than a processor is ever withheld on a quiet machine.
        if (child == 0) MakeAFile(c.how, folder / ".kept.tif.XXXXXX", finished, ready[1], 1000);
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child made no file";
        close(ready[0]);
        ASSERT_EQ(kill(child, SIGTERM), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "ended as the signal ends it: " << status;
        const auto names = exporttest::FolderNames(folder.Path());
        const auto scratch =
            std::count_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; });
        EXPECT_EQ(scratch, 0) << "the busy file outlived the program";
        if (c.how == Slowly::kWorkedOn) {
            EXPECT_EQ(access(finished.c_str(), F_OK), 0) << "the work was cut off";
        }
    }
}

}  // namespace
