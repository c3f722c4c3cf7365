#pragma once
// The kind of value a camera property holds.
#include <cstdint>

namespace TethrixCore {

enum PropertyType : int32_t {
    kOnOffProperty = 0,
    kIntegerProperty = 1,  // within GetRange
    kTextProperty = 2,     // up to GetMaxLength
    kListProperty = 3,     // an index into the list of texts
    kNoValueProperty = 4,  // nothing the core can read or write; the properties tree leaves it out
    kRange5Property = 5,   // a second integer kind, within GetRange5
    kGroupProperty = 6,    // a node of the properties tree without a value
    kUnknownProperty = 7,
};

// The camera side's type code: 1 to 7 give 0 to 6, anything else 7. Plug-in families also
// send 20 for the second integer kind.
PropertyType PropertyTypeFromCode(int32_t code, bool plugInFamily = false);

}  // namespace TethrixCore
