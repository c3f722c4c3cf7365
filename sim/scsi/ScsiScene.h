#pragma once
// The SDK's SCSI cameras of the studio: the "scsi" lines of a scene file (lines of other
// kinds are passed over without a word).
//   scsi [model=TLXE3] [revision=1.00] [id=SN0042] [adapter=0..3] [target=0..6] [card=0|1]
//        [charts=0..20] [sounds=0..charts] [memory=0..9] [capture=memory|card] [sensor=0..2]
//        [colour=0|1] [clock=run|stop] [calibration=FOLDER] [rate=MB/s|unlimited] [unplug=shutter|N]
//        [busy=N] [cardfull=0|1] [readfail=N] [reset=N]
// The card is a FAT16 card holding `charts` test-chart raw files IMG00001.TIF ... one minute apart,
// the first `sounds` of them with a WAV five seconds later; the camera's memory holds `memory`
// charts. New pictures are test charts too: family-0 raw files of the sensor's size, with one grey
// thumbnail plane, or three for a colour sensor, whose grey patch develops neutral at the balance
// their process block stores. A chart of the largest sensor takes a moment to make, so each is made
// once and kept in the user's cache folder (simcache::PictureCache). The pictures of that sensor
// develop only with the body's calibration file, which the studio puts where the body's software
// would put it, beside the pictures a client copies: into the absolute folder `calibration` names,
// else into the studio's own (ScsiCalibrationFile). Faults on demand: the camera leaves the bus
// when asked to take a picture (`unplug=shutter`), answers busy to its next N picture triggers
// (`busy=N`), has no room for a picture (`cardfull=1`); the data-in request that passes N bytes
// read from it in all finds it gone (`unplug=N`), fails with a medium error (`readfail=N`) or
// answers unit attention, as after a bus reset (`reset=N`). Its data crosses the bus at `rate`
// megabytes a second (about 10 unless TETHRIX_SIMULATE_RATE says otherwise), and its clock starts
// at the computer's local time and runs on from what was last set (`clock=run`), or keeps it
// (`clock=stop`). Adapters are "BT958 SIM"; a camera without a target takes the next free one
// from 2. A line with an unknown key, a bad value, or an address already taken is skipped and
// reported on stderr.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/scsi/ScsiFaultRule.h"
#include "sim/scsi/ScsiTargetConfig.h"
#include "sim/scsi/SectorStore.h"
#include "sim/studio/SceneFile.h"
#include "sim/studio/cache/PictureCache.h"

namespace simscsi {

struct ScsiSceneCamera {
    std::string model = "TLXE3";
    std::string revision = "1.00";
    std::string identification = "SN0042";
    uint32_t adapter = 0;
    int32_t target = -1;  // -1: the next free one
    bool card = true;
    uint32_t charts = 3;
    uint32_t sounds = 1;
    uint32_t memory = 0;
    CaptureTarget capture = CaptureTarget::kMemory;
    uint8_t sensor = 0;
    bool colour = false;
    bool clockRuns = true;  // the camera clock runs on from what was last set
    // Where the body's calibration file is put (ScsiCalibrationFile): an absolute folder, or
    // empty for the studio's own (ScsiCalibrationFile::DefaultFolder).
    std::string calibrationFolder;
    uint64_t bytesPerSecond = simscene::DefaultRate(simscene::kScsiBytesPerSecond);  // 0: no limit
    simscene::FaultKeys faults;

    ScsiTargetConfig Config() const;
    // The fault script of its scene keys, for the bus it is attached to.
    std::vector<ScsiFaultRule> Faults() const;
    // The status byte of its raw format: the sensor code, bit 7 for a colour sensor.
    uint8_t FormatCode() const;
    // Its card: room for its charts and sounds and for as many pictures again (at least 8), and
    // never smaller than the 16 MB card that suits the smallest sensor.
    fatgen::FatGeometry CardGeometry() const;
    // Whether its pictures develop only with the body's calibration file (the largest sensor's).
    bool NeedsCalibration() const;
    // The folder its calibration file goes to.
    std::string CalibrationFolder() const;
    // Writes the card's FAT16 image with its charts and sounds into `card`; `charts` (when
    // given) holds the bytes of the card's charts in their order, else they come from Chart.
    void FillCard(SectorStore& card) const;
    void FillCard(SectorStore& card, std::vector<std::vector<uint8_t>> charts) const;
    static std::string ChartName(uint32_t n);
    static std::string SoundName(uint32_t n);
    // The n-th test chart of this camera, as large as its raw files are, kept in the user's cache
    // folder once made.
    std::vector<uint8_t> Chart(uint32_t n) const;
    // The n-th chart as the cache asks for it: its key and how to make it.
    simcache::PictureRequest ChartRequest(uint32_t n) const;
    // The numbers of the charts it holds from the start: the memory's (1 ... memory), then the
    // card's when it has one.
    std::vector<uint32_t> StartingCharts() const;
    // How many charts the SCSI cameras of this process have made (not read back from the cache).
    static uint64_t ChartsMade();
};

class ScsiScene {
public:
    // The cameras named by the variable's value: none for "default", or the scsi lines of
    // the scene file at that path.
    static std::vector<ScsiSceneCamera> CamerasFor(const char* simulate);
    // `skipped` (when given) receives the numbers of the scsi lines that were skipped.
    static std::vector<ScsiSceneCamera> Parse(const std::string& text, std::vector<int>* skipped = nullptr);
};

}  // namespace simscsi
