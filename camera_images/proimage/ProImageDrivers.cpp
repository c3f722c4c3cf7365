// The class-wide driver plug-ins, one slot per driver kind, and the reader plug-ins of the
// program's PlugIns folder. Opened by the image pool at its first use, closed when it ends.
#include "camera_images/proimage/ProImage.h"

#include <string>
#include <vector>

#include "foundation/LoadModule.h"
#include "foundation/LoadPlugIns.h"
#include "foundation/OrxErrp.h"
#include "platform/Modules.h"
#include "platform/folders/SystemFolders.h"

namespace PictavelCore {
namespace {

constexpr int32_t kDriverFailure = 1700;
constexpr int32_t kDriverRefused = 1733;

struct DriverSlot {
    OrxRef<BBPlugIn> plugin;
    QLNXRef session = 0;
};

struct DriverKind {
    const char* module;
    const char* openOrigin;
    const char* closeOrigin;
};

constexpr DriverKind kKinds[] = {
    {"TLXGen3Body.dll", "ProImage::OpenGen3BodyDriver", "ProImage::CloseGen3BodyDriver"},
    {"TLXOmniBack.dll", "ProImage::OpenOmniBackDriver", "ProImage::CloseOmniBackDriver"},
    {"TLXGen4Body.dll", "ProImage::OpenGen4BodyDriver", "ProImage::CloseGen4BodyDriver"},
};

bool ValidKind(int32_t kind) { return kind >= 0 && kind < 3; }

// Why a driver module gave no driver: the file it was loaded from lacks calls, the file found
// could not be loaded, or no module folder holds a file of the names the program looks for.
std::string DriverRefusal(const std::string& module, bool loaded) {
    const std::string file = Platform::FindModuleFile(module);
    if (loaded) return "the camera driver " + (file.empty() ? module : file) + " lacks calls every camera driver has";
    if (!file.empty()) return "the camera driver " + file + " cannot be loaded";
    const std::vector<std::string> names = Platform::ModuleFileNames(module);
    std::string files, folders;
    for (size_t i = 0; i < names.size(); ++i) files += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    for (const std::string& folder : Platform::ModuleSearchPath()) folders += (folders.empty() ? "" : ", ") + folder;
    return "the camera driver " + files + " is in none of the module folders (" + folders + ")";
}

DriverSlot& Slot(int32_t kind) {
    static DriverSlot slots[3];
    return slots[kind];
}

std::vector<OrxRef<BBPlugIn>>& PlugInList() {
    static std::vector<OrxRef<BBPlugIn>> list;
    return list;
}

void OpenDriver(int32_t kind) {
    DriverSlot& slot = Slot(kind);
    // A session that is still held would be lost under a new one, and could never be ended.
    if (slot.plugin && slot.session && slot.plugin->QLNXTerminate) slot.plugin->QLNXTerminate(slot.session);
    slot.session = 0;
    const std::string module = kKinds[kind].module;
    const OrxRef<LoadableModule> loaded = LoadModule(module);
    slot.plugin = OrxRef<BBPlugIn>(new BBPlugIn(loaded));
    if (!slot.plugin->Load()) {
        ThrowOrxErrorWithText(kKinds[kind].openOrigin, kDriverFailure, DriverRefusal(module, bool(loaded)), "ProImage");
    }
    QLNXRef session = 0;
    const QLNXStatus status = slot.plugin->QLNXInitialize(QLNX_MODE_IMAGES, &session);
    if (status == QLNX_OK || status == QLNX_ALREADY_INITIALIZED) {
        slot.session = session;
        return;
    }
    // A session that came with a refusal is ended at once: the slot holds none.
    if (session && slot.plugin->QLNXTerminate) slot.plugin->QLNXTerminate(session);
    ThrowOrxErrorWithText(kKinds[kind].openOrigin, status == QLNX_INIT_REFUSED ? kDriverRefused : kDriverFailure,
                          "the camera driver " + module + " did not start (status " + std::to_string(status) + ")",
                          "ProImage");
}

void CloseDriver(int32_t kind) {
    DriverSlot& slot = Slot(kind);
    if (slot.plugin && slot.plugin->QLNXTerminate && slot.session) {
        if (slot.plugin->QLNXTerminate(slot.session) != QLNX_OK)
            ThrowOrxError(kKinds[kind].closeOrigin, kDriverFailure, "ProImage");
    }
    slot.plugin.Release();
    slot.session = 0;
}

}  // namespace

void ProImage::OpenGen3BodyDriver() { OpenDriver(kGen3Body); }
void ProImage::OpenOmniBackDriver() { OpenDriver(kOmniBack); }
void ProImage::OpenGen4BodyDriver() { OpenDriver(kGen4Body); }
void ProImage::CloseGen3BodyDriver() { CloseDriver(kGen3Body); }
void ProImage::CloseOmniBackDriver() { CloseDriver(kOmniBack); }
void ProImage::CloseGen4BodyDriver() { CloseDriver(kGen4Body); }

OrxRef<BBPlugIn> ProImage::GetDriver(int32_t driverKind) {
    return ValidKind(driverKind) ? Slot(driverKind).plugin : OrxRef<BBPlugIn>();
}

QLNXRef ProImage::GetDriverSession(int32_t driverKind) { return ValidKind(driverKind) ? Slot(driverKind).session : 0; }

bool ProImage::GetPlugInsFolder(FilePathSpec& folder) {
    folder = FilePathSpec(Platform::ProgramFolder() + "/PlugIns");
    return folder.Exists();
}

void ProImage::LoadPlugInsFolder() {
    FilePathSpec folder;
    if (!GetPlugInsFolder(folder)) return;
    PlugInList() = LoadPlugIns(folder);
}

std::vector<OrxRef<BBPlugIn>> ProImage::GetPlugIns() { return PlugInList(); }

}  // namespace PictavelCore
