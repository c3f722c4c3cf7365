#pragma once
// The JPEG library's error manager as the SDK installs it: errors jump back to the caller's
// setjmp point, warnings are counted, nothing is printed. A function that calls setjmp on
// `jump` holds only trivially destructible locals.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace TethrixSdk {

struct SdkJpegErrorManager {
    struct jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Installs the standard manager with the SDK's three callbacks; returns &manager->pub.
struct jpeg_error_mgr* SdkJpegInstallErrorManager(SdkJpegErrorManager* manager);

// error_exit: long-jumps to manager->jump with the value 1; never returns.
[[noreturn]] void JpegErrorExit(j_common_ptr info);
// emit_message: a level below 0 (a warning) adds 1 to num_warnings.
void JpegEmitMessage(j_common_ptr info, int level);
// reset_error_mgr: clears msg_code and num_warnings.
void JpegResetErrorManager(j_common_ptr info);

}  // namespace TethrixSdk
