#include "install_helpers/detachdrv/Detachdrv.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "install_helpers/support/MainWindow.h"
#include "install_helpers/support/ProductPaths.h"
#include "install_helpers/support/txDebugFunction.h"
#include "platform/ComError.h"
#include "platform/DeviceStore.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/ProcessLauncher.h"
#include "platform/SystemErrorText.h"
#include "platform/Text.h"
#include "platform/folders/SystemFolders.h"

namespace TethrixInstall::Detachdrv {

namespace dev = Platform::devices;

const dev::Guid kRemovedDeviceClasses[4] = {
    {0x6BDD1FC6, 0x810F, 0x11D0, {0xBE, 0xC7, 0x08, 0x00, 0x2B, 0xE2, 0x09, 0x2F}},  // imaging devices
    {0x4D36E97E, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}},  // other (unknown) devices
    {0x6EC46377, 0x81C0, 0x4739, {0x88, 0x1F, 0x4F, 0x36, 0xEE, 0x32, 0x9D, 0x66}},  // the camera driver's interface
    {0x41CA7B6B, 0x7EE6, 0x49BC, {0x8D, 0xD4, 0x52, 0xF7, 0x17, 0x4F, 0x8F, 0xF3}},
};

namespace {

// The program's string resources: 103 the window title, 109 the window class.
constexpr const char* kWindowTitle = "detachdrv";
constexpr const char* kWindowClass = "DETACHDRV";

using Trace = txDebugFunction<kTraceId>;

bool Traces(uint32_t bit) { return TraceWord(kTraceId) & bit; }

// Reads up to kScanBytes of the file into `buffer` (zeroed first); false with the last error.
bool ReadHead(Platform::FileHandle& file, std::vector<char>& buffer) {
    buffer.assign(kScanBytes, 0);
    uint32_t got = 0;
    return Platform::ReadFile(file, buffer.data(), kScanBytes, &got);
}

bool HoldsMarker(const std::vector<char>& buffer) {
    for (uint32_t offset = 0; offset <= kLastMarkerOffset; ++offset)
        for (const char* marker : kMarkers)
            if (std::memcmp(buffer.data() + offset, marker, std::strlen(marker)) == 0) return true;
    return false;
}

// Destroys the device list when the scope ends.
class DeviceList {
public:
    explicit DeviceList(dev::DevInfoHandle set) : set_(set) {}
    ~DeviceList() {
        if (IsValid()) dev::SetupDiDestroyDeviceInfoList(set_);
    }
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;
    bool IsValid() const { return set_ != dev::kInvalidDevInfo; }
    dev::DevInfoHandle Handle() const { return set_; }

private:
    dev::DevInfoHandle set_;
};

[[noreturn]] void ThrowLastError() { throw Platform::ComError(Platform::HResultFromWin32(Platform::GetLastError())); }

void RemoveIfCamera(const DeviceList& list, dev::DevInfoData& data) {
    uint32_t size = 0;
    std::string instance;
    bool read = false;
    if (!dev::SetupDiGetDeviceInstanceIdA(list.Handle(), &data, nullptr, 0, &size)) {
        if (Platform::GetLastError() == Platform::kErrorInsufficientBuffer) {
            std::vector<char> buffer(size, 0);
            read = dev::SetupDiGetDeviceInstanceIdA(list.Handle(), &data, buffer.data(), size, &size) != 0;
            if (read) instance.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
        }
        if (!read && Traces(kTraceInfo))
            TraceLine("SetupDiGetDeviceInstanceId: failed: %d", int(Platform::GetLastError()));
    }
    if (!read) return;
    if (!IsCameraInstance(instance)) {
        if (Traces(kTraceInfo)) TraceLine("SetupDiGetDeviceInstanceId: instance %s skipped", instance.c_str());
        return;
    }
    if (Traces(kTraceInfo)) TraceLine("SetupDiGetDeviceInstanceId: instance %s is a Talvo camera", instance.c_str());
    const bool removed = dev::SetupDiRemoveDevice(list.Handle(), &data) != 0;
    if (!Traces(kTraceInfo)) return;
    if (removed)
        TraceLine("SetupDiRemoveDevice: SUCCEEDED");
    else
        TraceLine("SetupDiRemoveDevice: failed: %d", int(Platform::GetLastError()));
}

void RemoveClassDevices(const dev::Guid& classGuid) {
    const DeviceList list(dev::SetupDiGetClassDevsA(&classGuid, nullptr, 0, 0));
    if (!list.IsValid()) {
        if (Traces(kTraceInfo)) TraceLine("SetupDiGetClassDevs failed");
        ThrowLastError();
    }
    for (uint32_t index = 0;; ++index) {
        dev::DevInfoData data;
        if (!dev::SetupDiEnumDeviceInfo(list.Handle(), index, &data)) {
            if (Platform::GetLastError() == Platform::kErrorNoMoreItems) return;
            if (Traces(kTraceInfo)) TraceLine("SetupDiEnumDeviceInfo failed");
            ThrowLastError();
        }
        RemoveIfCamera(list, data);
    }
}

std::string WithoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    return text;
}

}  // namespace

txString& ProgramFolder() {
    static txString folder;
    return folder;
}

bool IsCameraInstance(const std::string& instanceId) {
    const std::string folded = Platform::FoldAscii(instanceId);
    for (const char* marker : kMarkers)
        if (folded.find(Platform::FoldAscii(marker)) != std::string::npos) return true;
    return false;
}

std::string PnfPathFor(const std::string& infPath) {
    const std::size_t slash = infPath.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = infPath.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart) return infPath + ".pnf";
    return infPath.substr(0, dot) + ".pnf";
}

int DeleteInfPnfFiles(const std::string& infPath) {
    Trace trace("DeleteInfPnfFiles");
    Platform::SetFileAttributes(infPath, Platform::kFileAttributeNormal);
    if (Platform::DeleteFile(infPath) && Traces(kTraceInfo)) TraceLine("DeleteFile of %s SUCCESS", infPath.c_str());
    const std::string pnf = PnfPathFor(infPath);
    if (Platform::DeleteFile(pnf) && Traces(kTraceInfo)) TraceLine("DeleteFile of %s SUCCESS", pnf.c_str());
    return 0;
}

void RemoveOldInfFiles() {
    Trace trace("RemoveOldInfFiles");
    const std::string folder = Platform::WindowsFolder() + "/inf/";
    std::vector<char> buffer;
    for (int n = 0; n <= kLastOemNumber; ++n) {
        const std::string path = folder + "oem" + std::to_string(n) + ".inf";
        bool found = false;
        {
            Platform::FileHandle file =
                Platform::CreateFile(path, Platform::FileAccess::kRead, Platform::FileDisposition::kOpenExisting);
            if (!file.IsValid()) continue;
            if (!ReadHead(file, buffer)) {
                if (Traces(kTraceInfo))
                    TraceLine("RemoveOldInfFiles: read %s failed with error %d\n", path.c_str(),
                              int(Platform::GetLastError()));
                continue;
            }
            found = HoldsMarker(buffer);
        }  // the file is closed before it is deleted
        if (!found) continue;
        if (Traces(kTraceInfo)) TraceLine("RemoveOldInfFiles: Found a inf %s \n", path.c_str());
        DeleteInfPnfFiles(path);
    }
}

void RemoveTalvoCamera(int classIndex) {
    Trace trace("RemoveTalvoCamera");
    if (classIndex < 0 || classIndex > 3) return;
    try {
        RemoveClassDevices(kRemovedDeviceClasses[classIndex]);
    } catch (const Platform::ComError& error) {
        if (Traces(kTraceInfo))
            TraceLine("Code: 0x%x Text: %s", unsigned(error.Error()), WithoutLineEnd(error.ErrorMessage()).c_str());
    } catch (...) {
        if (Traces(kTraceInfo)) TraceLine("in catch all");
    }
}

int32_t LaunchExe(const txString& folder, const char* fileName, const char* arguments) {
    Trace trace("LaunchExe");
    try {
        const std::string directory = folder.GetText();
        const std::string program = directory + HostProgramName(fileName);
        const std::string commandLine = "\"" + program + "\" " + (arguments ? arguments : "");
        TraceLine("LaunchExe: %s\n", commandLine.c_str());
        Platform::ChildProcess child = Platform::StartProcess(program, arguments ? arguments : "", directory);
        int32_t result = kNotStarted;
        if (child.IsStarted()) {
            if (Traces(kTraceInfo)) TraceLine("Command process started '%s'", commandLine.c_str());
            result = int32_t(child.Wait(kLaunchWaitMs));
            if (Traces(kTraceInfo)) TraceLine("Command process completed '%s'", commandLine.c_str());
        } else if (Traces(kTraceInfo)) {
            TraceLine("Could not start command process '%s'", commandLine.c_str());
        }
        TraceLine("LaunchExe: CreateProcess returned %d\n", int(result));
        return result;
    } catch (const std::bad_alloc&) {
        TraceLine("LaunchExe >> *** malloc failed ***\n");
        return kEFail;
    }
}

void PerformInstallActions() {
    Trace trace("PerformInstallActions");
    if (Traces(kTraceInfo)) TraceLine("Call RemoveOldInfFiles \n");
    RemoveOldInfFiles();
    for (int index = 0; index < 4; ++index) RemoveTalvoCamera(index);
    if (Traces(kTraceInfo)) TraceLine("Run the Installer Action \n");
    LaunchExe(ProgramFolder(), "Attachdrv.exe", "/delayPOSTREBOOT");
}

int UnInstallSoftware(const txString& commandLine) {
    Trace trace("UnInstallSoftware");
    if (commandLine.GetLength() == 0) return 0;
    int32_t position = 0;
    txString value;
    if (!ExtractTokenValue(commandLine, &position, kGuardToken, &value)) return 0;
    ProgramFolder() = GetTethrixPath<kTraceId>();
    PerformInstallActions();
    return 0;
}

int WinMain(const std::string& commandLine) {
    Trace trace("WinMain");
    const txString line(commandLine.c_str());
    RegisterMainWindowClass(kWindowClass);
    const WindowHandle window = CreateMainWindow(kWindowTitle, kWindowClass);
    if (!window) return 0;
    UnInstallSoftware(line);
    SendMessage(window, kWmDestroy, 0, 0);
    return RunMessageLoop();
}

}  // namespace TethrixInstall::Detachdrv
