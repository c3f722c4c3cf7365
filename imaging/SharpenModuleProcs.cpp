#include "imaging/SharpenModuleProcs.h"

namespace PictavelCore {

SharpenModuleProcs& SharpenModuleProcs::Global() {
    static SharpenModuleProcs procs;
    return procs;
}

QLNXSharpenLibrary*& SharpenModuleProcs::LibraryContext() {
    static QLNXSharpenLibrary* context = nullptr;
    return context;
}

}  // namespace PictavelCore
