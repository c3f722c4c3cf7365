#pragma once
// Removes sensor noise from the colour mosaic before interpolation: every sample becomes the
// rounded mean of itself and those same-colour neighbours within +-sigma of it, sigma being
// looked up per colour by the sample's value.
#include <cstdint>

#include "raw_image/common/TableView.h"
#include "raw_image/stages/StageExecution.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

struct SigmaNoiseSettings {
    uint16_t width = 0;   // samples per strip row
    uint16_t height = 0;  // strip rows
    // Entries of each threshold table the filter looks up at most (no more than a table holds); 0
    // switches the filter off.
    uint16_t tableLength = 0;
    TableView<uint16_t> colour2Table;
    TableView<uint16_t> greenTable;
    TableView<uint16_t> colour3Table;
};

class SdkSigmaNoiseFilter {
public:
    SdkSigmaNoiseFilter() = default;
    virtual ~SdkSigmaNoiseFilter() = default;
    SdkSigmaNoiseFilter(const SdkSigmaNoiseFilter&) = delete;
    SdkSigmaNoiseFilter& operator=(const SdkSigmaNoiseFilter&) = delete;

    // Written by the render before each strip.
    SigmaNoiseSettings& Settings() { return settings_; }
    void SetExecution(const StageExecution& execution) { execution_ = execution; }
    // Room of `samples` the caller does not use while the filter runs, for the results that wait
    // until all are made; smaller room, or none, and the filter takes its own.
    void LendRoom(int16_t* room, size_t samples)
    {
        room_ = room;
        roomSamples_ = samples;
    }

    // 0 without work when the table length is 0 or a table is empty; else FilterMosaic.
    SdkStatus Apply(int16_t* strip);
    // Filters the strip in place. The two outer rows and columns of every side keep their
    // samples; rows and columns are filtered in pairs, so an odd size leaves one more row or
    // column unfiltered. A sample's sigma is looked up clamped into the shortest of the tables and
    // the table length. 0x6F0A for a null strip or an empty table, 0x6F01 (strip unchanged) when
    // the results cannot be held.
    SdkStatus FilterMosaic(int16_t* strip, TableView<uint16_t> colour2Table, TableView<uint16_t> greenTable,
                           TableView<uint16_t> colour3Table);

private:
    SigmaNoiseSettings settings_;
    StageExecution execution_;
    int16_t* room_ = nullptr;
    size_t roomSamples_ = 0;
};

}  // namespace TethrixSdk
