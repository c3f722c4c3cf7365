#pragma once
// One library instance: an lcms2 context whose errors are kept as the last error text.
#include <lcms2.h>

#include <string>

#include "platform/colour/HandleTable.h"

namespace Platform::cms {

class TcmsInstance : public TcmsObject {
public:
    TcmsInstance();
    ~TcmsInstance() override;
    TcmsInstance(const TcmsInstance&) = delete;
    TcmsInstance& operator=(const TcmsInstance&) = delete;

    bool Valid() const { return context_ != nullptr; }
    cmsContext Context() const { return context_; }

private:
    cmsContext context_ = nullptr;
};

// The last detail text (lcms2's message or the system's) of this thread.
void SetLastDetail(const std::string& text);
std::string LastDetail();

}  // namespace Platform::cms
