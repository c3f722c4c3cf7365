#include "imaging/GrayscaleLooks.h"

#include <algorithm>
#include <vector>

#include "imaging/ColorEngine.h"

namespace PictavelCore {

bool IsGrayscaleLookName(const std::string& name) {
    ColorEngine* engine = ColorEngine::Get(0, 1);
    if (!engine) return false;
    const std::vector<std::string> names = engine->GetGrayscaleLookNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace PictavelCore
