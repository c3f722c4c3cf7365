// The platform's roads that open a file by name, met with something that is not a regular file
// (a named pipe without a writer, a socket, a folder, a device, a link to one of them): each
// answers at once, never waiting in the open, and refuses it without opening it (a device's open
// may have effects; a write-only open keeps a device, which a caller may name on purpose); a
// regular file, and a link to one, opens as before, its descriptor without O_NONBLOCK.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/FileBytes.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/Modules.h"
#include "tests/support/common/FinishesWithin.h"
#include "tests/support/common/NonRegularEntries.h"
#include "tests/support/common/OpenWatch.h"
#include "tests/support/common/ScratchFolder.h"

using namespace Platform;

namespace {

bool Blocking(int fd) { return (fcntl(fd, F_GETFL) & O_NONBLOCK) == 0; }

// One road: it opens `path` (and `scratch` for what it makes) and answers whether it opened, with
// the last error (or errno) it left otherwise.
struct Road {
    const char* what;
    std::function<bool(const std::string& path, const ScratchFolder& scratch, uint32_t* error)> open;
    uint32_t refused;  // the error of a refusal
    bool writesOnly = false;
};

std::vector<Road> Roads() {
    const auto handle = [](FileAccess access, FileDisposition disposition) {
        return [access, disposition](const std::string& path, const ScratchFolder&, uint32_t* error) {
            FileHandle file = CreateFile(path, access, disposition);
            *error = GetLastError();
            return file.IsValid() && Blocking(int(file.NativeFd()));
        };
    };
    const auto stream = [](const char* mode) {
        return [mode](const std::string& path, const ScratchFolder&, uint32_t* error) {
            FILE* opened = OpenStream(path, mode);
            *error = GetLastError();
            const bool blocking = opened != nullptr && Blocking(fileno(opened));
            if (opened != nullptr) {
                EXPECT_EQ(CloseStream(opened, path), 0);
            }
            return blocking;
        };
    };
    return {
        {"CreateFile for reading", handle(FileAccess::kRead, FileDisposition::kOpenExisting), kErrorAccessDenied},
        {"CreateFile for writing, open or create", handle(FileAccess::kWrite, FileDisposition::kOpenAlways),
         kErrorAccessDenied, true},
        {"CreateFile for reading and writing", handle(FileAccess::kReadWrite, FileDisposition::kOpenExisting),
         kErrorAccessDenied},
        {"OpenStream rb", stream("rb"), kErrorAccessDenied},
        {"OpenStream r+b", stream("r+b"), kErrorAccessDenied},
        {"OpenStream ab", stream("ab"), kErrorAccessDenied, true},
        {"ReadFileBytes",
         [](const std::string& path, const ScratchFolder&, uint32_t* error) {
             std::string bytes;
             int err = 0;
             const bool read = ReadFileBytes(path, 1 << 20, &bytes, &err);
             *error = uint32_t(err);
             return read;
         },
         uint32_t(EACCES)},
        {"CopyFile from it",
         [](const std::string& path, const ScratchFolder& scratch, uint32_t* error) {
             const std::string copy = scratch / "copy";
             const bool copied = CopyFile(path, copy);
             *error = GetLastError();
             EXPECT_EQ(copied, ScratchFolder::Exists(copy)) << "a refused copy leaves no target";
             ::unlink(copy.c_str());
             return copied;
         },
         kErrorAccessDenied},
        {"LoadLibrary of its path",
         [](const std::string& path, const ScratchFolder&, uint32_t* error) {
             const ModuleHandle module = LoadLibrary(path);
             *error = GetLastError();
             if (module != 0) FreeLibrary(module);
             return module != 0;
         },
         kErrorModNotFound},
    };
}

TEST(NonRegularFilesTest, EveryRoadRefusesWhatIsNoRegularFileAtOnce) {
    for (const Road& road : Roads()) {
        for (const testsupport::NonRegularEntry& entry : testsupport::NonRegularEntries()) {
            const std::string what = std::string(road.what) + " of " + entry.what;
            SCOPED_TRACE(what);
            const ScratchFolder scratch;
            const std::string path = scratch / "entry";
            if (!entry.make(path)) continue;  // a device needs privilege
            const testsupport::OpenWatch watch(path);
            ASSERT_TRUE(watch.Watching());
            bool opened = true;
            uint32_t error = 0;
            testsupport::FinishesWithin(what, [&] { opened = road.open(path, scratch, &error); });
            if (road.writesOnly && entry.device) {
                EXPECT_TRUE(opened) << error;
                continue;
            }
            EXPECT_FALSE(opened);
            // A folder read as a byte stream answers EISDIR, the rest EACCES.
            EXPECT_EQ(error, road.refused == uint32_t(EACCES) && entry.folder ? uint32_t(EISDIR) : road.refused);
            if (!entry.systemFile) {
                EXPECT_EQ(watch.Opens(), 0) << "refused without being opened";
            }
        }
    }
}

// The in-use probe asks only about a regular file: nothing else is opened to be asked.
TEST(NonRegularFilesTest, TheInUseProbeOpensNothingButARegularFile) {
    for (const testsupport::NonRegularEntry& entry : testsupport::NonRegularEntries()) {
        if (entry.systemFile) continue;  // opened by others at any moment
        SCOPED_TRACE(entry.what);
        const ScratchFolder scratch;
        const std::string path = scratch / "entry";
        if (!entry.make(path)) continue;  // a device needs privilege
        const testsupport::OpenWatch watch(path);
        ASSERT_TRUE(watch.Watching());
        bool inUse = true;
        testsupport::FinishesWithin(entry.what, [&] { inUse = IsOpenForWriting(path); });
        EXPECT_FALSE(inUse);
        EXPECT_EQ(watch.Opens(), 0);
    }
    const ScratchFolder scratch;
    const std::string file = scratch.Write("file", "bytes");
    const testsupport::OpenWatch watch(file);
    EXPECT_FALSE(IsOpenForWriting(file));
    EXPECT_GE(watch.Opens(), 1) << "a regular file is opened to be asked: the watch sees it";
}

TEST(NonRegularFilesTest, ARegularFileAndALinkToOneOpenOnEveryRoadWithoutO_NONBLOCK) {
    for (const bool link : {false, true}) {
        const ScratchFolder scratch;
        const std::string file = scratch.Write("file", "bytes");
        std::string path = file;
        if (link) {
            path = scratch / "link";
            ASSERT_EQ(::symlink(file.c_str(), path.c_str()), 0);
        }
        for (const Road& road : Roads()) {
            if (std::string(road.what).find("LoadLibrary") != std::string::npos) continue;  // no module
            SCOPED_TRACE(std::string(road.what) + (link ? " of a link to a regular file" : " of a regular file"));
            uint32_t error = 0;
            EXPECT_TRUE(road.open(path, scratch, &error)) << error;
        }
        EXPECT_EQ(ScratchFolder::Read(file), "bytes");
    }
}

}  // namespace
