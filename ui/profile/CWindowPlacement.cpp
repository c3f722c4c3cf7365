#include "ui/profile/CWindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "ui/profile/AppProfile.h"

namespace TethrixUi {

namespace {

// The entries in the order they are read and written.
template <class Visit>
void ForEachField(WindowPlacementRecord& r, Visit visit) {
    visit("wp.showCmd", reinterpret_cast<int32_t&>(r.showCmd));
    visit("wp.flags", reinterpret_cast<int32_t&>(r.flags));
    visit("wp.ptMinPosition.x", r.minX);
    visit("wp.ptMinPosition.y", r.minY);
    visit("wp.ptMaxPosition.x", r.maxX);
    visit("wp.ptMaxPosition.y", r.maxY);
    visit("wp.left", r.left);
    visit("wp.right", r.right);
    visit("wp.top", r.top);
    visit("wp.bottom", r.bottom);
}

}  // namespace

CWindowPlacement::CWindowPlacement() : record{} { record.length = sizeof(WindowPlacementRecord); }

void CWindowPlacement::Load(const std::string& section) {
    ForEachField(record,
                 [&](const char* entry, int32_t& field) { field = AppProfile::GetProfileInt(section, entry, field); });
    if (record.showCmd == kShowMinimized) record.showCmd = kShowNormal;
}

void CWindowPlacement::Store(const std::string& section) const {
    WindowPlacementRecord copy = record;
    ForEachField(copy, [&](const char* entry, int32_t& field) { AppProfile::WriteProfileInt(section, entry, field); });
}

bool CWindowPlacement::MeetsScreen(int32_t width, int32_t height) const {
    const int32_t left = std::max(record.left, 0);
    const int32_t top = std::max(record.top, 0);
    const int32_t right = std::min(record.right, width);
    const int32_t bottom = std::min(record.bottom, height);
    return left < right && top < bottom;
}

bool CWindowPlacement::Restore(const std::string& section, QWidget& window) {
    Load(section);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return false;
    const QRect area = screen->geometry();
    if (!MeetsScreen(area.width(), area.height())) return false;
    ApplyTo(window);
    return true;
}

void CWindowPlacement::Save(const std::string& section, const QWidget& window) {
    TakeFrom(window);
    Store(section);
}

void CWindowPlacement::TakeFrom(const QWidget& window) {
    record = WindowPlacementRecord{};
    record.length = sizeof(WindowPlacementRecord);
    record.showCmd = window.isMinimized() ? kShowMinimized : window.isMaximized() ? kShowMaximized : kShowNormal;
    record.minX = record.minY = record.maxX = record.maxY = -1;
    const QRect normal = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    record.left = normal.left();
    record.top = normal.top();
    record.right = normal.left() + normal.width();
    record.bottom = normal.top() + normal.height();
}

void CWindowPlacement::ApplyTo(QWidget& window) const {
    const QRect normal(record.left, record.top, record.right - record.left, record.bottom - record.top);
    window.setGeometry(normal);
    if (record.showCmd == kShowMaximized) {
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    } else {
        window.setWindowState(window.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    }
}

}  // namespace TethrixUi
