#pragma once
// The entry points of a driver plug-in, in the binding's slot order. A slot is null when the
// module does not export that name; slot 22 is never resolved.
#include <cstddef>

#include "foundation/include/qlnx_abi.h"

namespace PictavelCore {

struct BBProcs_struct {
    QLNXAllocImageByPathProc QLNXAllocImageByPath = nullptr;                              // 0
    QLNXInitializeProc QLNXInitialize = nullptr;                                          // 1
    QLNXTerminateProc QLNXTerminate = nullptr;                                            // 2
    QLNXFreeRefProc QLNXFreeRef = nullptr;                                                // 3
    QLNXGetAttributeInfoProc QLNXGetAttributeInfo = nullptr;                              // 4
    QLNXGetAttributeValueProc QLNXGetAttributeValue = nullptr;                            // 5
    QLNXSetAttributeValueProc QLNXSetAttributeValue = nullptr;                            // 6
    QLNXAllocImageProc QLNXAllocImage = nullptr;                                          // 7
    QLNXGetImageRectangleProc QLNXGetImageRectangle = nullptr;                            // 8
    QLNXSampleBalanceProc QLNXSampleBalance = nullptr;                                    // 9
    QLNXSampleBalanceKelvinProc QLNXSampleBalanceKelvin = nullptr;                        // 10
    QLNXSavePersistentAttributesProc QLNXSavePersistentAttributes = nullptr;              // 11
    QLNXSetCameraAddedNotificationProc QLNXSetCameraAddedNotification = nullptr;          // 12
    QLNXIteratorNextProc QLNXIteratorNext = nullptr;                                      // 13
    QLNXIteratorFindProc QLNXIteratorFind = nullptr;                                      // 14
    QLNXIteratorResetProc QLNXIteratorReset = nullptr;                                    // 15
    QLNXAllocCameraIteratorProc QLNXAllocCameraIterator = nullptr;                        // 16
    QLNXSendCommandProc QLNXSendCommand = nullptr;                                        // 17
    QLNXSetCameraEventNotificationProc QLNXSetCameraEventNotification = nullptr;          // 18
    QLNXAllocPropertyIteratorProc QLNXAllocPropertyIterator = nullptr;                    // 19
    QLNXAllocDirectoryIteratorProc QLNXAllocDirectoryIterator = nullptr;                  // 20
    QLNXAllocDirItemByPathProc QLNXAllocDirItemByPath = nullptr;                          // 21
    void* reserved22 = nullptr;                                                           // 22
    QLNXStartCaptureSessionProc QLNXStartCaptureSession = nullptr;                        // 23
    QLNXEndCaptureSessionProc QLNXEndCaptureSession = nullptr;                            // 24
    QLNXSetDirectoryUpdateNotificationProc QLNXSetDirectoryUpdateNotification = nullptr;  // 25
    QLNXDeleteDirItemProc QLNXDeleteDirItem = nullptr;                                    // 26
    QLNXAllocIORefProc QLNXAllocIORef = nullptr;                                          // 27
    QLNXAllocIORefFromFileHandleRefProc QLNXAllocIORefFromFileHandleRef = nullptr;        // 28
    QLNXAllocIORefFromPtrProc QLNXAllocIORefFromPtr = nullptr;                            // 29
    QLNXReadProc QLNXRead = nullptr;                                                      // 30
    QLNXWriteProc QLNXWrite = nullptr;                                                    // 31
    QLNXSetPositionProc QLNXSetPosition = nullptr;                                        // 32
    QLNXGetPositionProc QLNXGetPosition = nullptr;                                        // 33
    QLNXGetImageRectangleWithTestProc QLNXGetImageRectangleWithTest = nullptr;            // 34
    QLNXCheckImageProc QLNXCheckImage = nullptr;                                          // 35

    static constexpr int kSlots = 36;
    static constexpr int kReservedSlot = 22;
    // The export name of each slot (null for the reserved one).
    static const char* const kNames[kSlots];

    // Slot i as an untyped pointer, for resolving and checking.
    void*& Slot(int i) { return reinterpret_cast<void**>(this)[i]; }
    void* Slot(int i) const { return reinterpret_cast<void* const*>(this)[i]; }
};

static_assert(sizeof(BBProcs_struct) == 288);
static_assert(offsetof(BBProcs_struct, QLNXAllocImageByPath) == 0);
static_assert(offsetof(BBProcs_struct, QLNXInitialize) == 8);
static_assert(offsetof(BBProcs_struct, QLNXSavePersistentAttributes) == 88);
static_assert(offsetof(BBProcs_struct, QLNXAllocDirItemByPath) == 168);
static_assert(offsetof(BBProcs_struct, reserved22) == 176);
static_assert(offsetof(BBProcs_struct, QLNXDeleteDirItem) == 208);
static_assert(offsetof(BBProcs_struct, QLNXRead) == 240);
static_assert(offsetof(BBProcs_struct, QLNXCheckImage) == 280);
static_assert(sizeof(QLNXPlaneLayout) == 64 && offsetof(QLNXPlaneLayout, plane) == 24);
static_assert(sizeof(QLNXRect) == 16);
static_assert(sizeof(QLNXRef) == 4);

}  // namespace PictavelCore
