#include "install_helpers/attachdrv/Attachdrv.h"

#include "install_helpers/support/MainWindow.h"
#include "install_helpers/support/ProductPaths.h"
#include "install_helpers/support/txDebugSupportEx.h"
#include "install_helpers/support/txRegistryKey.h"
#include "install_helpers/support/txWinfo.h"
#include "platform/InfStore.h"
#include "platform/LastError.h"

namespace TethrixInstall::Attachdrv {
namespace {

// The program's string resources: 103 the window title, 109 the window class.
constexpr const char* kWindowTitle = "attachdrv";
constexpr const char* kWindowClass = "ATTACHDRV";

using Trace = txDebugFunction<kTraceId>;

bool Traces(uint32_t bit) { return TraceWord(kTraceId) & bit; }

bool CopyInf(const txString& infPath, const txString& folder, uint32_t style, const char* styleName) {
    const bool ok = Platform::devices::SetupCopyOEMInfA(infPath.GetText(), folder.GetText(),
                                                        Platform::devices::kSpostPath, style) != 0;
    if (Traces(kTraceInstall)) {
        if (ok)
            TraceLine("SetupCopyOEMInf %s SUCCEEDED \n", styleName);
        else
            TraceLine("SetupCopyOEMInf %s failed, Error is %d: \n", styleName, int(Platform::GetLastError()));
    }
    return ok;
}

}  // namespace

txString& ProgramFolder() {
    static txString folder;
    return folder;
}

txString& DriverFolder() {
    static txString folder;
    return folder;
}

txString GetCameraDriverPath() {
    Trace trace("GetCameraDriverPath");
    return GetTethrixPath<kTraceId>() + txString("TLX Camera Drivers/");
}

int32_t AddToRunonce(const char* keyName, const txString& folder, const char* fileName, const char* arguments) {
    Trace trace("AddToRunonce");
    const txString path = PrependText(kRunonceExPath, txString(keyName));
    txRegistryKey key(Platform::registry::kHkeyLocalMachine, path.GetText(), true);
    const bool present = txRegistryKey::IsKeyPresent(Platform::registry::kHkeyLocalMachine, path.GetText());
    const std::string program = HostProgramName(fileName);
    const txString value = txString("\"") + folder + txString(program.c_str()) + txString("\" ") + txString(arguments);
    int32_t result = 0;
    if (present) {
        txRegistryKey writable = key.GetWritable();
        result = writable.SetString(fileName, value.GetText());
        if (Traces(kTraceInfo)) TraceLine("AddToRunonce: Write reg val %s -  %s\n", fileName, value.GetText());
    }
    key.Close();
    return result;
}

int Execute1394Install(const char* subFolder, const char* infName) {
    Trace trace("Execute1394Install");
    const txString folder = DriverFolder() + txString(subFolder);
    const txString infPath = folder + txString("/") + txString(infName);
    if (!CopyInf(infPath, folder, Platform::devices::kSpCopyNoOverwrite, "SP_COPY_NOOVERWRITE"))
        CopyInf(infPath, folder, Platform::devices::kSpCopyReplaceOnly, "SP_COPY_REPLACEONLY");
    return 0;
}

int InstallSoftware(const txString& commandLine) {
    Trace trace("InstallSoftware");
    if (Traces(kTraceInfo)) {
        TraceLine("\n\n----------------------------------\n");
        TraceLine("Entering InstallSoftware: %s\n", commandLine.GetText());
    }
    if (commandLine.GetLength() == 0) return 0;
    int32_t position = 0;
    txString mode;
    ExtractTokenValue(commandLine, &position, "/delay", &mode);
    ProgramFolder() = GetTethrixPath<kTraceId>();
    DriverFolder() = GetCameraDriverPath();
    int32_t truePosition = 0;
    if (mode.FindText("TRUE", &truePosition, 1)) {
        AddToRunonce("CCSZACT", ProgramFolder(), "attachdrv.exe", "/delayPOSTREBOOT");
        TraceLine("InstallSoftware->DEFFERRING execution until after reboot \n");
        return 0;
    }
    const txString system = txWinfo().GetWinOpSys();
    if (system.EqualsText(kWinOpSysNames[kWin95])) {
        TraceLine("InstallSoftware: Windows 95 Not Supported \n");
    } else if (system.EqualsText(kWinOpSysNames[kWin98]) || system.EqualsText(kWinOpSysNames[kWinMe])) {
        TraceLine("InstallSoftware: Windows 98 or Windows Me Not Supported \n");
    } else if (system.EqualsText(kWinOpSysNames[kWinNT])) {
        TraceLine("InstallSoftware: Windows NT 4.0 Not Supported \n");
    } else if (system.EqualsText(kWinOpSysNames[kWin2000]) || system.EqualsText(kWinOpSysNames[kWinXP])) {
        TraceLine(system.EqualsText(kWinOpSysNames[kWin2000]) ? "InstallSoftware->Win2K \n"
                                                              : "InstallSoftware->WinXP \n");
        Execute1394Install("TLXDriver", "Cindra.inf");
        Execute1394Install("Wirelux", "Wirelux.inf");
    }
    return 0;
}

int WinMain(const std::string& commandLine) {
    txDebugSupportEx<kTraceId> trace("attachdrv");
    const txString line(commandLine.c_str());
    RegisterMainWindowClass(kWindowClass);
    const WindowHandle window = CreateMainWindow(kWindowTitle, kWindowClass);
    if (!window) return 0;
    InstallSoftware(line);
    SendMessage(window, kWmDestroy, 0, 0);
    return RunMessageLoop();
}

}  // namespace TethrixInstall::Attachdrv
