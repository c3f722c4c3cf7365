#pragma once
// The SDK's IEEE-1394 cameras of the studio: the "fire" lines of a scene file, or the one
// camera of the default studio.
//   fire model=TLXB2C root=TLX00042 [revision=3.02] [cards=0..2] [folder=100TLX]
//        [charts=0..99] [sounds=0..charts] [memory=0..99]
// The card CARD0 holds `charts` test-chart raw files in `folder`, the first `sounds` of them
// with a WAV taken a few seconds later; MEMORY holds `memory` charts. New pictures go to
// the same folder and are test charts too. A line with an unknown key, a bad value or a
// root name already taken is skipped.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/fire/CameraConfig.h"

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

    // The camera as the simulated bus plugs it.
    simfire::CameraConfig Config() const;
    // The name of the n-th chart (1-based) and of its sound.
    static std::string ChartName(uint32_t n);
    static std::string SoundName(uint32_t n);
    // The bytes of the n-th test chart of a camera of that model.
    static std::vector<uint8_t> Chart(const std::string& model, uint32_t n);
};

class FireScene {
public:
    // The cameras named by the variable's value: "default", or the path of a scene file.
    static std::vector<FireSceneCamera> CamerasFor(const char* simulate);
    // `skipped` (when given) receives the numbers of the fire lines that were skipped.
    static std::vector<FireSceneCamera> Parse(const std::string& text, std::vector<int>* skipped = nullptr);
};

}  // namespace simstudio
