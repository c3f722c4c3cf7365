#include "platform/colour/TagTexts.h"

#include <cstring>
#include <new>

namespace Platform::cms {

TagTexts& TagTexts::Get() {
    static TagTexts texts;
    return texts;
}

// The text's id is kept in the record's first reserved word.
int32_t TagTexts::Attach(const std::string& text, SpTagRecord* record) {
    std::unique_ptr<char[]> copy(new (std::nothrow) char[text.size() + 1]);
    if (!copy) return kTcmsOutOfMemory;
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    std::lock_guard<std::mutex> lock(mutex_);
    if (next_ == 0) return kTcmsOutOfMemory;
    uint32_t id = next_++;
    record->value.text = copy.get();
    std::memcpy(record->reserved, &id, sizeof id);
    texts_.emplace(id, std::move(copy));
    return kTcmsOk;
}

void TagTexts::Release(const SpTagRecord* record) {
    uint32_t id = 0;
    std::memcpy(&id, record->reserved, sizeof id);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = texts_.find(id);
    if (it != texts_.end() && it->second.get() == record->value.text) texts_.erase(it);
}

}  // namespace Platform::cms
