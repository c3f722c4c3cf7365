#pragma once
// Builds the two tone curves that image headers ask for into a caller's table: the log-log film
// response through four points (toe start B, linear start A, linear end D, shoulder end E) and
// the 12-bit gamma curve of a camera line.
//
// A point is a 32-bit value: input index in the low 16 bits, output value in the high 16 bits,
// both signed. Nothing is ever written past the table's length.
#include <cstdint>

#include "raw_image/stages/SdkTableObject.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkToneCurveBuilder : public SdkTableObject {
public:
    // The film curve into the attached table; 0x6404 without one.
    SdkStatus Build() override { return BuildFilm(); }
    SdkStatus BuildFilm();
    // The gamma curve of `mode` (0, 2 or any other) into `table`: min(requested, the mode's cap)
    // computed entries, reported in `built`, then 4095 up to `length`. 0x6404 without a table.
    virtual SdkStatus BuildGamma(int32_t mode, uint16_t* table, int32_t length, int32_t requested, uint16_t& built);
    virtual SdkStatus SetTableAndPointsAndBuild(uint16_t* table, uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                                                uint32_t e);
    virtual SdkStatus SetCurveAndBuild(uint16_t* table, int32_t length, int32_t maximum, uint32_t a, uint32_t b,
                                       uint32_t c, uint32_t d, uint32_t e);
    virtual SdkStatus SetPoints(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e);
    virtual SdkStatus SetTableAndPoints(uint16_t* table, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e);
    virtual SdkStatus SetCurve(uint16_t* table, int32_t length, int32_t maximum, uint32_t a, uint32_t b, uint32_t c,
                               uint32_t d, uint32_t e);

private:
    struct Point {
        int32_t input = 0;
        int32_t output = 0;
        double logInput = 0;
        double logOutput = 0;
    };
    static Point MakePoint(uint32_t packed);
    static double Slope(const Point& p, const Point& q);
    void Store(int32_t index, double exponent);

    Point linearStart_;    // A
    Point toeStart_;       // B
    uint32_t centre_ = 0;  // kept, never read
    Point linearEnd_;      // D
    Point shoulderEnd_;    // E
};

// The film curve through B, A, D and E into `table` (`length` entries, the maximum after E).
SdkStatus BuildFilmCurve(uint16_t* table, int32_t length, int32_t maximum, uint32_t a, uint32_t b, uint32_t c,
                         uint32_t d, uint32_t e);
// The gamma curve of a camera line; `built` receives the entries computed.
SdkStatus BuildGammaCurve(int32_t mode, uint16_t* table, int32_t length, int32_t requested, uint16_t& built);

}  // namespace TethrixSdk
