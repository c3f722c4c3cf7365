#include "raw_image/image/JpegErrorManager.h"

#include <cstddef>
#include <cstring>

static_assert(offsetof(SdkJpegErrorManager, pub) == 0, "the library's record comes first");

namespace {

SdkJpegErrorManager& ManagerOf(j_common_ptr info)
{
    return *reinterpret_cast<SdkJpegErrorManager*>(info->err);
}

void OutputNothing(j_common_ptr) {}

void FormatNothing(j_common_ptr, char* buffer)
{
    if (buffer)
        buffer[0] = '\0';
}

}  // namespace

void JpegErrorExit(j_common_ptr info)
{
    std::longjmp(ManagerOf(info).jump, 1);
}

void JpegEmitMessage(j_common_ptr info, int level)
{
    if (level < 0)
        ++info->err->num_warnings;
}

void JpegResetErrorManager(j_common_ptr info)
{
    info->err->num_warnings = 0;
    info->err->msg_code = 0;
}

struct jpeg_error_mgr* InitJpegErrorManager(SdkJpegErrorManager& manager)
{
    std::memset(&manager.pub, 0, sizeof manager.pub);
    manager.pub.error_exit = JpegErrorExit;
    manager.pub.emit_message = JpegEmitMessage;
    manager.pub.output_message = OutputNothing;
    manager.pub.format_message = FormatNothing;
    manager.pub.reset_error_mgr = JpegResetErrorManager;
    manager.pub.msg_code = 0;
    manager.pub.trace_level = 0;
    manager.pub.num_warnings = 0;
    manager.pub.jpeg_message_table = nullptr;
    manager.pub.last_jpeg_message = -1;
    manager.pub.addon_message_table = nullptr;
    manager.pub.first_addon_message = 0;
    manager.pub.last_addon_message = 0;
    return &manager.pub;
}
