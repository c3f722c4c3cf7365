#pragma once
// Loading of a filter module: the module record in a colour-library buffer whose id is the
// handle every filter call gets, the entry points, and the module's loader statuses in the
// program's numbering.
#include <array>
#include <cstddef>
#include <cstdint>

#include "camera_images/modules/qvfilt.h"

namespace PictavelCore {

static_assert(sizeof(QvFiltSetupValues) == 16);
static_assert(sizeof(QvFiltSetupArg) == 16 && offsetof(QvFiltSetupArg, values) == 8);
static_assert(sizeof(QvFiltChannel) == 24);
static_assert(offsetof(QvFiltImage, channel) == 28);
static_assert(offsetof(QvFiltImage, address) == 224 && sizeof(QvFiltImage) == 288);

// The six entry points a filter module must have, in this order.
struct FilterPluginProcs {
    QvFiltSetupFn setup = nullptr;
    QvFiltRectanglesFn rectangles = nullptr;
    QvFiltCloseFn close = nullptr;
    QvFiltStripBeginFn stripBegin = nullptr;
    QvFiltStripEndFn stripEnd = nullptr;
    QvFiltProcessFn process = nullptr;
};

// What the handle's buffer holds: the loaded module twice and a zero word.
struct FilterModuleRecord {
    uint64_t module;
    uint64_t zero;
    uint64_t moduleAgain;
};
static_assert(sizeof(FilterModuleRecord) == 24 && offsetof(FilterModuleRecord, moduleAgain) == 16);

using FilterInfo = std::array<uint8_t, QVFILT_INFO_SIZE>;

// Loader statuses.
enum : int32_t {
    kFilterModuleOpened = 10,
    kFilterNoBuffer = 11,
    kFilterModuleNotLoaded = 15,
    kFilterModuleNotFreed = 16,
    kFilterEntryMissing = 2074,
};

// 10 with the handle; 11 when no buffer can be had (the module is freed again); 15 when the
// module does not load.
int32_t OpenPluginModule(const char* name, QvFiltHandle* handle);
// 10 when the module was freed, else 16; the buffer goes either way.
int32_t ClosePluginModule(QvFiltHandle handle);
// 10 -> 1, 11 -> -1, 12 -> 2066, 13 -> 2064, 14 -> 2077, 15 -> 2075, 16 -> 2076, 17 -> 2078;
// other values stay.
int32_t MapFilterStatus(int32_t status);
// The module's information answer (1 for success) once the module and all six entry points
// are there; a mapped loader status; 2074 when an entry point is missing (the module is
// unloaded again).
int32_t LoadFilterPlugin(const char* name, QvFiltHandle* handle, FilterPluginProcs* procs, FilterInfo* info);
// The module's own unloading when it has one, then the module goes; the mapped status.
int32_t UnloadFilterPlugin(QvFiltHandle handle);
// The entry point of the module behind the handle, or null.
void* FilterPluginEntry(QvFiltHandle handle, const char* name);

}  // namespace PictavelCore
