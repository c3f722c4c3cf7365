#pragma once
// How a simulated camera starts: from a scene line or a test's AddCamera text.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qlnxsim {

struct SimCameraSetup {
    std::string family;  // "gen3", "gen4", "omniback"; empty: this module's family
    std::string name;
    std::string firmware;  // empty: the family's
    int32_t cards = 2;     // cards present, 0..2
    bool saveEnable = false;
    std::string memoryFileType = "DCR";
    bool fastPreview = false;
    // false: a body without the fast preview, whose settings lack "enableFastPreview"
    bool hasFastPreview = true;
    int32_t maxMemoryImages = 16;
    bool cardFull = false;
    std::string preset;  // the SimRaw preset of its pictures; empty: the family's
    // The size of its pictures; 0: the sensor of its preset.
    int32_t width = 0;
    int32_t height = 0;
    int32_t pictures = 0;   // pictures on CARD0 at the start (the first with a sound note)
    bool clockRuns = true;  // false: the camera's clock keeps what was last set ("clock=stop")
    // The speed its files are read at, in bytes a second ("rate=", megabytes a second; 0 or
    // "unlimited": no limit); unset: the studio's usual speed for a scene's camera, none for a
    // test's.
    std::optional<uint64_t> bytesPerSecond;
    // Faults on demand: the camera is unplugged at its next shutter ("unplug=shutter") or once
    // this many bytes of its files were read ("unplug=N"); "busy=N": its next N commands answer
    // busy; "fault=RULE[,RULE...]": rules as a test's Fault takes them.
    bool unplugAtShutter = false;
    uint64_t unplugAfterBytes = 0;
    int32_t busyCommands = 0;
    std::vector<std::string> faults;

    // "name=Zeta 1 firmware=4.0.3 cards=1 save=1 memory=JPG preview=1 maxmemory=4 cardfull=1 nopreview=1
    // preset=theta_2050 size=240x160 pictures=3
    // clock=stop rate=40";
    // values may be quoted ("name=\"Zeta 1\""). Empty on an unknown key or a bad value.
    static std::optional<SimCameraSetup> Parse(const std::string& text);
};

}  // namespace qlnxsim
