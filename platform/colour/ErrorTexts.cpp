// The English text of every status, followed by the last detail lcms2 or the system gave.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/colour/StandIns.h"
#include "platform/colour/Tcms.h"
#include "platform/colour/TcmsInstance.h"

namespace Platform::cms {
namespace {

const char* TextOf(int32_t status) {
    switch (status) {
        case kTcmsOk:
            return "No error";
        case kTcmsNoDefaultDatabase:
            return "No default profile database";
        case kTcmsBadArgument:
            return "Bad argument";
        case kTcmsUnknownHandle:
            return "Unknown handle";
        case kTcmsUnreadableFile:
            return "The profile file cannot be read";
        case kTcmsNotAProfile:
            return "Not an ICC profile";
        case kTcmsProfileRefused:
            return "The profile was refused";
        case kTcmsTagAbsent:
            return "Tag not present";
        case kTcmsTagTypeUnsupported:
            return "Tag type not supported";
        case kTcmsCannotServe:
            return "The profile cannot serve this intent or direction";
        case kTcmsChainDisconnected:
            return "The profiles of the chain do not connect";
        case kTcmsTransformRefused:
            return "The transform was refused";
        case kTcmsLayoutRefused:
            return "The pixel layout does not fit the transform";
        case kTcmsBufferTooSmall:
            return "Buffer too small";
        case kTcmsOutOfMemory:
            return "Out of memory";
        case kTcmsFolderTooLong:
            return "Folder name too long";
        case kTcmsUnknownCriterion:
            return "Unknown search criterion";
        default:
            return nullptr;
    }
}

}  // namespace

int32_t GetErrorText(int32_t status, char* buffer, int32_t size) {
    if (int32_t injected = InjectedFailure(Call::kGetErrorText)) return injected;
    if (!buffer || size <= 0) return kTcmsBadArgument;
    std::string text;
    if (const char* known = TextOf(status)) {
        text = known;
    } else {
        text = "Unknown status " + std::to_string(status);
    }
    std::string detail = LastDetail();
    if (status != kTcmsOk && !detail.empty()) text += ": " + detail;
    size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return kTcmsOk;
}

}  // namespace Platform::cms
