#include "sim/plugins/client/SimPlugin.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace qlnxsim {

template <class Proc>
void SimPlugin::Bind(Proc& slot, const char* name) {
    slot = reinterpret_cast<Proc>(Platform::GetProcAddress(module_, name));
    if (!slot) throw std::runtime_error(std::string("simulated plug-in lacks ") + name);
}

SimPlugin::SimPlugin(const std::string& module) : module_(Platform::LoadLibrary(module)) {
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
        Bind(attributeJournal_, "QLNXSim_AttributeJournal");
        Bind(lastRenderAttributes_, "QLNXSim_LastRenderAttributes");
        Bind(maxConcurrentRenders_, "QLNXSim_MaxConcurrentRenders");
        Bind(sampledBoxes_, "QLNXSim_SampledBoxes");
        Bind(imageRefs_, "QLNXSim_ImageRefs");
    } catch (...) {
        Platform::FreeLibrary(module_);
        throw;
    }
}

SimPlugin::~SimPlugin() { Platform::FreeLibrary(module_); }

namespace {

template <class Fetch>
std::string FetchText(Fetch fetch) {
    const int32_t length = fetch(nullptr, 0);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    fetch(text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

}  // namespace

std::vector<SimAttributeWrite> SimPlugin::AttributeJournal(QLNXRef image) const {
    const std::string text = FetchText([&](char* b, int32_t room) { return attributeJournal_(image, b, room); });
    std::vector<SimAttributeWrite> writes;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        SimAttributeWrite w;
        std::string hex;
        fields >> w.image >> w.id >> w.type >> w.count >> w.status >> hex;
        w.bytes = FromHex(hex);
        writes.push_back(std::move(w));
    }
    return writes;
}

std::string SimPlugin::LastRenderAttributes(QLNXRef image) const {
    return FetchText([&](char* b, int32_t room) { return lastRenderAttributes_(image, b, room); });
}

std::string SimPlugin::SampledBoxes() const {
    return FetchText([&](char* b, int32_t room) { return sampledBoxes_(b, room); });
}

std::vector<QLNXRef> SimPlugin::ImageRefs() const {
    std::vector<QLNXRef> refs(static_cast<size_t>(imageRefs_(nullptr, 0)));
    const int32_t copied = imageRefs_(refs.data(), static_cast<int32_t>(refs.size()));
    refs.resize(std::min(refs.size(), static_cast<size_t>(copied)));
    return refs;
}

std::vector<std::string> SimPlugin::CallLog() const {
    const std::string text = FetchText(callLog_);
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
