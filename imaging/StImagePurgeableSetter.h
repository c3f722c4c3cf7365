#pragma once
#include "imaging/Image.h"

namespace PictavelCore {

// Restores the purgeable flag it found when it ends: the pool cannot close the image meanwhile
// when the flag is cleared in between.
class StImagePurgeableSetter {
public:
    StImagePurgeableSetter(Image& image, bool purgeable) : image_(image), saved_(image.IsPurgeable()) {
        image_.SetPurgeable(purgeable);
    }
    ~StImagePurgeableSetter() { image_.SetPurgeable(saved_); }
    StImagePurgeableSetter(const StImagePurgeableSetter&) = delete;
    StImagePurgeableSetter& operator=(const StImagePurgeableSetter&) = delete;

private:
    Image& image_;
    bool saved_;
};

}  // namespace PictavelCore
