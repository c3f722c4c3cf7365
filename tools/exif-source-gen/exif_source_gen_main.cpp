// exif-source-gen FOLDER: writes every Exif source of the catalog (good and broken TIFF and
// JPEG sources) into FOLDER, one file each.
#include <cstdio>
#include <string>

#include "tools/exif-source-gen/ExifSourceCatalog.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: exif-source-gen FOLDER\n");
        return 2;
    }
    int failures = 0;
    for (const auto& source : exifgen::ExifSourceCatalog::All()) {
        const std::string path = std::string(argv[1]) + "/" + source.name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            std::perror(path.c_str());
            ++failures;
            continue;
        }
        const bool ok = std::fwrite(source.bytes.data(), 1, source.bytes.size(), f) == source.bytes.size();
        if (std::fclose(f) != 0 || !ok) ++failures;
    }
    return failures ? 1 : 0;
}
