#include "platform/SystemErrorText.h"

#include <map>

namespace Platform {
namespace {

const std::map<uint32_t, const char*>& Texts() {
    static const std::map<uint32_t, const char*> texts = {
        {0, "The operation completed successfully."},
        {2, "The file cannot be found."},
        {3, "The path cannot be found."},
        {5, "Access is denied."},
        {6, "The handle is not valid."},
        {8, "There is not enough memory to complete the operation."},
        {13, "The data is not valid."},
        {31, "A device attached to the system is not working."},
        {32, "The file is in use by another process."},
        {80, "The file already exists."},
        {87, "A parameter is not valid."},
        {112, "There is not enough space on the disk."},
        {122, "The buffer given to the call is too small."},
        {183, "The file cannot be created because it already exists."},
        {234, "More data is available."},
        {258, "The wait timed out."},
        {259, "There are no more items."},
        {1016, "The registry could not be written."},
        {1784, "The buffer given does not suit the operation."},
        {0xE000020Bu, "The device instance does not exist."},
    };
    return texts;
}

}  // namespace

int32_t HResultFromWin32(uint32_t code) {
    if (int32_t(code) <= 0) return int32_t(code);
    return int32_t((code & 0xFFFFu) | 0x80070000u);
}

std::string SystemErrorText(uint32_t code) {
    if ((code & 0xFFFF0000u) == 0x80070000u) code &= 0xFFFFu;
    auto it = Texts().find(code);
    return it == Texts().end() ? std::string() : std::string(it->second) + "\r\n";
}

}  // namespace Platform
