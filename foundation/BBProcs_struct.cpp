#include "foundation/BBProcs_struct.h"

namespace PictavelCore {

const char* const BBProcs_struct::kNames[BBProcs_struct::kSlots] = {
    "QLNXAllocImageByPath",
    "QLNXInitialize",
    "QLNXTerminate",
    "QLNXFreeRef",
    "QLNXGetAttributeInfo",
    "QLNXGetAttributeValue",
    "QLNXSetAttributeValue",
    "QLNXAllocImage",
    "QLNXGetImageRectangle",
    "QLNXSampleBalance",
    "QLNXSampleBalanceKelvin",
    "QLNXSavePersistentAttributes",
    "QLNXSetCameraAddedNotification",
    "QLNXIteratorNext",
    "QLNXIteratorFind",
    "QLNXIteratorReset",
    "QLNXAllocCameraIterator",
    "QLNXSendCommand",
    "QLNXSetCameraEventNotification",
    "QLNXAllocPropertyIterator",
    "QLNXAllocDirectoryIterator",
    "QLNXAllocDirItemByPath",
    nullptr,
    "QLNXStartCaptureSession",
    "QLNXEndCaptureSession",
    "QLNXSetDirectoryUpdateNotification",
    "QLNXDeleteDirItem",
    "QLNXAllocIORef",
    "QLNXAllocIORefFromFileHandleRef",
    "QLNXAllocIORefFromPtr",
    "QLNXRead",
    "QLNXWrite",
    "QLNXSetPosition",
    "QLNXGetPosition",
    "QLNXGetImageRectangleWithTest",
    "QLNXCheckImage",
};

}  // namespace PictavelCore
