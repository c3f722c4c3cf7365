/*
 * Scripting interface of the simulated camera-driver plug-ins, exported by every build as C
 * functions beside the QLNX entry points. A test loads the module (and keeps it loaded), looks
 * these up by name and drives the simulated cameras in-process; SimPlugin wraps them for C++.
 *
 * Camera arguments are camera names (attribute 501). Paths are plug-in paths ("/MEMORY/X.DCR").
 * Functions answer 0 or a QLNX status: 110 for an unknown camera or path, 114 for a bad text.
 */
#ifndef TETHRIX_QLNX_SIM_H
#define TETHRIX_QLNX_SIM_H

#include <stdint.h>

#include "foundation/include/qlnx_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifndef QLNXSIM_API
#define QLNXSIM_API
#endif

typedef void (*QLNXSimHookFn)(void* user);

#define QLNXSIM_ENTRY(ret, name, args) \
    typedef ret(*name##Proc) args;     \
    QLNXSIM_API ret name args;

/* Removes every camera (without events), fault, hook and counter; manual delivery; keeps sessions.
 * The scene of TETHRIX_SIMULATE is not read after a reset. */
QLNXSIM_ENTRY(void, QLNXSim_Reset, (void))
/* 0 manual (notifications wait for QLNXSim_Pump), 1 automatic. A module starts automatic, as the
 * program needs it; QLNXSim_Reset makes it manual. */
QLNXSIM_ENTRY(void, QLNXSim_SetDelivery, (int32_t automatic))
/* Runs every queued notification on the plug-in's thread; returns when the last callback has returned. */
QLNXSIM_ENTRY(void, QLNXSim_Pump, (void))
/* "name=Zeta family=gen4 firmware=4.0.3 cards=1 save=1 memory=JPG preview=1 maxmemory=4 cardfull=1";
 * "nopreview=1": a body without the fast preview (no "enableFastPreview"); "preset=zeta_2048": the SimRaw
 * preset of its pictures (sim/simraw/SimRawPresets.h; the family's by default);
 * names are unique; the camera-added notifications follow. */
QLNXSIM_ENTRY(QLNXStatus, QLNXSim_AddCamera, (const char* setup))
/* Event 100 follows; the camera leaves the camera iterator and its references answer 106. */
QLNXSIM_ENTRY(QLNXStatus, QLNXSim_RemoveCamera, (const char* camera))
/* "kind=DCR|DCR+JPG|RCF|TIF store=memory|card size=N seed=S": the camera's button. */
QLNXSIM_ENTRY(QLNXStatus, QLNXSim_Shutter, (const char* camera, const char* shot))
/* bytes null: content computed from size and seed. notify: event 9 and directory update 9. */
QLNXSIM_ENTRY(QLNXStatus, QLNXSim_AddFile,
              (const char* camera, const char* path, const void* bytes, uint64_t size, uint32_t seed, int32_t notify))
QLNXSIM_ENTRY(QLNXStatus, QLNXSim_RemoveFile, (const char* camera, const char* path, int32_t notify))
/* A change made on the camera: event 1 (event 3 and directory updates for "storageCardsPresent").
 * List values by text or index. */
QLNXSIM_ENTRY(QLNXStatus, QLNXSim_SetProperty, (const char* camera, const char* key, const char* value))
/* Written values answer 308 and show after `reads` reads of attribute 1004; -1 never; 0 at once. */
QLNXSIM_ENTRY(QLNXStatus, QLNXSim_SetDeferredApply, (const char* camera, const char* key, int32_t reads))
QLNXSIM_ENTRY(QLNXStatus, QLNXSim_SetCardFull, (const char* camera, int32_t full))
/* Passes the pointer and length to the event callbacks exactly as given, lying ones included. */
QLNXSIM_ENTRY(QLNXStatus, QLNXSim_Emit,
              (const char* camera, int32_t event, int32_t word, const char* pointer, int32_t length))
QLNXSIM_ENTRY(QLNXStatus, QLNXSim_DirectoryUpdate, (const char* camera, const char* path, int32_t code))
/* Puts a value in place of an item attribute (refPath a plug-in path) or a session attribute
 * (refPath "session"): count elements in byteCount bytes. */
QLNXSIM_ENTRY(QLNXStatus, QLNXSim_SetAttribute,
              (const char* camera, const char* refPath, int32_t id, int32_t type, int32_t count, const void* bytes,
               uint32_t byteCount))
/* "entry[:id]=status[@afterN][xTimes]": after N matching calls, the next Times (all without
 * "x") answer status and do nothing else. id: the attribute, the command of QLNXSendCommand, or
 * the level of QLNXGetImageRectangle. The entry "SimCommitPatch" fails a commit after its new
 * attribute table was appended, before the file points at it. */
QLNXSIM_ENTRY(QLNXStatus, QLNXSim_Fault, (const char* rule))
QLNXSIM_ENTRY(void, QLNXSim_ClearFaults, (void))
/* The next QLNXRead over that camera file whose range holds `offset` answers status. */
QLNXSIM_ENTRY(QLNXStatus, QLNXSim_FailReadAt,
              (const char* camera, const char* path, uint64_t offset, QLNXStatus status))
/* Runs hook(user) on the caller's thread at the n-th call of entry from now (n 0: at every call),
 * before the call's work and its scripted faults. */
QLNXSIM_ENTRY(void, QLNXSim_OnCall, (const char* entry, int32_t n, QLNXSimHookFn hook, void* user))
QLNXSIM_ENTRY(int32_t, QLNXSim_CallCount, (const char* entry))
/* The calls since the last reset, one "entry[:id]" a line; answers the length (without NUL). */
QLNXSIM_ENTRY(int32_t, QLNXSim_CallLog, (char* buffer, int32_t room))
QLNXSIM_ENTRY(int32_t, QLNXSim_LiveRefs, (void))
QLNXSIM_ENTRY(int32_t, QLNXSim_LiveSessions, (void))
/* Double frees, use after free or terminate, deleting a file with open IO references. */
QLNXSIM_ENTRY(int32_t, QLNXSim_Misuse, (void))
/* References still live when their session was terminated. */
QLNXSIM_ENTRY(int32_t, QLNXSim_LeakedAtTerminate, (void))
/* The file's size (-1 when absent); copies up to room bytes. */
QLNXSIM_ENTRY(int64_t, QLNXSim_FileBytes, (const char* camera, const char* path, void* buffer, uint64_t room))

/* The SetAttributeValue calls on image references since the reset, one a line:
 * "<image> <id> <type> <count> <status> <value in hex>"; image 0: of every image. Answers the
 * length (without NUL); copies up to room - 1 characters. */
QLNXSIM_ENTRY(int32_t, QLNXSim_AttributeJournal, (QLNXRef image, char* buffer, int32_t room))
/* The attributes the image's last QLNXGetImageRectangle developed with, "<id> <type> <count>
 * <hex>" a line; empty before its first render. */
QLNXSIM_ENTRY(int32_t, QLNXSim_LastRenderAttributes, (QLNXRef image, char* buffer, int32_t room))
/* The boxes QLNXSampleBalance and QLNXSampleBalanceKelvin were asked for since the reset, one
 * "<top> <left> <bottom> <right>" a line. */
QLNXSIM_ENTRY(int32_t, QLNXSim_SampledBoxes, (char* buffer, int32_t room))
/* The most QLNXGetImageRectangle calls that ran at one time since the reset. */
QLNXSIM_ENTRY(int32_t, QLNXSim_MaxConcurrentRenders, (void))
/* The image references handed out since the reset, in order: copies up to room, answers how many. */
QLNXSIM_ENTRY(int32_t, QLNXSim_ImageRefs, (QLNXRef * out, int32_t room))

#undef QLNXSIM_ENTRY

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TETHRIX_QLNX_SIM_H */
