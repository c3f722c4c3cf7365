#include "imaging/ProfileHandle.h"

#include <string>

#include "platform/DebugOutput.h"
#include "platform/colour/talvocms.h"

namespace PictavelCore {

void ProfileHandle::Free() noexcept {
    if (handle_ == 0) return;
    const uint32_t handle = handle_;
    if (SpProfileFree(&handle_) != 0) {
        try {
            Platform::OutputDebugString("1731 ColorProfile::~ColorProfile: the library refused to free profile " +
                                        std::to_string(handle));
        } catch (...) {
            // Nothing more can be told without memory.
        }
    }
    handle_ = 0;
}

}  // namespace PictavelCore
