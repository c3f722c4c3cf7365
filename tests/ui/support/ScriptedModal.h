#pragma once
// Modal runs in tests: the dialog (built, OnInitDialog run) is shown offscreen and the script
// registered for its class runs; a script may end the dialog itself, else its answer is the
// end code. A modal dialog without a script fails the test and ends with 2.
#include <functional>
#include <map>
#include <string>
#include <typeindex>
#include <vector>

#include "ui/mfc/CDialog.h"
#include "ui/mfc/ModalRunner.h"

namespace uitest {

class ScriptedModal final : public TethrixUi::ModalRunner {
public:
    ScriptedModal() : previous_(Install(this)) {}
    ~ScriptedModal() override { Install(previous_); }

    template <class Dialog>
    void On(std::function<int(Dialog&)> script) {
        scripts_[std::type_index(typeid(Dialog))] = [script](TethrixUi::CDialog& dialog) {
            return script(dynamic_cast<Dialog&>(dialog));
        };
    }
    int Run(TethrixUi::CDialog& dialog) override;

    // The class names of the dialogs run, in order.
    std::vector<std::string> runs;

private:
    ModalRunner* previous_;
    std::map<std::type_index, std::function<int(TethrixUi::CDialog&)>> scripts_;
};

}  // namespace uitest
