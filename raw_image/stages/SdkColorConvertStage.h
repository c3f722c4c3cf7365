#pragma once
// Turns the three 16-bit planes of a strip into output colour, in place. By colour mode:
//   0  first matrix, the green through channel table 2 with the other two scaled by the same
//      ratio, second matrix, output table;
//   1  (and any mode other than 0 and 2 to 5) the second plane through channel table 2, then the
//      output table;
//   2  nothing;
//   3  first matrix, each channel through its own channel table, second matrix, output table;
//   4  the image's profile matrix (when valid), then the colour manager's transform;
//   5  the image's profile matrix, balanced and scaled by 16, only.
// A plane row is left margin + width + right margin samples; the margins are left alone except
// by the profile matrix and the colour manager, which take whole rows. Table lookups are clamped
// into each table's own entries.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "raw_image/common/TableView.h"
#include "raw_image/stages/RationalMatrix.h"
#include "raw_image/stages/SdkColorMatrixDelta.h"
#include "raw_image/stages/SdkColorMatrixShift.h"
#include "raw_image/stages/StageExecution.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

struct ImageColourRecord;

struct ColorConvertSettings {
    uint16_t width = 0;
    uint16_t rows = 0;
    int32_t colorMode = 0;
    int32_t leftMargin = 0;
    int32_t rightMargin = 0;
    RationalMatrix matrixBlockA{};
    RationalMatrix matrixBlockB{};
    int32_t firstMatrixLimit = 0;
    // Non-zero: the planes hold colours; 0: colour differences around the green.
    int32_t colorPlanes = 0;
    TableView<uint16_t> channelTables[3];
    // The second matrix clips to one less than its entries.
    TableView<uint16_t> outputTable;
    ImageColourRecord* colorRecord = nullptr;
};

class SdkColorConvertStage {
public:
    SdkColorConvertStage() = default;
    virtual ~SdkColorConvertStage() { Release(); }
    SdkColorConvertStage(const SdkColorConvertStage&) = delete;
    SdkColorConvertStage& operator=(const SdkColorConvertStage&) = delete;

    ColorConvertSettings& Settings() { return settings_; }
    const ColorConvertSettings& Settings() const { return settings_; }
    void SetExecution(const StageExecution& execution) { execution_ = execution; }

    // Builds what the mode needs: 0, a matrix's own status, 0x6225 when a matrix cannot be
    // allocated, 0x6202 without a colour manager in mode 4, or the colour manager's error.
    SdkStatus Prepare();
    // Converts one strip; 0x6F0A for a null first, second or third plane (or a matrix that was
    // never prepared), 0x6202 in mode 4 without an open colour manager (before any sample
    // changes), or the colour manager's error.
    SdkStatus Apply(int16_t* plane1, int16_t* plane2, int16_t* plane3, int16_t* plane4) const;
    // The same with the width and rows of one strip in place of the settings' (strips of one
    // render may then be converted at the same time).
    SdkStatus ApplyStrip(int16_t* plane1, int16_t* plane2, int16_t* plane3, int16_t* plane4, uint16_t width,
                         uint16_t rows) const;
    // The same with margins of its own on each side of the strip's rows.
    SdkStatus ApplyStrip(int16_t* plane1, int16_t* plane2, int16_t* plane3, int16_t* plane4, uint16_t width,
                         uint16_t rows, int32_t leftMargin, int32_t rightMargin) const;
    // Lets the colour manager drop the image's transform when a profile mode is set; 0x6202
    // without a colour manager.
    SdkStatus ReleaseTransform() const;
    // Deletes the three matrices.
    void Release();

    const SdkColorMatrixDelta* FirstMatrix() const { return first_.get(); }
    const SdkColorMatrixShift* SecondMatrix() const { return second_.get(); }
    const SdkColorMatrixShift* ProfileMatrix() const { return profile_.get(); }

private:
    SdkStatus PrepareMatrices();
    SdkStatus PrepareProfile(int32_t maximum, bool balance);
    bool RecordMatrixValid() const;
    uint16_t Channel(int32_t table, int32_t value) const;
    uint16_t Output(int32_t value) const;
    void ConvertPixel(int16_t& a, int16_t& b, int16_t& c) const;
    // Every sample of `rows` rows of `row` samples, margins included.
    void ApplyProfileMatrix(int16_t* plane1, int16_t* plane2, int16_t* plane3, ptrdiff_t row, uint16_t rows) const;

    ColorConvertSettings settings_;
    StageExecution execution_;
    std::unique_ptr<SdkColorMatrixDelta> first_;
    std::unique_ptr<SdkColorMatrixShift> second_;
    std::unique_ptr<SdkColorMatrixShift> profile_;
};

}  // namespace TethrixSdk
