#pragma once
// One library instance: an lcms2 context whose errors are kept as the last error text.
#include <lcms2.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/colour/HandleTable.h"

namespace Platform::cms {

class TcmsInstance : public TcmsObject {
public:
    TcmsInstance();
    ~TcmsInstance() override;
    TcmsInstance(const TcmsInstance&) = delete;
    TcmsInstance& operator=(const TcmsInstance&) = delete;

    // No single allocation of lcms2 for this instance passes this: more than twice the largest
    // profile the layer loads (a table of 8-bit samples is kept in 16 bits), whatever a damaged
    // profile claims.
    static constexpr uint64_t kLargestAllocation = 128ull << 20;

    bool Valid() const { return context_ != nullptr; }
    cmsContext Context() const { return context_; }
    // The largest allocation lcms2 asked this instance for, refused or not.
    uint64_t LargestRequest() const { return largestRequest_.load(std::memory_order_relaxed); }

private:
    static void* Allocate(cmsContext context, cmsUInt32Number size);
    static void Free(cmsContext context, void* block);
    static void* Reallocate(cmsContext context, void* block, cmsUInt32Number size);
    static bool Admit(cmsContext context, cmsUInt32Number size);

    std::atomic<uint64_t> largestRequest_{0};
    cmsContext context_ = nullptr;
};

// The last detail text (lcms2's message or the system's) of this thread.
void SetLastDetail(const std::string& text);
std::string LastDetail();

}  // namespace Platform::cms
