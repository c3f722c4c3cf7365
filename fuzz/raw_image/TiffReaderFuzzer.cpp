// Feeds arbitrary bytes to the TIFF reader: header check, the IFD walk of IFD0 and of
// the IFDs it names, tag search, entry sorting and the description rewrite.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "raw_image/formats/SdkLookTable.h"
#include "raw_image/formats/SdkTiffReader.h"
#include "sdk_base/status/SdkStatus.h"

namespace {

// Each step only has to stay inside the buffer; whether it succeeds on arbitrary bytes does not matter.
constexpr const char* kAnyFileFails = "a fuzzed file may fail any step";

}  // namespace

using namespace TethrixSdk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that any read past the valid bytes is caught.
    std::vector<uint8_t> buffer(data, data + size);
    SdkTiffReader reader;
    uint32_t first = 0;
    if (reader.CheckHeader(buffer.data(), buffer.size(), first) != 0) return 0;

    SdkTiffHeader header;
    SdkResolutionInfo resolution;
    SdkLookTable looks;
    if (reader.ParseIfd(buffer.data(), buffer.size(), first, header, &resolution, &looks, true) == 0) {
        const uint32_t others[] = {header.SubIFDs[0], header.SubIFDs[1], header.MakerIfdOffset, header.NextIfdOffset};
        for (uint32_t offset : others) {
            SdkTiffHeader other;
            sdk_status::Ignore(reader.ParseIfd(buffer.data(), buffer.size(), offset, other, nullptr, &looks, false),
                               kAnyFileFails);
        }
        SdkLookName name;
        for (uint32_t look = 0; look < 10; ++look) {
            name.look = look;
            sdk_status::Ignore(looks.GetLookName(name, true, true), kAnyFileFails);
        }
    }

    SdkTiffEntry entry;
    uint32_t position = 0;
    for (uint16_t tag : {270, 1002, 33424, 513})
        sdk_status::Ignore(reader.FindTag(buffer.data(), buffer.size(), first, tag, 0, 20, entry, position),
                           kAnyFileFails);

    uint32_t offset = first;
    uint32_t length = 4;
    sdk_status::Ignore(reader.ReplaceDescription(buffer.data(), buffer.size(), offset, length, "A99"), kAnyFileFails);

    if (first < buffer.size() && buffer.size() - first >= 2) {
        uint16_t count = static_cast<uint16_t>(reader.ReadShort(first));
        const uint64_t blockBytes = 2 + 12 * uint64_t{count} + 4;
        if (blockBytes <= buffer.size() - first) {
            bool changed = false;
            sdk_status::Ignore(reader.SortIfdEntries(buffer.data() + first, static_cast<size_t>(blockBytes), changed,
                                                     count, 33723, position),
                               kAnyFileFails);
        }
    }
    return 0;
}
