#pragma once
// The program's help: a browser window on <program folder>/help/index.html. A missing file
// does nothing.
#include <cstdint>
#include <string>

namespace tethrix::ui {

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    virtual void ShowTopic() = 0;
    // The anchor "ctx<id>" when the page has it, else the top.
    virtual void ShowContext(uint32_t id) = 0;
    virtual void Quit() = 0;

    static HelpViewer& Current();
    static HelpViewer* Install(HelpViewer* viewer);
    static std::string HelpFile();
};

}  // namespace tethrix::ui
