// Feeds arbitrary calibration files to the flat-field correction: the file is read the way every
// correction reads it, and bands of every layout are corrected from rows and columns the input
// chooses, so gains are looked up far beyond what any file holds. The first byte picks the file's
// size: as given, or made exactly the usual size (read to the shifted offset).
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"
#include "raw_image/stages/SdkFlatFieldCorrection.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

// Each step only has to stay inside the gains it reads; whether it succeeds on arbitrary bytes does
// not matter.
constexpr const char* kAnyFileFails = "a fuzzed file may fail any step";

const std::string& Folder()
{
    static const std::string folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/fuzz-cal-XXXXXX";
        return std::string(mkdtemp(pattern.data()) != nullptr ? pattern.c_str() : "/tmp");
    }();
    return folder;
}

int32_t Word(const uint8_t* data, size_t size, size_t at)
{
    return at + 1 < size ? int32_t{Platform::LoadLittle16(data + at)} : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    std::vector<uint8_t> file(data + 1, data + size);
    if (data[0] & 1) {
        const size_t given = file.size();
        file.resize(SdkFlatFieldCorrection::kShiftedFileBytes);
        for (size_t i = given; i < file.size() && given != 0; ++i) file[i] = file[i % given];
    }
    char model[16] = {};
    for (size_t i = 0; i < 12 && i + 1 < size; ++i) model[i] = static_cast<char>(data[1 + i]);
    const std::string name = SdkFlatFieldCorrection::CalibrationFileName(model);
    (void)name;

    const std::string path = Folder() + "/CAMERA01.cal";
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);
    }
    const int32_t width = 64;
    SdkFlatFieldCorrection correction;
    sdk_status::Ignore(correction.LoadCalibration(Folder().c_str(), "CAMERA01 body", width, 4095), kAnyFileFails);
    sdk_status::Ignore(correction.CheckCalibration(), kAnyFileFails);
    std::vector<int16_t> band(static_cast<size_t>(width) * 4, 1000);
    const int32_t x = Word(data, size, 13) - 32768;
    const int32_t y = (Word(data, size, 15) - 32768) * 8 & ~1;
    sdk_status::Ignore(correction.SetMode(0), kAnyFileFails);
    sdk_status::Ignore(correction.Correct(x, y, band.data(), band.data(), 4), kAnyFileFails);
    sdk_status::Ignore(correction.SetMode(1), kAnyFileFails);
    sdk_status::Ignore(correction.Correct(x, y * 9, band.data(), band.data(), 4), kAnyFileFails);
    std::vector<int16_t> planes[6];
    for (auto& plane : planes) plane.assign(64, 500);
    sdk_status::Ignore(
        correction.CorrectThumbnail(planes[0].data(), planes[1].data(), planes[2].data(), planes[3].data(),
                                    planes[4].data(), planes[5].data(), x | 1, y, 64, 8),
        kAnyFileFails);
    sdk_status::Ignore(correction.CorrectThumbnailPlane(planes[0].data(), planes[1].data(), 3, y + 65536, 64, 8),
                       kAnyFileFails);
    return 0;
}
