#pragma once
// The program's own artwork, drawn in code: picture 193 (the splash and the About button),
// icon 128 (the program), icon 132 (the warning), the tree icons of bitmap 131 and the seven
// 128 x 128 model pictures of the About Your Camera page.
#include <QCursor>
#include <QIcon>
#include <QPixmap>

namespace TethrixUi {

class UiArt {
public:
    static QPixmap Picture193();
    static QIcon Icon128();
    static QPixmap Icon132();
    // One frame of the busy animation that stands in for AVI 145.
    static QPixmap BusyFrame(int frame);
    static constexpr int kBusyFrames = 8;

    // Bitmap 131: the Camera Folders tree's icons, 16 pixels wide: 0 a selected card, 1 a
    // card, 2 a selected (open) folder, 3 a folder.
    static QPixmap TreeIcon(int index);
    static constexpr int kTreeIcons = 4;
    // Bitmap 152: the Capture Preview tools, 16 x 15 pixels: 0 the selection arrow, 1 the
    // click-balance dropper, 2 rotate right, 3 rotate left (4 to 7 are not shown).
    static QPixmap ToolImage(int index);
    static constexpr int kToolImages = 8;
    // Cursor 154: the click-balance dropper, its hot spot at the tip (bottom left).
    static QCursor ClickBalanceCursor();

    // A model picture (bitmaps 138, 139, 140, 147, 149, 153, 156), 128 x 128 at 24 bits per
    // pixel; a null pixmap for any other id.
    static QPixmap ModelPicture(int id);
};

}  // namespace TethrixUi
