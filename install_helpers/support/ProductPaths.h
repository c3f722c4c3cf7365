#pragma once
// Where the product lies: both helper programs compute the program's install folder.
#include <string>

#include "install_helpers/support/txDebugFunction.h"
#include "install_helpers/support/txString.h"
#include "install_helpers/support/txWinfo.h"

namespace TethrixInstall {

// "<ProgramFilesDir>/Talvo/Talvo TLX Tethrix/", traced under the caller's trace id.
template <uint32_t Id>
txString GetTethrixPath() {
    txDebugFunction<Id> trace("GetTethrixPath");
    return GetProgramFilesDir() + txString("Talvo") + txString("/Talvo TLX Tethrix/");
}

// The file of a helper program named the Windows way: "attachdrv.exe" and "Attachdrv.exe"
// are both the program "attachdrv". A name without the ".exe" extension stays as it is.
std::string HostProgramName(const char* windowsName);

}  // namespace TethrixInstall
