#include "platform/colour/TcmsInstance.h"

namespace tcms {
namespace {

thread_local std::string t_lastDetail;

void KeepLcmsError(cmsContext, cmsUInt32Number, const char* text) {
    t_lastDetail = text ? text : "";
}

}  // namespace

void SetLastDetail(const std::string& text) { t_lastDetail = text; }
std::string LastDetail() { return t_lastDetail; }

TcmsInstance::TcmsInstance() {
    context_ = cmsCreateContext(nullptr, nullptr);
    if (context_) cmsSetLogErrorHandlerTHR(context_, KeepLcmsError);
}

TcmsInstance::~TcmsInstance() {
    if (context_) cmsDeleteContext(context_);
}

}  // namespace tcms
