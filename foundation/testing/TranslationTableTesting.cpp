#include "foundation/TranslationTable.h"

namespace PictavelCore {

void TranslationTable::ResetForTesting() {
    Entries().clear();
    TestModeSwitch().store(false);
}

}  // namespace PictavelCore
