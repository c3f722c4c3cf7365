#pragma once
// Everything that makes one simulated IEEE-1394 camera.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sim/fire/FaultRule.h"
#include "sim/firegen/CameraFsBuilder.h"
#include "sim/firegen/ConfigRomBuilder.h"
#include "sim/firegen/PropertySpec.h"

namespace simfire {

// The content of the n-th capture (1-based).
using CaptureSource = std::function<std::vector<uint8_t>(uint32_t n)>;

enum class ResetBehaviour {
    kBusReset,       // sub-command 10 resets the bus
    kLeaveAndReturn  // the camera leaves the bus and returns after `returnMs` as a new instance
};

struct CameraConfig {
    std::string model = "TLXB2C";
    std::string revision = "3.02";
    std::string revisionAfterInstall = "3.03";
    firegen::ConfigRomBuilder rom;
    firegen::CameraFsNode tree = firegen::CameraFsBuilder::Typical().Build();
    std::vector<firegen::PropertySpec> properties = firegen::TypicalProperties();
    bool writePropertyFile = true;                // PROPERTY\PROPERTY.DAT from `properties`
    CaptureSource capture;                        // empty: 1000 pattern bytes per capture
    bool clockRuns = false;                       // "clockSec" runs on from what was last set
    std::map<uint8_t, uint32_t> opcodeLatencyMs;  // device-side delay per opcode (default 0)
    // The speed of the bus for the data of a command, which then takes its time on top of the
    // opcode's latency; 0 (the default): no limit.
    uint64_t bytesPerSecond = 0;
    uint32_t installMs = 3000;
    uint32_t formatMs = 2000;
    uint32_t formatError = 0;  // "asyncCommandError" after a format
    bool formatStaysBusy = false;
    ResetBehaviour reset = ResetBehaviour::kBusReset;
    uint32_t returnMs = 1000;
    bool dataCheck = true;
    int32_t reconnectHoldMs = -1;  // -1: 2^reconnect seconds from the login ORB
    uint32_t testResult = 0;       // sub-command 11's answer
    std::vector<FaultRule> faults;
};

}  // namespace simfire
