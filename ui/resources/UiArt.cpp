#include "ui/resources/UiArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace TethrixUi {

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

// A camera body seen from the front: its shape and colours tell the model lines apart.
struct ModelLook {
    int id;
    QColor body;
    QColor accent;
    bool back;  // a digital back: a flat square body without a grip
    bool wideGrip;
    const char* badge;
};

constexpr int kModelSize = 128;

const ModelLook* FindModelLook(int id) {
    static const ModelLook looks[] = {
        {138, QColor(60, 64, 72), QColor(200, 60, 50), false, false, "C/D"},
        {139, QColor(88, 92, 100), QColor(60, 140, 220), false, false, "A"},
        {140, QColor(74, 78, 86), QColor(90, 180, 90), false, true, "B"},
        {147, QColor(44, 48, 54), QColor(230, 170, 40), true, false, "OMNI"},
        {149, QColor(36, 40, 46), QColor(240, 120, 30), true, false, "OMNI6"},
        {153, QColor(28, 30, 34), QColor(200, 200, 210), false, true, "PRO"},
        {156, QColor(24, 26, 30), QColor(170, 120, 220), false, true, "PRO C"},
    };
    for (const ModelLook& look : looks) {
        if (look.id == id) return &look;
    }
    return nullptr;
}

}  // namespace

QPixmap UiArt::TreeIcon(int index) {
    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = index == 0 || index == 2;
    if (index <= 1) {
        // A memory card with its cut corner and contacts.
        QPainterPath card;
        card.moveTo(3, 1.5);
        card.lineTo(10, 1.5);
        card.lineTo(13.5, 5);
        card.lineTo(13.5, 14.5);
        card.lineTo(3, 14.5);
        card.closeSubpath();
        p.fillPath(card, selected ? QColor(40, 100, 190) : QColor(70, 76, 86));
        p.setPen(QPen(QColor(230, 200, 80), 1));
        for (int x = 5; x <= 11; x += 2) p.drawLine(QPointF(x, 3), QPointF(x, 6));
    } else {
        // A folder; the selected one stands open.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 160, 60));
        p.drawRect(QRectF(1.5, 3, 6, 3));
        p.drawRect(QRectF(1.5, 5, 13, 9));
        if (selected) {
            p.setBrush(QColor(240, 205, 110));
            QPainterPath flap;
            flap.moveTo(3.5, 8);
            flap.lineTo(15.5, 8);
            flap.lineTo(13.5, 14);
            flap.lineTo(1.5, 14);
            flap.closeSubpath();
            p.drawPath(flap);
        }
    }
    return icon;
}

namespace {

// A dropper from the top right to its tip at the bottom left.
void DrawDropper(QPainter& p, const QRectF& box, const QColor& colour) {
    const QPointF tip(box.left() + 1.5, box.bottom() - 1.5);
    const QPointF top(box.right() - 3.5, box.top() + 3.5);
    p.setPen(QPen(QColor(40, 40, 40), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(tip, top);
    p.setPen(QPen(colour, 1.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(tip, QPointF((tip.x() + top.x()) / 2, (tip.y() + top.y()) / 2));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(QPointF(box.right() - 3, box.top() + 3), 2.5, 2.5);
}

// A three-quarter turn with its arrow head; clockwise turns right.
void DrawTurn(QPainter& p, bool clockwise) {
    p.setPen(QPen(QColor(30, 80, 160), 1.6));
    p.setBrush(Qt::NoBrush);
    const QRectF circle(3, 2.5, 10, 10);
    p.drawArc(circle, clockwise ? 90 * 16 : 90 * 16, clockwise ? -270 * 16 : 270 * 16);
    QPainterPath head;
    const double x = clockwise ? 3.0 : 13.0;
    head.moveTo(x - 2.5, 7.0);
    head.lineTo(x + 2.5, 7.0);
    head.lineTo(x, 10.5);
    head.closeSubpath();
    p.fillPath(head, QColor(30, 80, 160));
}

}  // namespace

QPixmap UiArt::ToolImage(int index) {
    QPixmap image(16, 15);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
        case 0: {
            QPainterPath arrow;
            arrow.moveTo(4, 1.5);
            arrow.lineTo(4, 12.5);
            arrow.lineTo(6.8, 9.8);
            arrow.lineTo(9, 14);
            arrow.lineTo(10.8, 13.1);
            arrow.lineTo(8.7, 9);
            arrow.lineTo(12.2, 9);
            arrow.closeSubpath();
            p.fillPath(arrow, Qt::white);
            p.setPen(QPen(Qt::black, 1));
            p.drawPath(arrow);
            break;
        }
        case 1:
            DrawDropper(p, QRectF(0, 0, 16, 15), QColor(200, 200, 200));
            break;
        case 2:
            DrawTurn(p, true);
            break;
        case 3:
            DrawTurn(p, false);
            break;
        default:
            break;
    }
    return image;
}

QCursor UiArt::ClickBalanceCursor() {
    QPixmap shape(32, 32);
    shape.fill(Qt::transparent);
    QPainter p(&shape);
    p.setRenderHint(QPainter::Antialiasing);
    DrawDropper(p, QRectF(0, 14, 18, 18), Qt::white);
    p.end();
    return QCursor(shape, 1, 30);
}

QPixmap UiArt::ModelPicture(int id) {
    const ModelLook* look = FindModelLook(id);
    if (look == nullptr) return QPixmap();
    QImage image(kModelSize, kModelSize, QImage::Format_RGB888);
    image.fill(QColor(236, 238, 242));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look->body);
    if (look->back) {
        p.drawRoundedRect(QRectF(22, 26, 84, 78), 6, 6);
        p.setBrush(QColor(20, 22, 26));
        p.drawRect(QRectF(34, 38, 60, 46));
    } else {
        p.drawRoundedRect(QRectF(12, 38, 104, 62), 8, 8);
        p.drawRect(QRectF(46, 24, 36, 16));
        if (look->wideGrip) p.drawRoundedRect(QRectF(8, 40, 26, 58), 8, 8);
        DrawLens(p, QPointF(64, 70), 24);
    }
    p.setBrush(look->accent);
    p.drawRect(QRectF(look->back ? 22 : 12, look->back ? 96 : 92, look->back ? 84 : 104, 6));
    p.setPen(QColor(245, 245, 245));
    QFont badge("DejaVu Sans", 8, QFont::Bold);
    p.setFont(badge);
    p.drawText(QRectF(look->back ? 22 : 84, look->back ? 26 : 42, look->back ? 84 : 30, 12), Qt::AlignCenter,
               look->badge);
    p.end();
    return QPixmap::fromImage(image);
}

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

}  // namespace TethrixUi
