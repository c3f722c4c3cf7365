#pragma once
// The one table behind every handle of the colour layer: 32-bit ids, never reused.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace Platform::cms {

class TcmsObject {
public:
    virtual ~TcmsObject() = default;
};

class HandleTable {
public:
    static HandleTable& Get();

    // 0 when the ids are exhausted.
    uint32_t Add(std::shared_ptr<TcmsObject> object);
    std::shared_ptr<TcmsObject> Remove(uint32_t id);
    int32_t Count();

    template <class T>
    std::shared_ptr<T> Find(uint32_t id) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = objects_.find(id);
        if (it == objects_.end()) return nullptr;
        return std::dynamic_pointer_cast<T>(it->second);
    }

private:
    std::mutex mutex_;
    std::map<uint32_t, std::shared_ptr<TcmsObject>> objects_;
    uint32_t next_ = 1;
};

}  // namespace Platform::cms
