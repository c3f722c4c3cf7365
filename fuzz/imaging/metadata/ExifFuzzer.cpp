// Feeds arbitrary bytes to the Exif reader as a source file (TIFF or JPEG): the header walk,
// every IFD read with each group, the GPS check, texts, APEX values and a second read after
// clearing. The bytes live in an anonymous memory file, so nothing touches the disk.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/OrxErrp.h"
#include "imaging/metadata/Exif.h"

using namespace PictavelCore;

namespace {

int SourceFd() {
    static const int fd = memfd_create("exif-source", 0);
    return fd;
}

void Exercise(Exif& exif) {
    exif.ReadGroups(-1);
    for (int32_t group : {Exif::kIFD0Group, Exif::kExifGroup, Exif::kGPSGroup}) {
        std::vector<ExifEntry> list;
        exif.GetGroup(group, list);
    }
    std::string text;
    for (uint16_t tag : {271, 272, 305, 33432, 36867, 1, 18}) exif.GetASCII(tag, &text);
    exif.IsGPSUsable();
    exif.ComputeAPEXValues();
    exif.CopyEntry(36868, 36867);
    exif.RemoveTag(41730);
    exif.ClearEntries();
    exif.ReadGroups(Exif::kReadGPS);
    exif.ReadGroups(Exif::kReadExif | Exif::kReadTiffExif);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = SourceFd();
    if (fd < 0 || ftruncate(fd, 0) != 0) return 0;
    if (size > 0 && pwrite(fd, data, size, 0) != ssize_t(size)) return 0;
    Exif exif;
    try {
        exif.Open(FilePathSpec("/proc/self/fd/" + std::to_string(fd)));
        Exercise(exif);
    } catch (const OrxErrp&) {
    }
    return 0;
}
