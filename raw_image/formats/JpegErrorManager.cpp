#include "raw_image/formats/JpegErrorManager.h"

namespace TethrixSdk {

namespace {

void OutputNothing(j_common_ptr) {}

void FormatNothing(j_common_ptr, char* buffer)
{
    if (buffer) buffer[0] = '\0';
}

}  // namespace

struct jpeg_error_mgr* InitJpegErrorManager(SdkJpegErrorManager& manager)
{
    struct jpeg_error_mgr* pub = SdkJpegInstallErrorManager(&manager);
    pub->output_message = OutputNothing;
    pub->format_message = FormatNothing;
    pub->msg_code = 0;
    pub->trace_level = 0;
    pub->num_warnings = 0;
    pub->jpeg_message_table = nullptr;
    pub->last_jpeg_message = -1;
    pub->addon_message_table = nullptr;
    pub->first_addon_message = 0;
    pub->last_addon_message = 0;
    return pub;
}

}  // namespace TethrixSdk
