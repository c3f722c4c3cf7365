#include "platform/colour/TcmsInstance.h"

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
    context_ = cmsCreateContext(nullptr, nullptr);
    if (context_) cmsSetLogErrorHandlerTHR(context_, KeepLcmsError);
}

TcmsInstance::~TcmsInstance() {
    if (context_) cmsDeleteContext(context_);
}

}  // namespace Platform::cms
