#include "camera_core/PropertyType.h"

namespace TethrixCore {

PropertyType PropertyTypeFromCode(int32_t code, bool plugInFamily) {
    if (code >= 1 && code <= 7) return static_cast<PropertyType>(code - 1);
    if (plugInFamily && code == 20) return kRange5Property;
    return kUnknownProperty;
}

}  // namespace TethrixCore
