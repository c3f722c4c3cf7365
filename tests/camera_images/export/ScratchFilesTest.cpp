// The export's scratch files and a termination signal that lands on another thread while a
// file is being made: the dying program waits for the file's name and removes it, however
// long the making thread waits for a processor.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "camera_images/export/ScratchFiles.h"
#include "tests/camera_images/export/ExportWriterFixture.h"

using PictavelCore::ScratchFiles;

namespace {

// In a child process: the main thread takes the signals; a second thread, with them held,
// makes a file, tells the parent, and names the file in the registry only after `delayMs`.
[[noreturn]] void MakeAFileSlowly(const std::string& pattern, int ready, int delayMs) {
    ScratchFiles::RemoveOnTerminationSignals();
    std::thread maker([&] {
        ScratchFiles::SignalsHeld held;
        const int slot = ScratchFiles::Claim();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) _exit(3);
        close(fd);
        if (write(ready, "x", 1) != 1) _exit(4);
        usleep(useconds_t(delayMs) * 1000);
        ScratchFiles::Hold(slot, name.data());
        for (;;) pause();
    });
    maker.detach();
    for (;;) pause();
}

TEST(ScratchFiles, ASignalOnAnotherThreadWaitsForTheFileBeingMadeAndRemovesIt) {
    ScratchFolder folder;
    int ready[2];
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // Far longer than a processor is ever withheld on a quiet machine.
    if (child == 0) MakeAFileSlowly(folder / ".kept.tif.XXXXXX", ready[1], 1000);
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child made no file";
    close(ready[0]);
    ASSERT_EQ(kill(child, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "ended as the signal ends it: " << status;
    EXPECT_TRUE(exporttest::FolderNames(folder.Path()).empty()) << "the file being made outlived the program";
}

}  // namespace
