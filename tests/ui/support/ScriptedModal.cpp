#include "tests/ui/support/ScriptedModal.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

namespace uitest {

int ScriptedModal::Run(TethrixUi::CDialog& dialog) {
    const std::type_index type(typeid(dialog));
    runs.push_back(type.name());
    const auto found = scripts_.find(type);
    if (found == scripts_.end()) {
        ADD_FAILURE() << "a modal dialog without a script: " << type.name();
        return 2;
    }
    dialog.show();
    QCoreApplication::processEvents();
    const int code = found->second(dialog);
    if (dialog.IsEnded()) return dialog.EndCode();
    dialog.EndDialog(code);
    return code;
}

}  // namespace uitest
