#pragma once
// The program's help: its own window on the help page of the interface language beside the
// program (<program folder>/help/), opened at the section of the page or dialog that asked.
// A missing file does nothing.
#include <cstdint>
#include <string>

namespace TethrixUi {

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    virtual void ShowTopic() = 0;
    // The section "ctx<id>" when the page has it, else the top.
    virtual void ShowContext(uint32_t id) = 0;
    virtual void Quit() = 0;

    static HelpViewer& Current();
    static HelpViewer* Install(HelpViewer* viewer);
    // The help page of the interface language when it is there, else the English one.
    static std::string HelpFile();
};

// The help context of a window template: its section of the help is "ctx" and this number.
constexpr uint32_t HelpContextOf(int templateId) { return 0x20000 + uint32_t(templateId); }

}  // namespace TethrixUi
