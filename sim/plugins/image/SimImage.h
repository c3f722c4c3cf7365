#pragma once
// One image reference of a simulated plug-in: a SimRaw file read through its source, its
// attributes, pixel delivery of the three levels, balance sampling and the commit of set
// attributes into the file. Each image has its own lock, so two references to one file render
// on two threads at once.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/include/qlnx_abi.h"
#include "sim/plugins/image/SimImageAttributes.h"
#include "sim/plugins/image/SimImageSource.h"
#include "sim/simraw/SimRawParser.h"

namespace qlnxsim {

class SimImage {
public:
    // 0 and the image, or 114 when the source is not a readable SimRaw file.
    static QLNXStatus Open(const std::shared_ptr<SimImageSource>& source, std::shared_ptr<SimImage>& image);

    QLNXStatus Info(int32_t id, int32_t* type, int32_t* count);
    QLNXStatus Get(int32_t id, int32_t* count, void* buffer);
    QLNXStatus Set(int32_t id, int32_t type, int32_t count, const void* value);

    // Answers 0 while the render may go on, else the status that ends it (asked every 64 rows).
    using StillThere = std::function<QLNXStatus()>;
    // Writes the rows of `rect` (null: the whole level) into the planes of `layout`.
    // `used` receives the attributes the render was developed with.
    QLNXStatus Render(int32_t level, const QLNXRect* rect, const QLNXPlaneLayout* layout, QLNXProgressFn progress,
                      void* user, const StillThere& stillThere, std::string& used);
    QLNXStatus SampleBalance(const QLNXRect* box, int16_t out[3], int32_t* count);
    QLNXStatus SampleKelvin(const QLNXRect* box, int32_t* kelvin);
    // Appends the committed table to the file, then points tag 65000 at it with one 8-byte
    // write. `beforePatch` may end the commit between the two (the old table stays in force).
    QLNXStatus Save(const std::function<QLNXStatus()>& beforePatch);

    const std::shared_ptr<SimImageSource>& Source() const { return source_; }

private:
    // A level as it is delivered: stored RGB, the sensor's data developed to RGB at full size,
    // or the sensor's data at half size (each 2 x 2 block one pixel).
    enum class LevelKind { Rgb, Sensor, SensorHalf };
    struct Level {
        LevelKind kind = LevelKind::Rgb;
        simraw::SimRawLevel stored;
        uint32_t width = 0;
        uint32_t height = 0;
    };

    SimImage(std::shared_ptr<SimImageSource> source, simraw::SimRawInfo info);
    bool LevelOffered(int32_t level) const;
    QLNXStatus BoxMeans(const QLNXRect* box, double means[3]);
    // RGB of `columns` pixels of a row of a level.
    bool ReadRow(const Level& level, int32_t row, int32_t left, int32_t columns, uint16_t* out) const;
    bool ReadStoredRgb(const simraw::SimRawLevel& level, int32_t row, int32_t left, int32_t columns,
                       uint16_t* out) const;
    bool ReadSensor(const Level& level, int32_t row, int32_t left, int32_t columns, uint16_t* out) const;
    bool ReadSensorHalf(const Level& level, int32_t row, int32_t left, int32_t columns, uint16_t* out) const;
    bool ReadSensorSpan(int32_t row, int32_t left, int32_t count, std::vector<uint16_t>& out) const;
    std::string RenderAttributesText() const;

    std::mutex mutex_;
    std::shared_ptr<SimImageSource> source_;
    simraw::SimRawInfo info_;
    std::vector<Level> levels_;
    SimImageAttributes attributes_;
    // The two sensor lines under the output row being read, kept from row to row (row
    // reads run under mutex_).
    mutable std::vector<uint16_t> evenLine_, oddLine_;
};

}  // namespace qlnxsim
