// Feeds arbitrary image descriptions to the GPS text: the display text, its insertion into the
// description and the dated text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "raw_image/image/GpsText.h"

using namespace TethrixSdk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> display = FormatGpsText(text);
    if (display && display->size() > 254) std::abort();
    std::vector<uint8_t> description(data, data + size);
    InsertGpsText(description.data(), description.size(), display ? *display : std::string("Lat: 1\r"));
    const uint16_t time[9] = {1, 2, 3, 4, 5, 106, 0xFFFF, 0xFFFF, 0xFFFF};
    FormatGpsDateTime(time, display ? *display : text);
    return 0;
}
