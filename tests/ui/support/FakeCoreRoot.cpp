#include "tests/ui/support/FakeCoreRoot.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/OrxErrp.h"

namespace uitest {

namespace {

[[noreturn]] void Throw(const char* origin, int32_t code) {
    if (code < 0) throw std::runtime_error(origin);
    ThrowOrxError(origin, code);
}

}  // namespace

FakeCoreRoot::FakeCoreRoot() = default;

FakeCoreRoot::~FakeCoreRoot() { list_.CloseAll(); }

bool FakeCoreRoot::GetInstance() {
    calls.push_back("GetInstance");
    rootMade_ = rootMade_ || rootAvailable;
    return rootMade_;
}

void FakeCoreRoot::OpenDriver() {
    calls.push_back("OpenDriver");
    if (openDriverError != 0) Throw("FakeCoreRoot::OpenDriver", openDriverError);
}

bool FakeCoreRoot::FamilyOpen(const std::string& family) const {
    const auto found = families.find(family);
    return found != families.end() && found->second;
}

void FakeCoreRoot::UpdateCameraList() {
    calls.push_back("UpdateCameraList");
    if (onUpdate) onUpdate();
    if (!updateErrors.empty()) {
        const int32_t code = updateErrors.front();
        updateErrors.pop_front();
        Throw("FakeCoreRoot::UpdateCameraList", code);
    }
    for (const auto& camera : pending_) {
        camera->OpenCamera();
        list_.AddCamera(camera);
    }
    pending_.clear();
    if (list_.GetCount() == 0) Throw("FakeCoreRoot::UpdateCameraList", 10402);
}

void FakeCoreRoot::PollCameraList() {
    calls.push_back("PollCameraList");
    if (onPoll) onPoll();
    const int32_t count = list_.GetCount();
    if (count == 0) Throw("FakeCoreRoot::PollCameraList", 10402);
    std::vector<OrxRef<TethrixCore::Camera>> cameras;
    for (int32_t i = 0; i < count; ++i) cameras.push_back(list_.GetCameraAt(i));
    for (const auto& camera : cameras) camera->Poll();
}

int32_t FakeCoreRoot::GetCount() { return list_.GetCount(); }

OrxRef<TethrixCore::Camera> FakeCoreRoot::GetCameraAt(int32_t index) { return list_.GetCameraAt(index); }

void FakeCoreRoot::CreateColorEngine() {
    calls.push_back("CreateColorEngine");
    colorEngine_ = true;
}

void FakeCoreRoot::DeleteImagePool() {
    calls.push_back("DeleteImagePool");
    if (imagePoolEndsColourEngine) colorEngine_ = false;
}

void FakeCoreRoot::DeleteRoot() {
    calls.push_back("DeleteRoot");
    rootMade_ = false;
}

void FakeCoreRoot::DeleteColorEngine() {
    calls.push_back("DeleteColorEngine");
    colorEngine_ = false;
}

size_t FakeCoreRoot::CallCount(const std::string& call) const {
    return size_t(std::count(calls.begin(), calls.end(), call));
}

}  // namespace uitest
