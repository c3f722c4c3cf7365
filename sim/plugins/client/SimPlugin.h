#pragma once
// Drives one simulated plug-in module from a test: loads it (by its module name, such as
// "TLXGen4Body.dll", or by path) and keeps it loaded while it lives, so that a later load by
// the code under test shares the same devices.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Modules.h"
#include "sim/plugins/qlnx_sim.h"

namespace qlnxsim {

// One SetAttributeValue call on an image reference, as the plug-in's journal recorded it.
struct SimAttributeWrite {
    QLNXRef image = 0;
    int32_t id = 0;
    int32_t type = 0;
    int32_t count = 0;
    QLNXStatus status = 0;
    std::vector<uint8_t> bytes;
};

class SimPlugin {
public:
    explicit SimPlugin(const std::string& module);
    ~SimPlugin();
    SimPlugin(const SimPlugin&) = delete;
    SimPlugin& operator=(const SimPlugin&) = delete;

    bool Loaded() const { return module_ != 0; }
    Platform::ModuleHandle Module() const { return module_; }
    // A QLNX entry point of the module (nullptr when it does not export it).
    template <class Proc>
    Proc Entry(const char* name) const {
        return reinterpret_cast<Proc>(Platform::GetProcAddress(module_, name));
    }

    // set-up
    void Reset() const { reset_(); }
    void SetDelivery(bool automatic) const { setDelivery_(automatic ? 1 : 0); }
    void Pump() const { pump_(); }
    QLNXStatus AddCamera(const std::string& setup) const { return addCamera_(setup.c_str()); }
    QLNXStatus RemoveCamera(const std::string& camera) const { return removeCamera_(camera.c_str()); }
    QLNXStatus Shutter(const std::string& camera, const std::string& shot = "") const {
        return shutter_(camera.c_str(), shot.c_str());
    }
    QLNXStatus AddFile(const std::string& camera, const std::string& path, const std::vector<uint8_t>& bytes,
                       bool notify = false) const {
        return addFile_(camera.c_str(), path.c_str(),
                        bytes.data() ? bytes.data() : reinterpret_cast<const uint8_t*>(""), bytes.size(), 0, notify);
    }
    QLNXStatus AddComputedFile(const std::string& camera, const std::string& path, uint64_t size, uint32_t seed,
                               bool notify = false) const {
        return addFile_(camera.c_str(), path.c_str(), nullptr, size, seed, notify);
    }
    QLNXStatus RemoveFile(const std::string& camera, const std::string& path, bool notify = true) const {
        return removeFile_(camera.c_str(), path.c_str(), notify);
    }
    QLNXStatus SetProperty(const std::string& camera, const std::string& key, const std::string& value) const {
        return setProperty_(camera.c_str(), key.c_str(), value.c_str());
    }
    QLNXStatus SetDeferredApply(const std::string& camera, const std::string& key, int32_t reads) const {
        return setDeferredApply_(camera.c_str(), key.c_str(), reads);
    }
    QLNXStatus SetCardFull(const std::string& camera, bool full) const { return setCardFull_(camera.c_str(), full); }

    // raw injection
    QLNXStatus Emit(const std::string& camera, int32_t event, const char* pointer, int32_t length,
                    int32_t word = 0) const {
        return emit_(camera.c_str(), event, word, pointer, length);
    }
    QLNXStatus DirectoryUpdate(const std::string& camera, const std::string& path, int32_t code) const {
        return directoryUpdate_(camera.c_str(), path.c_str(), code);
    }
    QLNXStatus SetAttribute(const std::string& camera, const std::string& refPath, int32_t id, int32_t type,
                            int32_t count, const void* bytes, uint32_t byteCount) const {
        return setAttribute_(camera.c_str(), refPath.c_str(), id, type, count, bytes, byteCount);
    }

    // faults
    QLNXStatus Fault(const std::string& rule) const { return fault_(rule.c_str()); }
    void ClearFaults() const { clearFaults_(); }
    QLNXStatus FailReadAt(const std::string& camera, const std::string& path, uint64_t offset,
                          QLNXStatus status) const {
        return failReadAt_(camera.c_str(), path.c_str(), offset, status);
    }
    void OnCall(const std::string& entry, int32_t n, QLNXSimHookFn hook, void* user) const {
        onCall_(entry.c_str(), n, hook, user);
    }

    // what a test reads back
    int32_t CallCount(const std::string& entry) const { return callCount_(entry.c_str()); }
    std::vector<std::string> CallLog() const;
    int32_t LiveRefs() const { return liveRefs_(); }
    int32_t LiveSessions() const { return liveSessions_(); }
    int32_t Misuse() const { return misuse_(); }
    int32_t LeakedAtTerminate() const { return leaked_(); }
    bool FileExists(const std::string& camera, const std::string& path) const {
        return fileBytes_(camera.c_str(), path.c_str(), nullptr, 0) >= 0;
    }
    std::vector<uint8_t> FileBytes(const std::string& camera, const std::string& path) const;

    // image references
    std::vector<SimAttributeWrite> AttributeJournal(QLNXRef image = 0) const;
    std::string LastRenderAttributes(QLNXRef image) const;
    // The boxes the balance was sampled in since the reset, "<top> <left> <bottom> <right>" a line.
    std::string SampledBoxes() const;
    int32_t MaxConcurrentRenders() const { return maxConcurrentRenders_(); }
    std::vector<QLNXRef> ImageRefs() const;

private:
    template <class Proc>
    void Bind(Proc& slot, const char* name);

    Platform::ModuleHandle module_ = 0;
    QLNXSim_ResetProc reset_ = nullptr;
    QLNXSim_SetDeliveryProc setDelivery_ = nullptr;
    QLNXSim_PumpProc pump_ = nullptr;
    QLNXSim_AddCameraProc addCamera_ = nullptr;
    QLNXSim_RemoveCameraProc removeCamera_ = nullptr;
    QLNXSim_ShutterProc shutter_ = nullptr;
    QLNXSim_AddFileProc addFile_ = nullptr;
    QLNXSim_RemoveFileProc removeFile_ = nullptr;
    QLNXSim_SetPropertyProc setProperty_ = nullptr;
    QLNXSim_SetDeferredApplyProc setDeferredApply_ = nullptr;
    QLNXSim_SetCardFullProc setCardFull_ = nullptr;
    QLNXSim_EmitProc emit_ = nullptr;
    QLNXSim_DirectoryUpdateProc directoryUpdate_ = nullptr;
    QLNXSim_SetAttributeProc setAttribute_ = nullptr;
    QLNXSim_FaultProc fault_ = nullptr;
    QLNXSim_ClearFaultsProc clearFaults_ = nullptr;
    QLNXSim_FailReadAtProc failReadAt_ = nullptr;
    QLNXSim_OnCallProc onCall_ = nullptr;
    QLNXSim_CallCountProc callCount_ = nullptr;
    QLNXSim_CallLogProc callLog_ = nullptr;
    QLNXSim_LiveRefsProc liveRefs_ = nullptr;
    QLNXSim_LiveSessionsProc liveSessions_ = nullptr;
    QLNXSim_MisuseProc misuse_ = nullptr;
    QLNXSim_LeakedAtTerminateProc leaked_ = nullptr;
    QLNXSim_FileBytesProc fileBytes_ = nullptr;
    QLNXSim_AttributeJournalProc attributeJournal_ = nullptr;
    QLNXSim_LastRenderAttributesProc lastRenderAttributes_ = nullptr;
    QLNXSim_SampledBoxesProc sampledBoxes_ = nullptr;
    QLNXSim_MaxConcurrentRendersProc maxConcurrentRenders_ = nullptr;
    QLNXSim_ImageRefsProc imageRefs_ = nullptr;
};

}  // namespace qlnxsim
