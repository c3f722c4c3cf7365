#pragma once
// 16-bit transfer ids of the open files of an IEEE-1394 camera -> their directory
// records. Each camera source owns one; the ids come from one process-wide counter.

#include <cstddef>
#include <cstdint>
#include <map>

#include <tethrix_sdk.h>
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkTransferTable {
public:
    // A new id; a null record advances the counter and yields 0.
    uint16_t Add(const SdkFolderRecord* record);
    // Registers the record under the given id, leaving any other id that held it.
    // An id that holds another record changes nothing: sdk_status::kInvalid, as for a null record.
    SdkStatus Put(uint16_t id, const SdkFolderRecord* record);
    const SdkFolderRecord* Find(uint16_t id) const;
    // Both return the number of entries left.
    size_t Remove(uint16_t id);
    size_t RemoveRecord(const SdkFolderRecord* record);
    SdkStatus Clear();
    size_t Count() const { return entries_.size(); }

private:
    std::map<uint16_t, const SdkFolderRecord*> entries_;
};

}  // namespace TethrixSdk
