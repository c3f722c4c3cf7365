#include "ui/resources/UiArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tethrix::ui {

namespace {

// A stylised lens: rings of a camera objective.
void DrawLens(QPainter& p, QPointF centre, double radius) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 34, 40));
    p.drawEllipse(centre, radius, radius);
    p.setBrush(QColor(70, 80, 92));
    p.drawEllipse(centre, radius * 0.78, radius * 0.78);
    p.setBrush(QColor(20, 60, 110));
    p.drawEllipse(centre, radius * 0.55, radius * 0.55);
    p.setBrush(QColor(190, 220, 255, 170));
    p.drawEllipse(centre + QPointF(-radius * 0.18, -radius * 0.2), radius * 0.14, radius * 0.14);
}

}  // namespace

QPixmap UiArt::Picture193() {
    QPixmap picture(400, 240);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 240);
    sky.setColorAt(0, QColor(24, 44, 72));
    sky.setColorAt(1, QColor(8, 14, 24));
    p.fillRect(picture.rect(), sky);
    DrawLens(p, QPointF(300, 120), 80);
    p.setPen(QColor(230, 236, 245));
    QFont title("DejaVu Sans", 28, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(24, 60, 260, 50), Qt::AlignLeft | Qt::AlignVCenter, "TLX Tethrix");
    QFont small("DejaVu Sans", 10);
    p.setFont(small);
    p.setPen(QColor(150, 170, 200));
    p.drawText(QRect(24, 112, 260, 24), Qt::AlignLeft | Qt::AlignVCenter, "TALVO PROFESSIONAL");
    p.setPen(QPen(QColor(90, 140, 210), 3));
    p.drawLine(24, 150, 200, 150);
    return picture;
}

QIcon UiArt::Icon128() {
    QPixmap icon(32, 32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 46, 56));
    p.drawRoundedRect(QRectF(2, 8, 28, 20), 4, 4);
    p.drawRect(QRectF(10, 4, 10, 6));
    DrawLens(p, QPointF(16, 18), 7.5);
    return QIcon(icon);
}

QPixmap UiArt::Icon132() {
    QPixmap icon(32, 32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(16, 2);
    triangle.lineTo(30, 29);
    triangle.lineTo(2, 29);
    triangle.closeSubpath();
    p.fillPath(triangle, QColor(240, 190, 30));
    p.setPen(QPen(QColor(20, 20, 20), 3));
    p.drawLine(16, 11, 16, 20);
    p.drawPoint(16, 25);
    return icon;
}

QPixmap UiArt::BusyFrame(int frame) {
    QPixmap image(48, 48);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < kBusyFrames; ++i) {
        const double angle = 2 * M_PI * i / kBusyFrames;
        const int shade = ((i - frame) % kBusyFrames + kBusyFrames) % kBusyFrames;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 90, 160, 255 - shade * 28));
        p.drawEllipse(QPointF(24 + 16 * std::cos(angle), 24 + 16 * std::sin(angle)), 4, 4);
    }
    return image;
}

}  // namespace tethrix::ui
