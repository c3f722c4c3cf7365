#include "ui/controls/CDisabledItemComboBox.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include "ui/mfc/ErrorBoundary.h"
#include "ui/mfc/PostedMessageEvent.h"

namespace TethrixUi {

namespace {

constexpr int kPageUp = 33;
constexpr int kPageDown = 34;
constexpr int kEnd = 35;
constexpr int kHome = 36;
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;

constexpr int kTextMargin = 2;

// Draws an item grey when it, or the whole box, is disabled; a disabled item is never
// highlighted.
class DisabledItemDelegate final : public QStyledItemDelegate {
public:
    explicit DisabledItemDelegate(CDisabledItemComboBox& box) : QStyledItemDelegate(&box), box_(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool enabled = box_.isEnabled() && box_.IsItemEnabled(index.row());
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        painter->save();
        const bool selected = enabled && (option.state & QStyle::State_Selected);
        painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        painter->setPen(!enabled
                            ? QColor(128, 128, 128)
                            : (selected ? option.palette.highlightedText().color() : option.palette.text().color()));
        // Centred in a row as tall as the text, descenders and taller scripts stay inside it.
        painter->setClipRect(option.rect);
        painter->drawText(option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          item.text);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QSize text = item.fontMetrics.size(0, item.text);
        return QStyledItemDelegate::sizeHint(option, index)
            .expandedTo(QSize(text.width() + 2 * kTextMargin, text.height() + 2 * kTextMargin));
    }

private:
    CDisabledItemComboBox& box_;
};

}  // namespace

int VirtualKeyOf(int qtKey) {
    switch (qtKey) {
        case Qt::Key_PageUp:
            return kPageUp;
        case Qt::Key_PageDown:
            return kPageDown;
        case Qt::Key_End:
            return kEnd;
        case Qt::Key_Home:
            return kHome;
        case Qt::Key_Left:
            return kLeft;
        case Qt::Key_Up:
            return kUp;
        case Qt::Key_Right:
            return kRight;
        case Qt::Key_Down:
            return kDown;
        default:
            return 0;
    }
}

CDisabledItemComboBox::CDisabledItemComboBox(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new DisabledItemDelegate(*this));
    connect(this, &QComboBox::activated, [this](int) {
        if (!notifying_) PostSelectionCheck();
    });
}

CDisabledItemComboBox::~CDisabledItemComboBox() = default;

bool CDisabledItemComboBox::IsItemEnabled(int index) const {
    return index >= 0 && index < count() && GetItemData(index) == 1;
}

int CDisabledItemComboBox::GetItemData(int index) const {
    const QVariant data = itemData(index, Qt::UserRole);
    return data.isValid() ? data.toInt() : 0;
}

void CDisabledItemComboBox::SetItemData(int index, int data) {
    setItemData(index, data, Qt::UserRole);
    // The model's own flag keeps the toolkit's searches and wheel off the item too.
    if (auto* items = qobject_cast<QStandardItemModel*>(model())) {
        if (QStandardItem* item = items->item(index)) item->setEnabled(data == 1);
    }
}

int CDisabledItemComboBox::IndexForKey(int virtualKey, int current) const {
    const int n = count();
    switch (virtualKey) {
        case kPageUp:
        case kHome:
            for (int i = 0; i < n; ++i) {
                if (IsItemEnabled(i)) return i;
            }
            return current;
        case kPageDown:
        case kEnd:
            for (int i = n - 1; i >= 0; --i) {
                if (IsItemEnabled(i)) return i;
            }
            return current;
        case kRight:
        case kDown:
            if (current < 0) return current;
            for (int i = current + 1; i < n; ++i) {
                if (IsItemEnabled(i)) return i;
            }
            return current;
        case kLeft:
        case kUp:
            if (current <= 0) return current;
            for (int i = current - 1; i >= 0; --i) {
                if (IsItemEnabled(i)) return i;
            }
            return current;
        default:
            return current;
    }
}

void CDisabledItemComboBox::CheckSelection() {
    const int found = findText(currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found < 0 || IsItemEnabled(found)) return;
    setCurrentIndex(findText(lastText_, Qt::MatchExactly | Qt::MatchCaseSensitive));
    NotifyOwner();
}

void CDisabledItemComboBox::NotifyOwner() {
    notifying_ = true;
    emit activated(currentIndex());
    notifying_ = false;
}

void CDisabledItemComboBox::PostSelectionCheck() {
    QCoreApplication::postEvent(this, new QEvent(PostedMessageEvent::ComboSelEndOKType()));
}

void CDisabledItemComboBox::showPopup() {
    // The text when the selection begins: what a selection of a disabled item returns to.
    lastText_ = currentText();
    AttachListFilter();
    QComboBox::showPopup();
}

void CDisabledItemComboBox::AttachListFilter() {
    if (listAttached_) return;
    listAttached_ = true;
    view()->installEventFilter(this);
    view()->viewport()->installEventFilter(this);
}

bool CDisabledItemComboBox::event(QEvent* event) {
    if (event->type() == PostedMessageEvent::ComboSelEndOKType()) {
        Guarded("ComboSelEndOK", [&] { CheckSelection(); });
        return true;
    }
    return QComboBox::event(event);
}

void CDisabledItemComboBox::keyPressEvent(QKeyEvent* event) {
    const int key = VirtualKeyOf(event->key());
    if (key == 0) {
        lastText_ = currentText();
        const int before = currentIndex();
        QComboBox::keyPressEvent(event);
        if (currentIndex() != before) PostSelectionCheck();
        return;
    }
    event->accept();
    const int before = currentIndex();
    const int next = IndexForKey(key, before);
    if (next == before) return;
    lastText_ = currentText();
    setCurrentIndex(next);
    // The owner hears every keyboard move, so what the box shows is always in effect.
    NotifyOwner();
}

void CDisabledItemComboBox::wheelEvent(QWheelEvent* event) { event->ignore(); }

bool CDisabledItemComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view()->viewport()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ||
            type == QEvent::MouseButtonDblClick) {
            return FilterListMouse(event);
        }
    } else if (watched == view() && event->type() == QEvent::KeyPress) {
        return FilterListKey(static_cast<QKeyEvent*>(event));
    }
    return QComboBox::eventFilter(watched, event);
}

bool CDisabledItemComboBox::FilterListMouse(QEvent* event) {
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (!view()->viewport()->rect().contains(at)) return false;
    const QModelIndex index = view()->indexAt(at);
    return index.isValid() && !IsItemEnabled(index.row());
}

bool CDisabledItemComboBox::FilterListKey(QKeyEvent* event) {
    const int key = VirtualKeyOf(event->key());
    if (key == 0) return false;
    const int before = view()->currentIndex().isValid() ? view()->currentIndex().row() : -1;
    const int next = IndexForKey(key, before);
    if (next != before) view()->setCurrentIndex(model()->index(next, modelColumn(), rootModelIndex()));
    return true;
}

}  // namespace TethrixUi
