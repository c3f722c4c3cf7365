#include "ui/mfc/ModalRunner.h"

#include "ui/mfc/CDialog.h"
#include "ui/mfc/InstalledService.h"

namespace TethrixUi {

namespace {

class ExecRunner final : public ModalRunner {
public:
    int Run(CDialog& dialog) override {
        // A dialog holds only the windows it belongs to: the help, a window of its own, stays
        // usable beside it. One without a parent holds every window.
        if (dialog.windowModality() == Qt::NonModal) {
            dialog.setWindowModality(dialog.parentWidget() != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
        }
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

ModalRunner* ModalRunner::Install(ModalRunner* runner) { return InstallService(runner); }

}  // namespace TethrixUi
