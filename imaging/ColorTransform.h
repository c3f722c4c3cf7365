#pragma once
// A transform of the colour-management library: one profile in one direction, or a chain
// combined by the colour engine.
#include <cstdint>

#include "foundation/OrxMutex.h"
#include "foundation/OrxRef.h"
#include "foundation/OrxRefCount.h"
#include "imaging/ColorPixelLayout.h"
#include "imaging/ColorProfile.h"

namespace PictavelCore {

class ColorTransform : public OrxRefCount<OrxMutex> {
public:
    // Takes ownership of the library transform. A single-profile transform keeps its source
    // profile alive; a combined one has none, intent 0 and combined 1.
    ColorTransform(OrxRef<ColorProfile> source, int intent, uint32_t libraryTransform, int combined) noexcept;
    ColorTransform(const ColorTransform&) = delete;
    ColorTransform& operator=(const ColorTransform&) = delete;
    ~ColorTransform() override;

    void GetChannels(int* inputs, int* outputs);
    // Evaluates the source pixels into the destination; needs no colour engine.
    void Apply(const ColorPixelLayout& source, const ColorPixelLayout& destination);

    const OrxRef<ColorProfile>& GetSource() const { return source_; }
    int GetIntent() const { return intent_; }
    uint32_t GetLibraryTransform() const { return handle_; }
    int IsCombined() const { return combined_; }

private:
    OrxRef<ColorProfile> source_;
    int intent_;
    uint32_t handle_;
    int combined_;
};

}  // namespace PictavelCore
