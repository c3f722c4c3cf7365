#pragma once
// The program's own artwork, drawn in code: picture 193 (the splash and the About button),
// icon 128 (the program) and icon 132 (the warning).
#include <QIcon>
#include <QPixmap>

namespace tethrix::ui {

class UiArt {
public:
    static QPixmap Picture193();
    static QIcon Icon128();
    static QPixmap Icon132();
    // One frame of the busy animation that stands in for AVI 145.
    static QPixmap BusyFrame(int frame);
    static constexpr int kBusyFrames = 8;
};

}  // namespace tethrix::ui
