#pragma once
// The simulated INF store, device store and driver sources that the driver-install helpers
// work on. Each entry says by hand what a correct removal does with it.
#include <cstdint>
#include <string>
#include <vector>

namespace inf_fixture {

struct StoredInf {
    std::string name;         // below <windows>/inf
    std::string marker;       // empty: none
    int64_t offset = -1;      // where the marker starts
    uint32_t size = 0;        // file size
    bool unreadable = false;  // a link to a file that opens but whose every read fails
    bool removed = false;     // what detachdrv does with it and its .pnf
};

struct Device {
    std::string classGuid;
    std::string instanceId;
    bool present = true;
    bool removed = false;  // one of the camera's devices in one of the four classes
};

const std::vector<StoredInf>& StoredInfs();
const std::vector<Device>& Devices();
// A line of devices.txt that is no device; it stays as it is.
extern const char* const kMalformedDeviceLine;

// <windows>/inf with the INF files and their .pnf companions, and <windows>/devices.txt.
void WriteInfStore(const std::string& windowsDir);
void WriteDevices(const std::string& windowsDir);
// <product>/TLX Camera Drivers/TLXDriver/Cindra.inf and .../Wirelux/Wirelux.inf, where
// <product> is the program's install folder ("<ProgramFilesDir>/Talvo/Talvo TLX Tethrix").
void WriteDriverSources(const std::string& productFolder);
std::string CindraInfText();
std::string WireluxInfText();
// The bytes of a stored INF file.
std::string StoredInfBytes(const StoredInf& inf);

}  // namespace inf_fixture
