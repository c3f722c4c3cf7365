#pragma once
// Texts handed out in tag records; each belongs to its record until FreeTag.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/colour/tcms_records.h"

namespace Platform::cms {

class TagTexts {
public:
    static TagTexts& Get();
    int32_t Attach(const std::string& text, SpTagRecord* record);
    void Release(const SpTagRecord* record);

private:
    std::mutex mutex_;
    std::map<uint32_t, std::unique_ptr<char[]>> texts_;
    uint32_t next_ = 1;
};

}  // namespace Platform::cms
