#pragma once
// The program's own message boxes, as it builds them, shown offscreen instead of run: each box
// is recorded in a recorder of texts (the sandbox's) and its picture kept, so that a test can
// save the picture of the box the program showed for a text.
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>

#include <string>
#include <utility>
#include <vector>

#include "tests/ui/support/Recorders.h"
#include "tests/ui/support/WrappedLines.h"
#include "ui/mfc/WidgetMessageBoxes.h"

namespace uitest {

class ShownMessageBoxes final : public TethrixUi::WidgetMessageBoxes {
public:
    explicit ShownMessageBoxes(FakeMessageBoxes& texts) : texts_(texts), previous_(Install(this)) {}
    ~ShownMessageBoxes() override { Install(previous_); }
    ShownMessageBoxes(const ShownMessageBoxes&) = delete;
    ShownMessageBoxes& operator=(const ShownMessageBoxes&) = delete;

    int Show(const std::string& caption, const std::string& text, TethrixUi::MessageIcon icon) override {
        texts_.Show(caption, text, icon);
        return WidgetMessageBoxes::Show(caption, text, icon);
    }

    // The picture of the last box shown with `text`; a null image when none was.
    QImage PictureOf(const std::string& text) const {
        for (auto it = pictures_.rbegin(); it != pictures_.rend(); ++it) {
            if (it->first == text) return it->second;
        }
        return QImage();
    }
    // The lines the box's text took, as shown, of the last box shown with `text`.
    const std::vector<std::string>* LinesOf(const std::string& text) const {
        for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
            if (it->first == text) return &it->second;
        }
        return nullptr;
    }

protected:
    void Run(QMessageBox& box) override {
        box.show();
        QCoreApplication::processEvents();
        const std::string text = box.text().toStdString();
        pictures_.emplace_back(text, box.grab().toImage());
        if (const auto* label = box.findChild<QLabel*>("qt_msgbox_label"))
            lines_.emplace_back(text, WrappedLines(*label));
        box.hide();
    }

private:
    FakeMessageBoxes& texts_;
    MessageBoxes* previous_;
    std::vector<std::pair<std::string, QImage>> pictures_;
    std::vector<std::pair<std::string, std::vector<std::string>>> lines_;
};

}  // namespace uitest
