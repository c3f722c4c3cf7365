#include "ui/app/NewHandler.h"

#include <new>

#include "foundation/OrxErrp.h"

namespace TethrixUi {

namespace {

OrxErrp& PreparedError() {
    static OrxErrp error;
    return error;
}

}  // namespace

void InstallNewHandler() {
    if (!PreparedError())
        PreparedError() = OrxErrp(new OrxError("Tethrix::NewHandler", kErrOutOfMemory, __FILE__, __LINE__));
    std::set_new_handler(&NewHandler);
}

void RemoveNewHandler() { std::set_new_handler(nullptr); }

void NewHandler() { throw PreparedError(); }

}  // namespace TethrixUi
