/* Progress reports of the SDK's long operations. Plain C; part of the SDK's public interface. */
#ifndef TETHRIX_SDK_PROGRESS_H
#define TETHRIX_SDK_PROGRESS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* state 0 = starting (percent is the start of the window), 1 = running, 2 = done (percent 100).
   percent is read as a 16-bit value; reserved is always 0. While running, a return of 0 asks
   the operation to stop. */
typedef int32_t (*DCProgressCallback)(int32_t state, int32_t percent, int32_t reserved, void *user);

/* A null record or a null callback means no reports. */
typedef struct DCProgressRecord {
    DCProgressCallback callback;
    void *user;
} DCProgressRecord;

#ifdef __cplusplus
}
#define TETHRIX_PROGRESS_ASSERT(cond, text) static_assert(cond, text)
#else
#define TETHRIX_PROGRESS_ASSERT(cond, text) _Static_assert(cond, text)
#endif

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
TETHRIX_PROGRESS_ASSERT(sizeof(DCProgressRecord) == 16, "DCProgressRecord is 16 bytes");
TETHRIX_PROGRESS_ASSERT(__builtin_offsetof(DCProgressRecord, callback) == 0, "callback at 0");
TETHRIX_PROGRESS_ASSERT(__builtin_offsetof(DCProgressRecord, user) == 8, "user data at 8");
#endif
#undef TETHRIX_PROGRESS_ASSERT

#endif
