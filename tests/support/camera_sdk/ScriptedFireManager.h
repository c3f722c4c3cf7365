#pragma once
// A scripted IEEE-1394 manager for the frame's tests, installed through the frame's
// manager factory.

#include <array>
#include <cstdint>
#include <deque>
#include <utility>

#include "camera_sdk/frame/SdkFireManagerFactory.h"

namespace TethrixSdk {

class ScriptedFireManager : public SdkFireManager {
public:
    struct Script {
        int32_t initializeCode = 0;
        // Initialize runs out of memory (throws std::bad_alloc) instead of answering.
        bool initializeRunsOutOfMemory = false;
        int created = 0;
        int closed = 0;
        int destroyed = 0;
        int lookedForEvents = 0;
        std::deque<std::pair<uint32_t, std::array<uint8_t, 4>>> events;
    };

    // The script every new manager follows; reset by Install.
    static Script& Current();
    // Installs the scripted factory with a fresh script; Uninstall restores the built-in one.
    static void Install(int32_t initializeCode = 0);
    static void Uninstall();

    ScriptedFireManager();
    ~ScriptedFireManager() override;

    int32_t Initialize(SdkFireStatusCallback callback) override;
    void CloseManager() override;
    void LookForCameraEvents() override;

private:
    SdkFireStatusCallback callback_ = nullptr;
};

}  // namespace TethrixSdk
