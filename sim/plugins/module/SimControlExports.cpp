// The scripting interface of one simulated plug-in module.
#define QLNXSIM_API __attribute__((visibility("default")))
#include <algorithm>
#include <cstring>

#include "sim/plugins/module/ModuleStudio.h"
#include "sim/plugins/qlnx_sim.h"

using qlnxsim::SimStudio;

namespace {

using qlnxsim::Studio;
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

int32_t CopyText(const std::string& text, char* buffer, int32_t room) {
    if (buffer && room > 0) {
        const size_t n = std::min(text.size(), static_cast<size_t>(room - 1));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<int32_t>(text.size());
}
}  // namespace

extern "C" {

void QLNXSim_Reset(void) { Studio().Reset(); }
void QLNXSim_SetDelivery(int32_t automatic) { Studio().SetAutomaticDelivery(automatic != 0); }
void QLNXSim_Pump(void) { Studio().Pump(); }
QLNXStatus QLNXSim_AddCamera(const char* setup) { return Studio().AddCamera(Text(setup)); }
QLNXStatus QLNXSim_RemoveCamera(const char* camera) { return Studio().RemoveCamera(Text(camera)); }
QLNXStatus QLNXSim_Shutter(const char* camera, const char* shot) { return Studio().Shutter(Text(camera), Text(shot)); }
QLNXStatus QLNXSim_AddFile(const char* camera, const char* path, const void* bytes, uint64_t size, uint32_t seed,
                           int32_t notify) {
    return Studio().AddFile(Text(camera), Text(path), bytes, size, seed, notify != 0);
}
QLNXStatus QLNXSim_RemoveFile(const char* camera, const char* path, int32_t notify) {
    return Studio().RemoveFile(Text(camera), Text(path), notify != 0);
}
QLNXStatus QLNXSim_SetProperty(const char* camera, const char* key, const char* value) {
    return Studio().SetProperty(Text(camera), Text(key), Text(value));
}
QLNXStatus QLNXSim_SetDeferredApply(const char* camera, const char* key, int32_t reads) {
    return Studio().SetDeferredApply(Text(camera), Text(key), reads);
}
QLNXStatus QLNXSim_SetCardFull(const char* camera, int32_t full) {
    return Studio().SetCardFull(Text(camera), full != 0);
}
QLNXStatus QLNXSim_Emit(const char* camera, int32_t event, int32_t word, const char* pointer, int32_t length) {
    return Studio().Emit(Text(camera), event, word, pointer, length);
}
QLNXStatus QLNXSim_DirectoryUpdate(const char* camera, const char* path, int32_t code) {
    return Studio().DirectoryUpdate(Text(camera), Text(path), code);
}
QLNXStatus QLNXSim_SetAttribute(const char* camera, const char* refPath, int32_t id, int32_t type, int32_t count,
                                const void* bytes, uint32_t byteCount) {
    return Studio().SetAttribute(Text(camera), Text(refPath), id, type, count, bytes, byteCount);
}
QLNXStatus QLNXSim_Fault(const char* rule) { return Studio().Fault(Text(rule)) ? QLNX_OK : QLNX_INVALID_VALUE; }
void QLNXSim_ClearFaults(void) { Studio().ClearFaults(); }
QLNXStatus QLNXSim_FailReadAt(const char* camera, const char* path, uint64_t offset, QLNXStatus status) {
    return Studio().FailReadAt(Text(camera), Text(path), offset, status);
}
void QLNXSim_OnCall(const char* entry, int32_t n, QLNXSimHookFn hook, void* user) {
    if (hook && n >= 0) Studio().OnCall(Text(entry), n, hook, user);
}
int32_t QLNXSim_CallCount(const char* entry) { return Studio().CallCount(Text(entry)); }
int32_t QLNXSim_CallLog(char* buffer, int32_t room) { return CopyText(Studio().CallLog(), buffer, room); }
int32_t QLNXSim_AttributeJournal(QLNXRef image, char* buffer, int32_t room) {
    return CopyText(Studio().AttributeJournal(image), buffer, room);
}
int32_t QLNXSim_LastRenderAttributes(QLNXRef image, char* buffer, int32_t room) {
    return CopyText(Studio().LastRenderAttributes(image), buffer, room);
}
int32_t QLNXSim_SampledBoxes(char* buffer, int32_t room) { return CopyText(Studio().SampledBoxes(), buffer, room); }
int32_t QLNXSim_MaxConcurrentRenders(void) { return Studio().MaxConcurrentRenders(); }
int32_t QLNXSim_ImageRefs(QLNXRef* out, int32_t room) {
    const auto refs = Studio().ImageRefs();
    for (size_t i = 0; out && i < refs.size() && i < static_cast<size_t>(std::max(room, 0)); ++i) out[i] = refs[i];
    return static_cast<int32_t>(refs.size());
}
int32_t QLNXSim_LiveRefs(void) { return Studio().LiveRefs(); }
int32_t QLNXSim_LiveSessions(void) { return Studio().LiveSessions(); }
int32_t QLNXSim_Misuse(void) { return Studio().Misuse(); }
int32_t QLNXSim_LeakedAtTerminate(void) { return Studio().LeakedAtTerminate(); }
int64_t QLNXSim_FileBytes(const char* camera, const char* path, void* buffer, uint64_t room) {
    return Studio().FileBytes(Text(camera), Text(path), buffer, room);
}

}  // extern "C"
