#include "sim/studio/FireScene.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>

#include "platform/Clock.h"
#include "sim/fire/PropertyStore.h"
#include "sim/fire/TlxCommandSet.h"
#include "sim/firegen/CameraFsBuilder.h"
#include "sim/hostfix/WavWriter.h"
#include "sim/studio/SceneFile.h"

namespace simstudio {
namespace {

constexpr uint32_t kFirstChartTime = 1700000000;  // November 2023
constexpr uint32_t kChartSpacingSeconds = 60;
constexpr uint32_t kSoundDelaySeconds = 5;
constexpr size_t kNameBytes = 16;
constexpr uint16_t kTakePicture = 8;  // sub-command of 0xE6
constexpr uint32_t kBusyCode = 0x50000;

bool FitsName(const std::string& text) { return !text.empty() && text.size() <= kNameBytes; }

std::optional<FireSceneCamera> ParseCamera(const std::string& rest) {
    const auto pairs = simscene::Pairs(rest);
    if (!pairs) return {};
    FireSceneCamera camera;
    bool soundsGiven = false;
    for (const auto& [key, value] : *pairs) {
        std::optional<uint32_t> n;
        if (key == "model" && FitsName(value))
            camera.model = value;
        else if (key == "root" && FitsName(value) && value.find('\\') == std::string::npos)
            camera.root = value;
        else if (key == "revision" && FitsName(value))
            camera.revision = value;
        else if (key == "folder" && !value.empty() && value.size() < 64)
            camera.folder = value;
        else if (key == "cards" && (n = simscene::Count(value, 0, 2)))
            camera.cards = *n;
        else if (key == "charts" && (n = simscene::Count(value, 0, 99)))
            camera.charts = *n;
        else if (key == "sounds" && (n = simscene::Count(value, 0, 99))) {
            camera.sounds = *n;
            soundsGiven = true;
        } else if (key == "memory" && (n = simscene::Count(value, 0, 99)))
            camera.memory = *n;
        else if (const auto size = key == "size" ? simscene::Size(value, 16, 20000) : std::nullopt)
            camera.size = {size->width, size->height};
        else if (key == "clock" && (value == "run" || value == "stop"))
            camera.clockRuns = value == "run";
        else if (const auto rate = key == "rate" ? simscene::Rate(value) : std::nullopt)
            camera.bytesPerSecond = *rate;
        else if (!camera.faults.Take(key, value))
            return {};
    }
    // The default of one sound goes only with a chart to belong to; a count given is kept to.
    if (!soundsGiven) camera.sounds = std::min(camera.sounds, camera.charts);
    if (camera.sounds > camera.charts || !camera.faults.OneByteCount()) return {};
    return camera;
}

uint32_t ChartTime(uint32_t n) { return kFirstChartTime + n * kChartSpacingSeconds; }

// A chart of the picture cache as the bytes of a camera's file.
class ChartBytes final : public firegen::StoredBytes {
public:
    explicit ChartBytes(simcache::Picture picture) : picture_(std::move(picture)) {}
    uint64_t Size() const override { return picture_->Size(); }
    bool Read(uint64_t offset, uint64_t count, uint8_t* out) const override {
        return picture_->CopyOut(offset, count, out);
    }

private:
    simcache::Picture picture_;
};

// The computer's local wall-clock time counted in seconds since 1970, as a camera clock holds it.
uint32_t HostClockSeconds() {
    const time_t now = static_cast<time_t>(Platform::WallSeconds());
    struct tm local {};
    if (localtime_r(&now, &local) == nullptr) return static_cast<uint32_t>(now);
    return static_cast<uint32_t>(now + local.tm_gmtoff);
}

}  // namespace

std::string FireSceneCamera::ChartName(uint32_t n) {
    char name[16];
    std::snprintf(name, sizeof name, "TLX_%04u.TIF", n % 10000);
    return name;
}

std::string FireSceneCamera::SoundName(uint32_t n) {
    char name[16];
    std::snprintf(name, sizeof name, "TLX_%04u.WAV", n % 10000);
    return name;
}

rawgen::ChartSize FireSceneCamera::PictureSize() const {
    return size.width != 0 && size.height != 0 ? size : rawgen::StudioChart::RealSize(model);
}

simcache::PictureRequest FireSceneCamera::ChartRequest(uint32_t n) const {
    const rawgen::ChartSize chart = PictureSize();
    const std::string key = "chart model=" + model + " number=" + std::to_string(n) +
                            " size=" + std::to_string(chart.width) + "x" + std::to_string(chart.height);
    const std::string body = model;
    return {key, [body, n, chart] { return rawgen::StudioChart::Build(body, n, chart); }};
}

std::vector<uint8_t> FireSceneCamera::Chart(uint32_t n) const {
    const simcache::PictureRequest request = ChartRequest(n);
    return simcache::PictureCache::User().Get(request.key, request.make)->TakeBytes();
}

uint32_t FireSceneCamera::StartingCharts() const { return memory + (cards > 0 ? charts : 0); }

std::vector<simfire::FaultRule> FireSceneCamera::Faults() const {
    using simfire::FaultAction;
    std::vector<simfire::FaultRule> rules;
    auto shutter = [](FaultAction action, uint32_t times) {
        simfire::FaultRule rule = simfire::ActionOn(simfire::kOpExecute, action, times);
        rule.subCommand = kTakePicture;
        return rule;
    };
    // Reads from the camera until `bytes` went out in all; the one that passes them has the fault.
    auto afterBytes = [](FaultAction action, uint64_t bytes) {
        simfire::FaultRule rule = simfire::ActionOn(simfire::kOpRead, action, UINT32_MAX);
        rule.bytes = uint32_t(std::min<uint64_t>(bytes, UINT32_MAX));
        rule.code = simfire::kCodeRefused;
        return rule;
    };
    if (faults.unplugAtShutter) rules.push_back(shutter(FaultAction::kLeaveBeforeRunning, 1));
    if (faults.busyShutters) {
        rules.push_back(shutter(FaultAction::kCameraError, faults.busyShutters));
        rules.back().code = kBusyCode;
    }
    if (faults.cardFull) {
        rules.push_back(shutter(FaultAction::kCameraError, UINT32_MAX));
        rules.back().code = simfire::kCodeRefused;
    }
    if (faults.unplugAfterBytes)
        rules.push_back(afterBytes(FaultAction::kLeaveAfterTotal, faults.unplugAfterBytes));
    else if (faults.failAfterBytes)
        rules.push_back(afterBytes(FaultAction::kFailAfterTotal, faults.failAfterBytes));
    else if (faults.resetAfterBytes)
        rules.push_back(afterBytes(FaultAction::kResetAfterTotal, faults.resetAfterBytes));
    return rules;
}

simfire::CameraConfig FireSceneCamera::Config() const { return FireScene::Configs({*this}).front(); }

simfire::CameraConfig FireSceneCamera::Config(const std::vector<simcache::Picture>& made) const {
    firegen::CameraFsBuilder tree = firegen::CameraFsBuilder::Typical(root);
    if (cards >= 2) tree.Folder("CARD1");
    uint32_t n = 0;
    for (uint32_t chart = 1; chart <= memory; ++chart) {
        ++n;
        tree.File("MEMORY\\" + ChartName(n), std::make_shared<ChartBytes>(made.at(n - 1)), ChartTime(n));
    }
    for (uint32_t chart = 1; chart <= charts && cards > 0; ++chart) {
        ++n;
        tree.File("CARD0\\" + folder + "\\" + ChartName(n), std::make_shared<ChartBytes>(made.at(n - 1)), ChartTime(n));
        if (chart <= sounds) {
            tree.File("CARD0\\" + folder + "\\" + SoundName(n), hostfix::WavWriter::Build(4000, 8000, uint16_t(n)),
                      ChartTime(n) + kSoundDelaySeconds);
        }
    }
    simfire::CameraConfig config;
    config.model = model;
    config.revision = revision;
    config.tree = std::move(tree).Build();
    if (cards == 0) {
        std::erase_if(config.tree.children, [](const firegen::CameraFsNode& node) { return node.name == "CARD0"; });
    }
    for (firegen::PropertySpec& property : config.properties) {
        if (property.key == "storageFolderName") property.value = firegen::TextValue(folder);
        if (property.key == "storageCardsPresent") property.value = firegen::BigEndianValue(cards == 2 ? 3 : cards);
        if (faults.cardFull && property.key == "storageFull") property.value = {1};
        if (faults.cardFull && (property.key == "storageImagesRemaining" || property.key == "storageRemaining"))
            property.value = firegen::BigEndianValue(0);
        if (property.key == "clockSec") property.value = firegen::BigEndianValue(HostClockSeconds());
    }
    config.faults = Faults();
    config.clockRuns = clockRuns;
    config.bytesPerSecond = bytesPerSecond;
    const FireSceneCamera self = *this;
    const uint32_t existing = n;
    config.capture = [self, existing](uint32_t capture) { return self.Chart(existing + capture); };
    return config;
}

std::vector<simfire::CameraConfig> FireScene::Configs(const std::vector<FireSceneCamera>& cameras) {
    std::vector<simcache::PictureRequest> requests;
    for (const FireSceneCamera& camera : cameras) {
        for (uint32_t n = 1; n <= camera.StartingCharts(); ++n) requests.push_back(camera.ChartRequest(n));
    }
    // The charts stay in their kept files, read as a client asks for them.
    const std::vector<simcache::Picture> made =
        simcache::PictureCache::User().GetAll(requests, simcache::Holding::kInItsFile);
    std::vector<simfire::CameraConfig> configs;
    auto next = made.begin();
    for (const FireSceneCamera& camera : cameras) {
        const auto end = next + camera.StartingCharts();
        configs.push_back(camera.Config(std::vector<simcache::Picture>(next, end)));
        next = end;
    }
    return configs;
}

std::vector<FireSceneCamera> FireScene::Parse(const std::string& text, std::vector<int>* skipped) {
    std::vector<FireSceneCamera> cameras;
    for (const simscene::SceneLine& line : simscene::Lines(text)) {
        if (line.kind != "fire") continue;
        std::optional<FireSceneCamera> camera = ParseCamera(line.rest);
        bool taken = false;
        for (const FireSceneCamera& earlier : cameras) taken = taken || (camera && earlier.root == camera->root);
        if (!camera || taken) {
            if (skipped) skipped->push_back(line.number);
            continue;
        }
        cameras.push_back(*camera);
    }
    return cameras;
}

std::vector<FireSceneCamera> FireScene::CamerasFor(const char* simulate) {
    if (simulate == nullptr || *simulate == '\0') return {};
    const std::string value = simulate;
    if (value == "default") return {FireSceneCamera{}};
    const std::optional<std::string> text = simscene::ReadFile(value);
    if (!text) return {};
    std::vector<int> skipped;
    std::vector<FireSceneCamera> cameras = Parse(*text, &skipped);
    for (const int line : skipped) std::fprintf(stderr, "tethrix scene: %s: line %d skipped\n", value.c_str(), line);
    return cameras;
}

}  // namespace simstudio
