#pragma once
// Opens a web address with the desktop's browser. The result is not looked at.
#include <string>

namespace TethrixUi {

class Shell {
public:
    virtual ~Shell() = default;
    virtual void OpenUrl(const std::string& url) = 0;

    static Shell& Current();
    static Shell* Install(Shell* shell);
};

}  // namespace TethrixUi
