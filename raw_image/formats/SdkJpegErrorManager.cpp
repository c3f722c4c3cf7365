#include "raw_image/formats/SdkJpegErrorManager.h"

#include <cstddef>

namespace TethrixSdk {

static_assert(offsetof(SdkJpegErrorManager, pub) == 0, "the library sees the manager as its own record");

struct jpeg_error_mgr* SdkJpegInstallErrorManager(SdkJpegErrorManager* manager)
{
    jpeg_std_error(&manager->pub);
    manager->pub.error_exit = JpegErrorExit;
    manager->pub.emit_message = JpegEmitMessage;
    manager->pub.reset_error_mgr = JpegResetErrorManager;
    return &manager->pub;
}

void JpegErrorExit(j_common_ptr info)
{
    auto* manager = reinterpret_cast<SdkJpegErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

void JpegEmitMessage(j_common_ptr info, int level)
{
    if (level < 0) ++info->err->num_warnings;
}

void JpegResetErrorManager(j_common_ptr info)
{
    info->err->msg_code = 0;
    info->err->num_warnings = 0;
}

}  // namespace TethrixSdk
