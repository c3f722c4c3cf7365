#include "ui/app/ImagingSingletons.h"

namespace tethrix::ui {

ImagingSingletons& ImagingSingletons::Installed() {
    static ImagingSingletons singletons;
    return singletons;
}

}  // namespace tethrix::ui
