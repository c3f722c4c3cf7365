// The QLNX entry points of one simulated plug-in module.
#define QLNX_API __attribute__((visibility("default")))
#include "foundation/include/qlnx_abi.h"
#include "sim/plugins/module/ModuleStudio.h"

using qlnxsim::SimStudio;

namespace {

// No exception leaves an entry point into the caller's frames, which may be C: the only ones the
// simulator can meet are failed allocations, so they answer "no memory".
template <class Call>
QLNXStatus Guarded(Call&& call) noexcept {
    try {
        return call();
    } catch (...) {
        return QLNX_NO_MEMORY;
    }
}

}  // namespace

extern "C" {

QLNXStatus QLNXInitialize(int32_t mode, QLNXRef* session) {
    return Guarded([&] { return Studio().Initialize(mode, session); });
}
QLNXStatus QLNXTerminate(QLNXRef session) {
    return Guarded([&] { return Studio().Terminate(session); });
}
QLNXStatus QLNXFreeRef(QLNXRef ref) {
    return Guarded([&] { return Studio().FreeRef(ref); });
}
QLNXStatus QLNXGetAttributeInfo(QLNXRef ref, int32_t id, int32_t* type, int32_t* count) {
    return Guarded([&] { return Studio().GetAttributeInfo(ref, id, type, count); });
}
QLNXStatus QLNXGetAttributeValue(QLNXRef ref, int32_t id, int32_t* count, void* buffer) {
    return Guarded([&] { return Studio().GetAttributeValue(ref, id, count, buffer); });
}
QLNXStatus QLNXSetAttributeValue(QLNXRef ref, int32_t id, int32_t type, int32_t count, const void* value) {
    return Guarded([&] { return Studio().SetAttributeValue(ref, id, type, count, value); });
}
QLNXStatus QLNXSetCameraAddedNotification(QLNXRef session, QLNXCameraAddedFn fn, void* user) {
    return Guarded([&] { return Studio().SetCameraAddedNotification(session, fn, user); });
}
QLNXStatus QLNXAllocCameraIterator(QLNXRef session, QLNXRef* it) {
    return Guarded([&] { return Studio().AllocCameraIterator(session, it); });
}
QLNXStatus QLNXAllocPropertyIterator(QLNXRef camera, QLNXRef* it) {
    return Guarded([&] { return Studio().AllocPropertyIterator(camera, it); });
}
QLNXStatus QLNXAllocDirectoryIterator(QLNXRef ref, QLNXRef* it) {
    return Guarded([&] { return Studio().AllocDirectoryIterator(ref, it); });
}
QLNXStatus QLNXIteratorReset(QLNXRef it) {
    return Guarded([&] { return Studio().IteratorReset(it); });
}
QLNXStatus QLNXIteratorNext(QLNXRef it, QLNXRef* ref) {
    return Guarded([&] { return Studio().IteratorNext(it, ref); });
}
QLNXStatus QLNXSendCommand(QLNXRef camera, int32_t command) {
    return Guarded([&] { return Studio().SendCommand(camera, command); });
}
QLNXStatus QLNXSetCameraEventNotification(QLNXRef camera, QLNXCameraEventFn fn, void* user) {
    return Guarded([&] { return Studio().SetCameraEventNotification(camera, fn, user); });
}
QLNXStatus QLNXSetDirectoryUpdateNotification(QLNXRef it, QLNXDirectoryUpdateFn fn, void* user) {
    return Guarded([&] { return Studio().SetDirectoryUpdateNotification(it, fn, user); });
}
QLNXStatus QLNXAllocDirItemByPath(QLNXRef camera, const char* path, QLNXRef* item) {
    return Guarded([&] { return Studio().AllocDirItemByPath(camera, path, item); });
}
QLNXStatus QLNXDeleteDirItem(QLNXRef item) {
    return Guarded([&] { return Studio().DeleteDirItem(item); });
}
QLNXStatus QLNXAllocIORef(QLNXRef item, QLNXRef* io) {
    return Guarded([&] { return Studio().AllocIORef(item, io); });
}
QLNXStatus QLNXAllocIORefFromPtr(QLNXRef session, const void* data, uint32_t size, QLNXRef* io) {
    return Guarded([&] { return Studio().AllocIORefFromPtr(session, data, size, io); });
}
QLNXStatus QLNXAllocIORefFromFileHandleRef(QLNXRef session, intptr_t fd, QLNXRef* io) {
    return Guarded([&] { return Studio().AllocIORefFromFileHandleRef(session, fd, io); });
}
QLNXStatus QLNXRead(QLNXRef io, uint32_t count, void* buffer) {
    return Guarded([&] { return Studio().Read(io, count, buffer); });
}

QLNXStatus QLNXAllocImage(QLNXRef session, QLNXRef io, QLNXRef* image) {
    return Guarded([&] { return Studio().AllocImage(session, io, image); });
}
QLNXStatus QLNXAllocImageByPath(QLNXRef session, const char* path, QLNXRef* image) {
    return Guarded([&] { return Studio().AllocImageByPath(session, path, image); });
}
QLNXStatus QLNXGetImageRectangle(QLNXRef image, int32_t level, const QLNXRect* rect, const QLNXPlaneLayout* layout,
                                 QLNXProgressFn progress, void* user) {
    return Guarded([&] { return Studio().GetImageRectangle(image, level, rect, layout, progress, user); });
}
QLNXStatus QLNXSampleBalance(QLNXRef image, int32_t zero, const QLNXRect* box, int16_t out[3], int32_t* count) {
    return Guarded([&] { return Studio().SampleBalance(image, zero, box, out, count); });
}
QLNXStatus QLNXSampleBalanceKelvin(QLNXRef image, int32_t zero, const QLNXRect* box, int32_t lighting,
                                   int32_t* kelvin) {
    return Guarded([&] { return Studio().SampleBalanceKelvin(image, zero, box, lighting, kelvin); });
}
QLNXStatus QLNXSavePersistentAttributes(QLNXRef image) {
    return Guarded([&] { return Studio().SavePersistentAttributes(image); });
}

// Exported because a driver must offer them; nothing calls them.
QLNXStatus QLNXIteratorFind(QLNXRef, int32_t, const void*, QLNXRef* ref) {
    if (ref) *ref = 0;
    return Guarded([&] { return Studio().NotSupported("QLNXIteratorFind"); });
}
QLNXStatus QLNXWrite(QLNXRef, uint32_t, const void*) {
    return Guarded([&] { return Studio().NotSupported("QLNXWrite"); });
}
QLNXStatus QLNXSetPosition(QLNXRef, uint32_t) {
    return Guarded([&] { return Studio().NotSupported("QLNXSetPosition"); });
}
QLNXStatus QLNXGetPosition(QLNXRef, uint32_t* position) {
    if (position) *position = 0;
    return Guarded([&] { return Studio().NotSupported("QLNXGetPosition"); });
}
QLNXStatus QLNXStartCaptureSession(QLNXRef) {
    return Guarded([&] { return Studio().NotSupported("QLNXStartCaptureSession"); });
}
QLNXStatus QLNXEndCaptureSession(QLNXRef) {
    return Guarded([&] { return Studio().NotSupported("QLNXEndCaptureSession"); });
}
QLNXStatus QLNXGetImageRectangleWithTest(QLNXRef, int32_t, const QLNXRect*, const QLNXPlaneLayout*, QLNXProgressFn,
                                         void*, int32_t) {
    return Guarded([&] { return Studio().NotSupported("QLNXGetImageRectangleWithTest"); });
}
QLNXStatus QLNXCheckImage(QLNXRef, int32_t* result) {
    if (result) *result = 0;
    return Guarded([&] { return Studio().NotSupported("QLNXCheckImage"); });
}

}  // extern "C"
