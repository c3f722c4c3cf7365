#include "platform/colour/TcmsInstance.h"

#include <lcms2_plugin.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

namespace Platform::cms {
namespace {

// The detail of each thread, kept in a table rather than in thread-local storage, which this
// library (loaded as a module) must not have: the leak checker of the sanitizer builds crashes
// at exit on a module's dynamic thread-local blocks.
class DetailTable {
public:
    void Set(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (text.empty())
            details_.erase(std::this_thread::get_id());
        else
            details_[std::this_thread::get_id()] = text;
    }
    std::string Get() const {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = details_.find(std::this_thread::get_id());
        return found == details_.end() ? std::string() : found->second;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::thread::id, std::string> details_;
};

DetailTable& Details() {
    static DetailTable table;
    return table;
}

void KeepLcmsError(cmsContext, cmsUInt32Number, const char* text) { Details().Set(text ? text : ""); }

}  // namespace

void SetLastDetail(const std::string& text) { Details().Set(text); }
std::string LastDetail() { return Details().Get(); }

TcmsInstance::TcmsInstance() {
    static cmsPluginMemHandler bounded{{cmsPluginMagicNumber, 2060, cmsPluginMemHandlerSig, nullptr},
                                       Allocate,
                                       Free,
                                       Reallocate,
                                       nullptr,
                                       nullptr,
                                       nullptr};
    context_ = cmsCreateContext(&bounded, this);
    if (context_) cmsSetLogErrorHandlerTHR(context_, KeepLcmsError);
}

// The context's own record is allocated before the context exists: without an instance, it is
// only admitted.
bool TcmsInstance::Admit(cmsContext context, cmsUInt32Number size) {
    auto* instance = context ? static_cast<TcmsInstance*>(cmsGetContextUserData(context)) : nullptr;
    if (instance) {
        uint64_t largest = instance->largestRequest_.load(std::memory_order_relaxed);
        while (size > largest &&
               !instance->largestRequest_.compare_exchange_weak(largest, size, std::memory_order_relaxed)) {
        }
    }
    return size <= kLargestAllocation;
}

void* TcmsInstance::Allocate(cmsContext context, cmsUInt32Number size) {
    return Admit(context, size) ? std::malloc(size) : nullptr;
}

void TcmsInstance::Free(cmsContext, void* block) { std::free(block); }

void* TcmsInstance::Reallocate(cmsContext context, void* block, cmsUInt32Number size) {
    return Admit(context, size) ? std::realloc(block, size) : nullptr;
}

TcmsInstance::~TcmsInstance() {
    if (context_) cmsDeleteContext(context_);
}

}  // namespace Platform::cms
