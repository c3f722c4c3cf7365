#include "InfStoreFixture.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace inf_fixture {
namespace {

constexpr const char* kImaging = "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";
constexpr const char* kUnknown = "{4D36E97E-E325-11CE-BFC1-08002BE10318}";
constexpr const char* kCameraInterface = "{6EC46377-81C0-4739-881F-4F36EE329D66}";
constexpr const char* kFourthClass = "{41CA7B6B-7EE6-49BC-8DD4-52F7174F8FF3}";
constexpr const char* kDiskDrives = "{4D36E967-E325-11CE-BFC1-08002BE10318}";

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// INF-like filler text: lines of a driver description, cut to `size` bytes.
std::string Filler(uint32_t size, const std::string& name) {
    std::string text;
    while (text.size() < size) text += "; " + name + " - setup information of an unrelated device driver\r\n";
    text.resize(size);
    return text;
}

std::string DriverInf(const std::string& driver, const std::string& cls, const std::string& hardwareId) {
    return "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=" + cls +
           "\r\nProvider=%Talvo%\r\nDriverVer=03/14/2003,1.4.2.0\r\n\r\n"
           "[Manufacturer]\r\n%Talvo%=Models\r\n\r\n[Models]\r\n%" +
           driver + ".Desc%=" + driver + "_Install," + hardwareId + "\r\n\r\n[" + driver +
           "_Install]\r\nCopyFiles=" + driver + "_Files\r\n\r\n[Strings]\r\nTalvo=\"Talvo\"\r\n" + driver +
           ".Desc=\"Talvo TLX camera (" + driver + ")\"\r\n";
}

}  // namespace

const char* const kMalformedDeviceLine = "this line names no device";

const std::vector<StoredInf>& StoredInfs() {
    static const std::vector<StoredInf> infs = {
        {"oem0.inf", "E026&3D", 0, 6000, false, true},
        {"oem1.inf", "E026&3E", 4992, 5000, false, true},
        {"oem2.inf", "E026&3D", 4993, 5000, false, false},  // starts past the last offset tested
        {"oem3.inf", "E026&3E", 5001, 6000, false, false},  // beyond the bytes read
        {"oem4.inf", "", -1, 2400, false, false},           // another vendor's driver
        {"oem6.inf", "e026&3d", 0, 800, false, false},      // the markers compare with their case
        {"oem7.inf", "", -1, 0, true, false},               // cannot be read
        {"oem12.inf", "E026&3E", 100, 300, false, true},
        {"oem200.inf", "E026&3D", 10, 400, false, true},   // the last number scanned
        {"oem201.inf", "E026&3D", 10, 400, false, false},  // past the scan
        {"oem05.inf", "E026&3D", 10, 400, false, false},   // not a number the scan builds
    };
    return infs;
}

const std::vector<Device>& Devices() {
    static const std::vector<Device> devices = {
        {kImaging, "1394\\TALVO&E026&3D\\00E0260001A2B3C4", true, true},
        {kImaging, "USB\\VID_04A9&PID_3110\\0001", true, false},
        {kUnknown, "1394\\talvo&e026&3e\\00e0260002b3c4d5", false, true},
        {kUnknown, "ROOT\\UNKNOWN\\0000", true, false},
        {kCameraInterface, "1394\\TALVO&E026&3D\\00E0260003C4D5E6", true, true},
        {kFourthClass, "1394\\TALVO&E026&3E\\00E0260004D5E6F7", false, true},
        {kFourthClass, "PCI\\VEN_104C&DEV_8023\\3&1", true, false},
        {kDiskDrives, "1394\\TALVO&E026&3D\\00E0260005E6F708", true, false},  // not one of the four classes
    };
    return devices;
}

std::string StoredInfBytes(const StoredInf& inf) {
    std::string bytes = Filler(inf.size, inf.name);
    if (!inf.marker.empty()) bytes.replace(std::size_t(inf.offset), inf.marker.size(), inf.marker);
    return bytes;
}

void WriteInfStore(const std::string& windowsDir) {
    const std::filesystem::path folder = std::filesystem::path(windowsDir) / "inf";
    std::filesystem::create_directories(folder);
    for (const StoredInf& inf : StoredInfs()) {
        // The process's own memory: a regular file that opens, and whose read at offset 0 (an
        // address nothing is mapped at) fails with EIO. A folder would not open at all.
        if (inf.unreadable)
            std::filesystem::create_symlink("/proc/self/mem", folder / inf.name);
        else
            WriteFile(folder / inf.name, StoredInfBytes(inf));
        const std::string stem = inf.name.substr(0, inf.name.size() - 4);
        WriteFile(folder / (stem + ".pnf"), "TXPNF1\n" + inf.name + "\n");
    }
}

void WriteDevices(const std::string& windowsDir) {
    std::string text;
    for (const Device& d : Devices()) text += d.classGuid + "\t" + d.instanceId + "\t" + (d.present ? "1" : "0") + "\n";
    text += std::string(kMalformedDeviceLine) + "\n";
    WriteFile(std::filesystem::path(windowsDir) / "devices.txt", text);
}

std::string CindraInfText() { return DriverInf("Cindra", "Image", "1394\\TALVO&E026&3D"); }

std::string WireluxInfText() { return DriverInf("Wirelux", "1394Camera", "1394\\TALVO&E026&3E"); }

void WriteDriverSources(const std::string& productFolder) {
    const std::filesystem::path drivers = std::filesystem::path(productFolder) / "TLX Camera Drivers";
    WriteFile(drivers / "TLXDriver" / "Cindra.inf", CindraInfText());
    WriteFile(drivers / "Wirelux" / "Wirelux.inf", WireluxInfText());
}

}  // namespace inf_fixture
