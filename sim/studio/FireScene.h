#pragma once
// The SDK's IEEE-1394 cameras of the studio: the "fire" lines of a scene file, or the one
// camera of the default studio.
//   fire model=TLXB2C root=TLX00042 [revision=3.02] [cards=0..2] [folder=100TLX]
//        [charts=0..99] [sounds=0..charts] [memory=0..99] [size=WxH] [rate=MB/s|unlimited]
//        [clock=run|stop] [unplug=shutter|N] [busy=N] [cardfull=0|1] [readfail=N] [reset=N]
// The card CARD0 holds `charts` test-chart raw files in `folder`, the first `sounds` of them
// with a WAV taken a few seconds later; MEMORY holds `memory` charts. New pictures go to
// the same folder and are test charts too. Charts are raw files of the model's family at the
// size of its sensor, or at `size`; a real-size chart takes a moment to make, so each is made
// once and kept in the user's cache folder (simcache::PictureCache), whose file the camera reads
// it from as the host asks for it. The data of its commands crosses the bus at `rate` megabytes
// a second (about 40, IEEE-1394a, unless TETHRIX_SIMULATE_RATE says otherwise). Its clock
// starts at the computer's local time.
// Faults on demand: the camera leaves the bus at its next Take Picture (`unplug=shutter`),
// answers busy to its next N Take Picture commands (`busy=N`), reports a full card and refuses
// pictures (`cardfull=1`); the read that passes N bytes read from it in all has the camera
// leave the bus (`unplug=N`), fails (`readfail=N`) or resets the bus (`reset=N`), one of
// these three a line. A line with an unknown key, a bad value or a
// root name already taken is skipped.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/fire/CameraConfig.h"
#include "sim/rawgen/StudioChart.h"
#include "sim/studio/SceneFile.h"
#include "sim/studio/cache/PictureCache.h"

namespace simstudio {

struct FireSceneCamera {
    std::string model = "TLXB2C";
    std::string root = "TLX00042";
    std::string revision = "3.02";
    uint32_t cards = 1;
    std::string folder = "100TLX";
    uint32_t charts = 3;
    uint32_t sounds = 1;
    uint32_t memory = 0;
    rawgen::ChartSize size{};  // 0 x 0: the size of the model's sensor
    uint64_t bytesPerSecond = simscene::DefaultRate(simscene::kFireBytesPerSecond);  // 0: no limit
    bool clockRuns = true;  // the camera clock runs on from what was last set
    simscene::FaultKeys faults;

    // The fault script of its scene keys.
    std::vector<simfire::FaultRule> Faults() const;
    // The camera as the simulated bus plugs it, with the charts it holds from the start.
    simfire::CameraConfig Config() const;
    // The name of the n-th chart (1-based) and of its sound.
    static std::string ChartName(uint32_t n);
    static std::string SoundName(uint32_t n);
    // The size of its charts.
    rawgen::ChartSize PictureSize() const;
    // The bytes of its n-th test chart, kept in the user's cache folder once made.
    std::vector<uint8_t> Chart(uint32_t n) const;
    // The n-th chart as the cache asks for it: its key and how to make it.
    simcache::PictureRequest ChartRequest(uint32_t n) const;
    // How many charts it holds from the start: MEMORY's, then CARD0's, numbered from 1.
    uint32_t StartingCharts() const;
    // The camera with the charts it holds from the start, numbers 1 to StartingCharts().
    simfire::CameraConfig Config(const std::vector<simcache::Picture>& charts) const;
};

class FireScene {
public:
    // The cameras named by the variable's value: "default", or the path of a scene file.
    static std::vector<FireSceneCamera> CamerasFor(const char* simulate);
    // The cameras as the bus plugs them. The charts that are not kept yet are made side by side.
    static std::vector<simfire::CameraConfig> Configs(const std::vector<FireSceneCamera>& cameras);
    // `skipped` (when given) receives the numbers of the fire lines that were skipped.
    static std::vector<FireSceneCamera> Parse(const std::string& text, std::vector<int>* skipped = nullptr);
};

}  // namespace simstudio
