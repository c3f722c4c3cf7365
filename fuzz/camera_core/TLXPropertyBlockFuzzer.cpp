// Feeds arbitrary bytes to TLXProperty as the SDK hands them out: the input is the
// property-list block and its first 84 bytes the property's record. Creating the property
// either succeeds or throws 10500; it never reads outside the block, every list text and
// the tip lie inside it with their NUL, and key and label stay inside their fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "camera_core/TLXProperty.h"
#include "foundation/OrxErrp.h"
#include "foundation/OrxRef.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact copy, so that a read past the block is a read past the allocation.
    const std::vector<uint8_t> block(data, data + size);
    SdkPropertyRecord record;
    std::memset(&record, 0, sizeof record);
    if (size != 0) std::memcpy(&record, block.data(), size < sizeof record ? size : sizeof record);
    SdkSourceDescriptor camera;
    std::memset(&camera, 0, sizeof camera);

    OrxRef<TethrixCore::TLXProperty> property(new TethrixCore::TLXProperty(record, camera));
    try {
        property->Create(static_cast<uint32_t>(block.size()), block.empty() ? nullptr : block.data());
    } catch (const OrxErrp& error) {
        if (error->GetCode() != 10500) std::abort();
    }
    size_t textBytes = 0;
    std::vector<std::string> texts;
    property->GetListValues(texts);
    for (const std::string& text : texts) textBytes += text.size() + 1;
    if (textBytes > size) std::abort();
    if (!property->GetTip().empty() && property->GetTip().size() + 1 > size) std::abort();
    if (property->GetKey().size() > sizeof record.key || property->GetLabel().size() > sizeof record.label) {
        std::abort();
    }
    return 0;
}
