#include "camera_sdk/fire/SdkTransferTable.h"

#include "sdk_base/handles/SdkHandleCounters.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

uint16_t SdkTransferTable::Add(const SdkFolderRecord* record) {
    uint32_t& counter = SdkHandleCounters::TransferCounter();
    auto id = static_cast<uint16_t>(SdkHandleCounters::Advance(counter));
    if (record == nullptr) {
        return 0;
    }
    if (entries_.size() >= 0xFFFF) {
        return 0;  // every id is taken
    }
    while (entries_.count(id) != 0) {
        id = static_cast<uint16_t>(SdkHandleCounters::Advance(counter));
    }
    entries_[id] = record;
    return id;
}

SdkStatus SdkTransferTable::Put(uint16_t id, const SdkFolderRecord* record) {
    if (record == nullptr) {
        return sdk_status::kInvalid;
    }
    const auto holder = entries_.find(id);
    if (holder != entries_.end()) {
        return holder->second == record ? sdk_status::kOk : sdk_status::kInvalid;
    }
    RemoveRecord(record);
    entries_[id] = record;
    return sdk_status::kOk;
}

const SdkFolderRecord* SdkTransferTable::Find(uint16_t id) const {
    const auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : found->second;
}

size_t SdkTransferTable::Remove(uint16_t id) {
    entries_.erase(id);
    return entries_.size();
}

size_t SdkTransferTable::RemoveRecord(const SdkFolderRecord* record) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->second == record) {
            entries_.erase(it);
            break;
        }
    }
    return entries_.size();
}

SdkStatus SdkTransferTable::Clear() {
    entries_.clear();
    return sdk_status::kOk;
}

}  // namespace TethrixSdk
