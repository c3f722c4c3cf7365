#pragma once
// The JPEG library's error manager as the SDK uses it: the library's standard record
// followed directly by the caller's jump context. Every fatal library error returns
// through longjmp to the context; nothing is ever printed.
//
// The frame that calls setjmp must hold only trivially destructible locals, since the
// jump skips destructors.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

static_assert(JPEG_LIB_VERSION == 62, "the image layer is written against the version 6b interface");

struct SdkJpegErrorManager {
    struct jpeg_error_mgr pub;
    jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info);
void JpegEmitMessage(j_common_ptr info, int level);
void JpegResetErrorManager(j_common_ptr info);

// Fills the manager and returns its standard record, ready for `err` of a library object.
struct jpeg_error_mgr* InitJpegErrorManager(SdkJpegErrorManager& manager);
