#pragma once
// A render's progress report: nothing without a listener; a listener that asks to stop ends
// the render with 1711.
#include "imaging/ProgressCB.h"

namespace PictavelCore {

void ReportRenderProgress(ProgressCB* progress, int percent);

}  // namespace PictavelCore
