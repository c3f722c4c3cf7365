// Feeds arbitrary bytes to the parsers of what a camera sends: the first 108 bytes as a
// configuration ROM, then 32-byte status blocks; the whole input as the camera's property
// file, as a folder listing and as its root record. None may read outside its record, an
// agent found must lie in the camera's register space, every property key and label is
// terminated, and the records found lie inside the file.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <string>
#include <vector>

#include "camera_sdk/fire/Sbp2ConfigRom.h"
#include "camera_sdk/fire/Sbp2Status.h"
#include "camera_sdk/fire/Sbp2UnsolicitedRing.h"
#include "camera_sdk/fire/SdkCameraFolderSource.h"
#include "camera_sdk/fire/SdkFireDirectory.h"
#include "camera_sdk/fire/SdkFirePropertyList.h"

using namespace TethrixSdk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::array<uint8_t, kConfigRomBytes> rom{};
    std::memcpy(rom.data(), data, std::min<size_t>(size, rom.size()));
    if (const std::optional<uint32_t> agent = FindManagementAgent(rom.data())) {
        if (*agent < 0xF0000000u) std::abort();
    }
    Sbp2UnsolicitedRing ring;
    for (size_t at = 0; at + 32 <= size; at += 32) {
        const Sbp2Status status = Sbp2Status::FromWire(data + at);
        const uint32_t result = status.Map();
        if (status.Resp() != 0 && result == 0) std::abort();
        if (status.IsUnsolicited()) ring.Put(status.Payload());
    }
    while (ring.Take()) {
    }

    SdkFirePropertyList properties;
    if (properties.Take(std::vector<uint8_t>(data, data + size))) {
        const size_t records = properties.RecordCount();
        if (records != 0 && records * SdkFirePropertyList::kRecordBytes + SdkFirePropertyList::kHeaderBytes > size) {
            std::abort();
        }
        for (size_t index = 0; index < properties.RecordCount(); ++index) {
            const SdkPropertyRecord* record = properties.Record(index);
            if (record->key[31] != 0 || record->label[31] != 0 || record->id == 0) std::abort();
            if (properties.FindByKey(record->key) == nullptr) std::abort();
        }
    }

    const std::vector<uint8_t> listing(data, data + size);
    const std::vector<uint8_t> visible = SdkFireDirectory::VisibleRecords(listing);
    if (visible.size() > listing.size() || visible.size() % SdkFireDirectory::kRecordBytes != 0) std::abort();
    for (size_t index = 0; index < SdkFireDirectory::RecordCount(listing); ++index) {
        const SdkFolderRecord record = SdkFireDirectory::Decode(listing.data() + index * 32);
        const std::string name = SdkFireDirectory::NameOf(record);
        if (name.size() > SdkFireDirectory::kNameBytes) std::abort();
        if (!name.empty() && SdkFireDirectory::Find(listing, name) > long(index)) std::abort();
        uint16_t date = 0;
        uint16_t time = 0;
        SdkCameraFolderSource::DosTimeOfCameraTime(record.time, &date, &time);
        if (date < 0x0021) std::abort();  // never before 1 January 1980
    }
    return 0;
}
