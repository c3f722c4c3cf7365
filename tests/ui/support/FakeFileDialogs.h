#pragma once
// The platform's save dialog in tests: records each request and answers the scripted path,
// or cancels when none is scripted. Installs itself while it lives.
#include <optional>
#include <string>
#include <vector>

#include "ui/mfc/FileDialogs.h"

namespace uitest {

class FakeFileDialogs final : public TethrixUi::FileDialogs {
public:
    FakeFileDialogs() : previous_(Install(this)) {}
    ~FakeFileDialogs() override { Install(previous_); }
    std::optional<std::string> GetSaveFileName(const TethrixUi::SaveFileRequest& request) override {
        requests.push_back(request);
        return answer;
    }
    std::optional<std::string> answer;
    std::vector<TethrixUi::SaveFileRequest> requests;

private:
    FileDialogs* previous_;
};

}  // namespace uitest
