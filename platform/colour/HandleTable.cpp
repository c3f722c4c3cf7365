#include "platform/colour/HandleTable.h"

namespace Platform::cms {

HandleTable& HandleTable::Get() {
    static HandleTable table;
    return table;
}

uint32_t HandleTable::Add(std::shared_ptr<TcmsObject> object) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (next_ == 0) return 0;
    uint32_t id = next_++;
    objects_.emplace(id, std::move(object));
    return id;
}

std::shared_ptr<TcmsObject> HandleTable::Remove(uint32_t id) {
    std::shared_ptr<TcmsObject> removed;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = objects_.find(id);
    if (it == objects_.end()) return nullptr;
    removed = std::move(it->second);
    objects_.erase(it);
    return removed;
}

int32_t HandleTable::Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int32_t>(objects_.size());
}

}  // namespace Platform::cms
