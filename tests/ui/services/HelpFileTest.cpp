// The help beside the program has a section of its own for every context the program opens it
// at (the main window's F1) and for each page and dialog: a heading with the context's anchor
// and some text under it.
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>

#include <cstdint>

#include "ui/dialogs/CFileSaveDialog.h"
#include "ui/dialogs/CTethrixPrefs.h"
#include "ui/main/CTXPropertySheet.h"
#include "ui/pages/CCapturePage.h"
#include "ui/pages/CCapturePreviewPage.h"
#include "ui/pages/CFoldersPage.h"
#include "ui/pages/CInfoPage.h"
#include "ui/pages/CPropertiesPage.h"
#include "ui/services/HelpViewer.h"

namespace {

using namespace tethrix::ui;

constexpr uint32_t kTemplateContext = 0x20000;

TEST(HelpFile, EveryContextTheProgramOpensAndEveryPageHasASection) {
    QFile file(QString::fromStdString(HelpViewer::HelpFile()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << HelpViewer::HelpFile();
    const QString html = QString::fromUtf8(file.readAll());
    const uint32_t contexts[] = {CTXPropertySheet::kHelpContext,
                                 kTemplateContext + CFoldersPage::kTemplate,
                                 kTemplateContext + CCapturePage::kTemplate,
                                 kTemplateContext + CCapturePreviewPage::kTemplate,
                                 kTemplateContext + CPropertiesPage::kTemplate,
                                 kTemplateContext + CInfoPage::kTemplate,
                                 kTemplateContext + CFileSaveDialog::kTemplate,
                                 kTemplateContext + CTethrixPrefs::kTemplate};
    for (uint32_t context : contexts) {
        // A heading that carries the anchor, then at least one paragraph or list of some length.
        const QRegularExpression section(QString("<h2><a name=\"ctx%1\">[^<]+</a>.*?</h2>\\s*<(p|ul|ol)>(.{200,}?)</(p|ul|ol)>")
                                             .arg(context),
                                         QRegularExpression::DotMatchesEverythingOption);
        EXPECT_TRUE(section.match(html).hasMatch()) << "no section for ctx" << context;
    }
}

}  // namespace
