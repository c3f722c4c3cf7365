#pragma once
// How start-up and shut-down reach the imaging singletons (the colour engine and the image
// pool). The imaging library fills these in when it is linked; until then they do nothing,
// and no colour engine or image pool exists.
#include <functional>

namespace tethrix::ui {

struct ImagingSingletons {
    std::function<void()> createColorEngine;
    std::function<bool()> colorEngineExists;
    std::function<void()> deleteColorEngine;
    std::function<void()> createImagePool;
    std::function<void()> deleteImagePool;

    static ImagingSingletons& Installed();
};

}  // namespace tethrix::ui
