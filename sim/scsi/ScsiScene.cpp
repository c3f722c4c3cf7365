#include "sim/scsi/ScsiScene.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <set>

#include "sim/fatgen/FatCardImageBuilder.h"
#include "sim/hostfix/WavWriter.h"
#include "sim/rawgen/StudioChart.h"
#include "sim/scsi/ScsiCalibrationFile.h"
#include "sim/scsi/ScsiTarget.h"
#include "sim/studio/SceneFile.h"

namespace simscsi {
namespace {

constexpr uint16_t kFirstChartDate = 0x2A61;  // 1 March 2001
constexpr uint32_t kFirstChartMinute = 10 * 60;
constexpr uint32_t kSoundDelaySeconds = 5;
constexpr uint8_t kFirstFreeTarget = 2;
constexpr uint8_t kSenseUnitAttention = 6;
constexpr uint32_t kRoomForPictures = 8;
constexpr uint64_t kLargestClusterBytes = 64 * 1024;
constexpr uint64_t kMostCylinders = 32767;  // 2 GiB, as large as a FAT16 card goes
constexpr size_t kLongestFolder = 260;

std::atomic<uint64_t> g_chartsMade{0};

uint16_t DosTime(uint32_t minuteOfDay, uint32_t second) {
    return uint16_t(((minuteOfDay / 60) << 11) | ((minuteOfDay % 60) << 5) | (second / 2));
}

std::optional<uint32_t> Number(const std::string& text, uint32_t high) {
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) return {};
    const auto value = uint32_t(std::stoul(text));
    if (value > high) return {};
    return value;
}

bool FitsText(const std::string& text, size_t limit) { return !text.empty() && text.size() <= limit; }

std::optional<ScsiSceneCamera> ParseCamera(const std::string& rest) {
    const auto pairs = simscene::Pairs(rest);
    if (!pairs) return {};
    ScsiSceneCamera camera;
    bool soundsGiven = false;
    for (const auto& [key, value] : *pairs) {
        std::optional<uint32_t> n;
        if (key == "model" && FitsText(value, 16))
            camera.model = value;
        else if (key == "revision" && FitsText(value, 6))
            camera.revision = value;
        else if (key == "id" && FitsText(value, 15))
            camera.identification = value;
        else if (key == "adapter" && (n = Number(value, 3)))
            camera.adapter = *n;
        else if (key == "target" && (n = Number(value, 6)))
            camera.target = int32_t(*n);
        else if (key == "card" && (n = Number(value, 1)))
            camera.card = *n == 1;
        else if (key == "charts" && (n = Number(value, 20)))
            camera.charts = *n;
        else if (key == "sounds" && (n = Number(value, 20))) {
            camera.sounds = *n;
            soundsGiven = true;
        } else if (key == "memory" && (n = Number(value, 9)))
            camera.memory = *n;
        else if (key == "sensor" && (n = Number(value, 2)))
            camera.sensor = uint8_t(*n);
        else if (key == "colour" && (n = Number(value, 1)))
            camera.colour = *n == 1;
        else if (key == "clock" && (value == "run" || value == "stop"))
            camera.clockRuns = value == "run";
        else if (key == "calibration" && value.size() < kLongestFolder && value.rfind('/', 0) == 0)
            camera.calibrationFolder = value;
        else if (camera.faults.Take(key, value))
            continue;
        else if (const auto rate = key == "rate" ? simscene::Rate(value) : std::nullopt)
            camera.bytesPerSecond = *rate;
        else if (key == "capture" && (value == "memory" || value == "card"))
            camera.capture = value == "card" ? CaptureTarget::kCard : CaptureTarget::kMemory;
        else
            return {};
    }
    // The default of one sound goes only with a chart to belong to; a count given is kept to.
    if (!soundsGiven) camera.sounds = std::min(camera.sounds, camera.charts);
    if (camera.sounds > camera.charts) return {};
    if (!camera.faults.OneByteCount()) return {};
    return camera;
}

}  // namespace

std::string ScsiSceneCamera::ChartName(uint32_t n) {
    char name[16];
    std::snprintf(name, sizeof name, "IMG%05u.TIF", n % 100000);
    return name;
}

std::string ScsiSceneCamera::SoundName(uint32_t n) {
    char name[16];
    std::snprintf(name, sizeof name, "IMG%05u.WAV", n % 100000);
    return name;
}

std::vector<ScsiFaultRule> ScsiSceneCamera::Faults() const {
    std::vector<ScsiFaultRule> rules;
    auto rule = [this](ScsiFaultKind kind, uint8_t value, uint32_t times) {
        ScsiFaultRule r;
        r.match.adapter = int(adapter);
        r.match.target = target;
        r.action.kind = kind;
        r.action.value = value;
        r.times = times;
        return r;
    };
    // The picture trigger: status query 2 with request 3, whatever its option byte.
    auto trigger = [&](ScsiFaultKind kind, uint32_t times) {
        ScsiFaultRule r = rule(kind, 0, times);
        r.match.opcode = 0xEF;
        r.match.selector = std::array<uint8_t, 4>{2, 0, 0, 3};
        r.match.selectorMask = {0xFF, 0xFF, 0x00, 0xFF};
        return r;
    };
    auto afterBytes = [&](ScsiFaultKind kind, uint8_t value, uint64_t bytes) {
        ScsiFaultRule r = rule(kind, value, 1);
        r.match.afterBytes = bytes;
        return r;
    };
    if (faults.unplugAtShutter) rules.push_back(trigger(ScsiFaultKind::kRemoveTarget, 1));
    if (faults.busyShutters) rules.push_back(trigger(ScsiFaultKind::kBusy, faults.busyShutters));
    if (faults.unplugAfterBytes) rules.push_back(afterBytes(ScsiFaultKind::kRemoveTarget, 0, faults.unplugAfterBytes));
    if (faults.failAfterBytes)
        rules.push_back(afterBytes(ScsiFaultKind::kCheckCondition, kSenseMediumError, faults.failAfterBytes));
    if (faults.resetAfterBytes)
        rules.push_back(afterBytes(ScsiFaultKind::kCheckCondition, kSenseUnitAttention, faults.resetAfterBytes));
    return rules;
}

uint8_t ScsiSceneCamera::FormatCode() const { return uint8_t(sensor | (colour ? 0x80 : 0)); }

fatgen::FatGeometry ScsiSceneCamera::CardGeometry() const {
    fatgen::FatGeometry geometry;  // 4 heads and 32 sectors a track: 64 KiB a cylinder
    const uint64_t cylinderBytes = uint64_t(geometry.heads) * geometry.sectorsPerTrack * fatgen::kSectorBytes;
    // A picture and its sound each take a cluster more at most.
    const uint64_t pictureBytes = SimRawFileSize(FormatCode()) + 2 * kLargestClusterBytes;
    const uint64_t bytes = (charts + std::max(charts, kRoomForPictures)) * pictureBytes;
    const uint64_t cylinders = (bytes + cylinderBytes - 1) / cylinderBytes;
    geometry.cylinders = uint16_t(std::clamp<uint64_t>(cylinders, geometry.cylinders, kMostCylinders));
    return geometry;
}

bool ScsiSceneCamera::NeedsCalibration() const { return sensor == ScsiCalibrationFile::kSensorCode; }

std::string ScsiSceneCamera::CalibrationFolder() const {
    return calibrationFolder.empty() ? ScsiCalibrationFile::DefaultFolder() : calibrationFolder;
}

simcache::PictureRequest ScsiSceneCamera::ChartRequest(uint32_t n) const {
    const uint8_t code = FormatCode();
    const std::string key =
        "family-0 chart model=" + model + " number=" + std::to_string(n) + " format=" + std::to_string(code);
    const std::string body = model;
    return {key, [body, n, code] {
                ++g_chartsMade;
                return rawgen::StudioChart::BuildFamily0(body, n, code);
            }};
}

std::vector<uint8_t> ScsiSceneCamera::Chart(uint32_t n) const {
    const simcache::PictureRequest request = ChartRequest(n);
    return simcache::PictureCache::User().Get(request.key, request.make)->TakeBytes();
}

std::vector<uint32_t> ScsiSceneCamera::StartingCharts() const {
    std::vector<uint32_t> numbers;
    for (uint32_t n = 1; n <= memory + (card ? charts : 0); ++n) numbers.push_back(n);
    return numbers;
}

uint64_t ScsiSceneCamera::ChartsMade() { return g_chartsMade; }

ScsiTargetConfig ScsiSceneCamera::Config() const {
    ScsiTargetConfig config;
    config.product = model;
    config.revision = revision;
    config.identification = identification;
    config.geometry = CardGeometry();
    config.cardPresent = card;
    config.formatCode = FormatCode();
    config.clockRuns = clockRuns;
    config.captureTarget = capture;
    const ScsiSceneCamera self = *this;
    const uint32_t existing = memory + charts;
    config.captureContent = [self, existing](uint32_t number) { return self.Chart(existing + number); };
    return config;
}

void ScsiSceneCamera::FillCard(SectorStore& store) const {
    std::vector<std::vector<uint8_t>> made;
    for (uint32_t n = 1; n <= charts; ++n) made.push_back(Chart(memory + n));
    FillCard(store, std::move(made));
}

void ScsiSceneCamera::FillCard(SectorStore& store, std::vector<std::vector<uint8_t>> made) const {
    fatgen::FatCardImageBuilder builder(store.Geometry());
    for (uint32_t n = 1; n <= charts && n <= made.size(); ++n) {
        fatgen::FatFileSpec chart;
        chart.name = ChartName(memory + n);
        chart.content = std::move(made[n - 1]);
        chart.date = kFirstChartDate;
        chart.time = DosTime(kFirstChartMinute + n, 0);
        builder.AddFile(chart);
        if (n > sounds) continue;
        fatgen::FatFileSpec sound;
        sound.name = SoundName(memory + n);
        sound.content = hostfix::WavWriter::Build(4000, 8000, uint16_t(n));
        sound.date = kFirstChartDate;
        sound.time = DosTime(kFirstChartMinute + n, kSoundDelaySeconds + 1);
        builder.AddFile(sound);
    }
    builder.Build(store);
}

std::vector<ScsiSceneCamera> ScsiScene::Parse(const std::string& text, std::vector<int>* skipped) {
    std::vector<ScsiSceneCamera> cameras;
    std::set<std::pair<uint32_t, int32_t>> taken;
    for (const simscene::SceneLine& line : simscene::Lines(text)) {
        if (line.kind != "scsi") continue;
        std::optional<ScsiSceneCamera> camera = ParseCamera(line.rest);
        if (camera && camera->target < 0) {
            int32_t target = kFirstFreeTarget;
            while (target < 7 && taken.count({camera->adapter, target}) != 0) ++target;
            camera->target = target < 7 ? target : -1;
        }
        if (!camera || camera->target < 0 || !taken.insert({camera->adapter, camera->target}).second) {
            if (skipped != nullptr) skipped->push_back(line.number);
            continue;
        }
        cameras.push_back(*camera);
    }
    return cameras;
}

std::vector<ScsiSceneCamera> ScsiScene::CamerasFor(const char* simulate) {
    if (simulate == nullptr || *simulate == '\0' || std::string(simulate) == "default") return {};
    const std::optional<std::string> text = simscene::ReadFile(simulate);
    if (!text) return {};
    std::vector<int> skipped;
    std::vector<ScsiSceneCamera> cameras = Parse(*text, &skipped);
    for (const int line : skipped) std::fprintf(stderr, "tethrix scene: %s: line %d skipped\n", simulate, line);
    return cameras;
}

}  // namespace simscsi
