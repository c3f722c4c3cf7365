#pragma once
// The chroma filter's settings record, owned by the image (pipeline parameter 92).
#include <cstddef>
#include <cstdint>

namespace TethrixSdk {

struct ChromaSettings {
    int32_t WeightScale = 0;      // 64 leaves the weights as they are; 0 turns the averaging off
    int32_t ChromaTransform = 0;  // 1 selects the second luma/chroma transform
    int32_t FilterStrength = 0;   // the filter runs from 99 on
    int32_t reserved = 0;
    int32_t FilterEnabled = 0;   // set by the pipeline before every render
    int32_t SettingsSource = 0;  // 0 none, 1 from the file, 2 from the model's defaults
};
static_assert(sizeof(ChromaSettings) == 24);
static_assert(offsetof(ChromaSettings, FilterEnabled) == 16 && offsetof(ChromaSettings, SettingsSource) == 20);

}  // namespace TethrixSdk
