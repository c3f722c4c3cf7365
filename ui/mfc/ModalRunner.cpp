#include "ui/mfc/ModalRunner.h"

#include "ui/mfc/CDialog.h"
#include "ui/mfc/InstalledService.h"

namespace tethrix::ui {

namespace {

class ExecRunner final : public ModalRunner {
public:
    int Run(CDialog& dialog) override {
        const int code = dialog.exec();
        return dialog.IsEnded() ? dialog.EndCode() : code;
    }
};

}  // namespace

ModalRunner& ModalRunner::Current() {
    if (ModalRunner* installed = InstalledService<ModalRunner>()) return *installed;
    static ExecRunner exec;
    return exec;
}

ModalRunner* ModalRunner::Install(ModalRunner* runner) {
    return InstallService(runner);
}

}  // namespace tethrix::ui
