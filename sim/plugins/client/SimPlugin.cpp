#include "sim/plugins/client/SimPlugin.h"

#include <stdexcept>

namespace qlnxsim {

template <class Proc>
void SimPlugin::Bind(Proc& slot, const char* name) {
    slot = reinterpret_cast<Proc>(platform::GetProcAddress(module_, name));
    if (!slot) throw std::runtime_error(std::string("simulated plug-in lacks ") + name);
}

SimPlugin::SimPlugin(const std::string& module) : module_(platform::LoadLibrary(module)) {
    if (!module_) throw std::runtime_error("cannot load " + module);
    try {
        Bind(reset_, "QLNXSim_Reset");
        Bind(setDelivery_, "QLNXSim_SetDelivery");
        Bind(pump_, "QLNXSim_Pump");
        Bind(addCamera_, "QLNXSim_AddCamera");
        Bind(removeCamera_, "QLNXSim_RemoveCamera");
        Bind(shutter_, "QLNXSim_Shutter");
        Bind(addFile_, "QLNXSim_AddFile");
        Bind(removeFile_, "QLNXSim_RemoveFile");
        Bind(setProperty_, "QLNXSim_SetProperty");
        Bind(setDeferredApply_, "QLNXSim_SetDeferredApply");
        Bind(setCardFull_, "QLNXSim_SetCardFull");
        Bind(emit_, "QLNXSim_Emit");
        Bind(directoryUpdate_, "QLNXSim_DirectoryUpdate");
        Bind(setAttribute_, "QLNXSim_SetAttribute");
        Bind(fault_, "QLNXSim_Fault");
        Bind(clearFaults_, "QLNXSim_ClearFaults");
        Bind(failReadAt_, "QLNXSim_FailReadAt");
        Bind(onCall_, "QLNXSim_OnCall");
        Bind(callCount_, "QLNXSim_CallCount");
        Bind(callLog_, "QLNXSim_CallLog");
        Bind(liveRefs_, "QLNXSim_LiveRefs");
        Bind(liveSessions_, "QLNXSim_LiveSessions");
        Bind(misuse_, "QLNXSim_Misuse");
        Bind(leaked_, "QLNXSim_LeakedAtTerminate");
        Bind(fileBytes_, "QLNXSim_FileBytes");
    } catch (...) {
        platform::FreeLibrary(module_);
        throw;
    }
}

SimPlugin::~SimPlugin() { platform::FreeLibrary(module_); }

std::vector<std::string> SimPlugin::CallLog() const {
    const int32_t length = callLog_(nullptr, 0);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    callLog_(text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

std::vector<uint8_t> SimPlugin::FileBytes(const std::string& camera, const std::string& path) const {
    const int64_t size = fileBytes_(camera.c_str(), path.c_str(), nullptr, 0);
    if (size < 0) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    fileBytes_(camera.c_str(), path.c_str(), bytes.data(), bytes.size());
    return bytes;
}

}  // namespace qlnxsim
