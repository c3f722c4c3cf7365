#pragma once
// The test chart a simulated studio camera of the SDK records, as a raw file of the camera's own
// family at the size its sensor has: a grey ramp (top third), colour patches and a neutral grey
// patch (middle third), a zone plate (bottom third), laid out in blocks of 2 x 2 pixels so that
// the colour mosaic holds every colour whole. Each model has colour data of its own: colour sets
// and the neutral triples of four lights as its sensor records them (family 2: tone-encoded, as
// its reader takes them). The chart is lit by the light of colour set 2, the capture set that a
// file opens with, so its grey patch develops neutral at the file's own balance. Family-0 files
// carry that balance in their process block, family-2 files as preset 2 of their settings record.
// The thumbnail is the one a camera of the family stores: the sensor's own reading of the chart,
// neither balanced nor toned, in the family's encoding (family 0: codes of the file's curve, as
// its raw data; the raw classes: RGB triples of the samples' top 8 bits), so that the develop
// balances and tones it as it does the raw data, and its grey patch develops neutral too.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/rawgen/CalFileBuilder.h"
#include "sim/rawgen/RawFileBuilder.h"

namespace rawgen {

struct ChartSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// A rectangle of raw pixels: left, top, width, height.
struct ChartRect {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

class StudioChart {
public:
    // The family of a model name (0 to 3; 4: unknown, whose files are made as family 1).
    static int Family(const std::string& model);
    static bool Monochrome(const std::string& model);
    // The raw class a model's camera writes: family 0 its own, 1 V21, 2 V23, 3 lossless V30.
    static RawClass ClassOf(const std::string& model);
    // The size of the model's sensor (family 0: that of sensor code 0; see Family0Size).
    static ChartSize RealSize(const std::string& model);
    // Family 0: the sensor and thumbnail of a sensor code (0 to 2, else 0).
    static ChartSize Family0Size(uint8_t sensorCode);
    static ChartSize Family0ThumbnailSize(uint8_t sensorCode);
    // The model's colour data.
    static ModelColour ColourOf(const std::string& model);

    // The builder of chart `number` of the model at `size` (even width and height of at least
    // 16; other sizes are rounded down to that). The number seeds the patch colours and noise.
    static RawFileBuilder Builder(const std::string& model, uint32_t number, ChartSize size);
    static std::vector<uint8_t> Build(const std::string& model, uint32_t number, ChartSize size);
    // Family 0 at the size of a sensor code, as the SCSI camera stores it. A chart of the
    // calibrated sensor is recorded behind the body's lens: its raw samples and its thumbnail
    // carry the fall-off and pixel response that the body's flat field (Family0Calibration)
    // takes out again, so that it develops flat through that file.
    static RawFileBuilder Family0Builder(const std::string& model, uint32_t number, uint8_t sensorCode);
    static std::vector<uint8_t> BuildFamily0(const std::string& model, uint32_t number, uint8_t sensorCode);

    // Family 0: the sensor code whose pictures develop only through their body's flat field
    // (the largest, 3072 x 2048).
    static constexpr uint8_t kCalibratedSensor = 2;
    // The flat-field calibration file of a body of `model` with that sensor: the gains its maker
    // measures behind a lens (CalFileBuilder::LensAndPixelGains, seeded by the model), single-plane
    // in the usual file, or mosaic gains covering the sensor for a colour sensor.
    static CalFileBuilder Family0Calibration(const std::string& model, bool colour);

    // The neutral grey patch of a chart of that size, in raw pixels.
    static ChartRect GreyPatch(ChartSize size);

private:
    static RawFileBuilder MakeBuilder(const std::string& model, uint32_t number, ChartSize size, ChartSize thumbnail,
                                      bool colourThumbnail, const CalFileBuilder* lens);
};

}  // namespace rawgen
