#pragma once
// How a modal dialog runs once its controls exist and OnInitDialog has run. Production runs
// the dialog's own event loop (exec), blocking the windows the dialog belongs to; tests install
// a runner that scripts the dialog.
namespace TethrixUi {

class CDialog;

class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    // Runs the dialog until EndDialog; answers its code.
    virtual int Run(CDialog& dialog) = 0;

    static ModalRunner& Current();
    // Installs a runner (null restores exec); returns the previous one.
    static ModalRunner* Install(ModalRunner* runner);
};

}  // namespace TethrixUi
