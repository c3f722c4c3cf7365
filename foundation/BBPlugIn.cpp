#include "foundation/BBPlugIn.h"

#include <mutex>
#include <vector>

namespace PictavelCore {
namespace {

// A module whose plug-in session would not end may still run threads of that session: unloading
// it would pull their code away, so it stays loaded until the process ends.
void KeepLoadedForGood(const OrxRef<LoadableModule>& module) {
    static std::mutex mutex;
    static auto* kept = new std::vector<OrxRef<LoadableModule>>;  // never destroyed, never unloaded
    std::lock_guard<std::mutex> lock(mutex);
    kept->push_back(module);
}

}  // namespace

BBPlugIn::~BBPlugIn() {
    if (Terminate() != QLNX_OK && module_) KeepLoadedForGood(module_);
    session_ = 0;
    name_.clear();
    module_.Release();
}

bool BBPlugIn::Load() {
    if (!module_ || !module_->Load()) return false;
    Resolve(*module_);
    return HasRequiredEntries() && (IsCameraDriver() || IsImageReader());
}

bool BBPlugIn::HasRequiredEntries() const { return HasEvery(Rule::kRequired); }

bool BBPlugIn::IsCameraDriver() const { return HasEvery(Rule::kDriver); }

bool BBPlugIn::IsImageReader() const { return !IsCameraDriver() && HasEvery(Rule::kReader); }

QLNXStatus BBPlugIn::Initialize() {
    // An unbound table has nothing to call, and a session that could never be terminated is
    // never opened: the module would unload under it.
    if (!QLNXInitialize || !QLNXTerminate) return QLNX_INIT_REFUSED;
    // A new session would overwrite a held one, which then could never be terminated, and the
    // module could unload under it.
    if (const QLNXStatus status = Terminate()) return status;
    return QLNXInitialize(QLNX_MODE_IMAGES, &session_);
}

QLNXStatus BBPlugIn::Terminate() {
    if (!session_) return QLNX_OK;
    if (!QLNXTerminate) return QLNX_NOT_SUPPORTED;
    const QLNXStatus status = QLNXTerminate(session_);
    if (status == QLNX_OK) session_ = 0;
    return status;
}

}  // namespace PictavelCore
