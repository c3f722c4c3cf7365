#include "ui/controls/CResizableMinMax.h"

namespace TethrixUi {

void CResizableMinMax::ApplyMinMax(MinMaxInfo& info) const {
    if (useMinTrack_) info.minTrackSize = minTrackSize_;
    if (useMaxTrack_) info.maxTrackSize = maxTrackSize_;
    if (useMaxRect_) {
        info.maxPosition = maxPosition_;
        info.maxSize = maxSize_;
    }
}

}  // namespace TethrixUi
