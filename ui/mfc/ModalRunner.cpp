#include "ui/mfc/ModalRunner.h"

#include "ui/mfc/CDialog.h"

namespace tethrix::ui {

namespace {

class ExecRunner final : public ModalRunner {
public:
    int Run(CDialog& dialog) override {
        const int code = dialog.exec();
        return dialog.IsEnded() ? dialog.EndCode() : code;
    }
};

ModalRunner*& Installed() {
    static ModalRunner* runner = nullptr;
    return runner;
}

}  // namespace

ModalRunner& ModalRunner::Current() {
    if (Installed() != nullptr) return *Installed();
    static ExecRunner exec;
    return exec;
}

ModalRunner* ModalRunner::Install(ModalRunner* runner) {
    ModalRunner* previous = Installed();
    Installed() = runner;
    return previous;
}

}  // namespace tethrix::ui
