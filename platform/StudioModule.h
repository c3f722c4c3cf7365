#pragma once
// The simulated studio lives in a module of its own, "TethrixStudio.dll" (libTethrixStudio.so,
// built from sim/studio), outside the SDK. With TETHRIX_SIMULATE set, the SDK loads it before
// it first looks for a camera of either kind and hands it this layer's entries: the module
// builds the buses of the scene the variable names and installs them here. The module carries
// a hidden copy of the platform layer of its own, so everything that must be one per process
// goes through these entries: the installed IEEE-1394 and SCSI buses (and with them where
// requests complete and where device notices go) and the clock. Without the variable nothing
// is loaded and no simulated device exists.
#include <cstdint>

#include "platform/Aspi.h"
#include "platform/Clock.h"
#include "platform/FireBus.h"

namespace Platform::studio {

constexpr const char* kModuleName = "TethrixStudio.dll";
constexpr const char* kInstallEntry = "TethrixStudio_Install";

// The entries of the installing program's layer.
struct HostLayer {
    uint32_t size = sizeof(HostLayer);  // a module refuses a record shorter than its own
    fw1394::FireBus* (*installFireBus)(fw1394::FireBus* bus) = nullptr;
    aspi::ScsiBus* (*installScsiBus)(aspi::ScsiBus* bus) = nullptr;
    Clock& (*clock)() = nullptr;
};

// TethrixStudio_Install(host, scene): installs the studio that `scene` (the variable's value)
// names through `host`, once per process; 0 or a Win32 code.
using InstallEntry = uint32_t (*)(const HostLayer* host, const char* scene);

// This layer's entries.
HostLayer ThisLayer();

// Loads the module and has it install the studio `scene` names into this layer: 0, 126
// without the module, 127 without its entry, or the module's own answer. A failure is a
// notice on stderr: simulated devices were asked for and there are none. The module is never
// unloaded, since its buses and their threads serve the process to its end.
uint32_t LoadStudio(const char* scene);

// LoadStudio with the value of TETHRIX_SIMULATE, the first time only, and 0 without the
// variable; every later call gives the first answer. The IEEE-1394 manager and the SCSI
// camera source call it before they touch a bus.
uint32_t InstallOnce();

}  // namespace Platform::studio
