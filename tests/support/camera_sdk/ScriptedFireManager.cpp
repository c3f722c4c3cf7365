#include "tests/support/camera_sdk/ScriptedFireManager.h"

#include <memory>
#include <new>

using namespace TethrixSdk;

namespace {

std::unique_ptr<SdkFireManager> CreateScripted() { return std::make_unique<ScriptedFireManager>(); }

}  // namespace

ScriptedFireManager::Script& ScriptedFireManager::Current() {
    static Script script;
    return script;
}

void ScriptedFireManager::Install(int32_t initializeCode) {
    Current() = Script{};
    Current().initializeCode = initializeCode;
    SdkFireManagerFactory::SetCreator(&CreateScripted);
}

void ScriptedFireManager::Uninstall() { SdkFireManagerFactory::SetCreator(nullptr); }

ScriptedFireManager::ScriptedFireManager() { ++Current().created; }
ScriptedFireManager::~ScriptedFireManager() { ++Current().destroyed; }

int32_t ScriptedFireManager::Initialize(SdkFireStatusCallback callback) {
    callback_ = callback;
    if (Current().initializeRunsOutOfMemory) {
        throw std::bad_alloc();
    }
    return Current().initializeCode;
}

void ScriptedFireManager::CloseManager() { ++Current().closed; }

void ScriptedFireManager::LookForCameraEvents() {
    ++Current().lookedForEvents;
    auto& events = Current().events;
    while (!events.empty()) {
        const auto event = events.front();
        events.pop_front();
        if (callback_ != nullptr) {
            callback_(event.first, event.second.data());
        }
    }
}
