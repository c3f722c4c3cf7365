#include "ui/mfc/TemplateFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/mfc/TemplateFlow.h"

namespace TethrixUi {

namespace {

constexpr char kLaterTexts[] = "tethrixLaterTexts";

QStringList TextsOf(const QWidget& control, const QString& current) {
    QStringList texts = control.property(kLaterTexts).toStringList();
    if (!current.isEmpty()) texts.prepend(current);
    return texts;
}

QSize TextSize(const QWidget& control, const QString& text, int flags = Qt::TextShowMnemonic) {
    return control.fontMetrics().size(flags, text);
}

// How much the text of `need` overflows `room`, per axis.
QSize Overflow(QSize need, QSize room) {
    return QSize(std::max(0, need.width() - room.width()), std::max(0, need.height() - room.height()));
}

// The height the label takes for `text` at `width`, as the label itself lays it out.
int HeightForWidth(const QLabel& label, const QString& text, int width) {
    if (text == label.text()) return label.heightForWidth(width);
    QLabel probe(text);
    probe.setFont(label.font());
    probe.setWordWrap(true);
    probe.setAlignment(label.alignment());
    probe.setContentsMargins(label.contentsMargins());
    probe.setMargin(label.margin());
    probe.setIndent(label.indent());
    return probe.heightForWidth(width);
}

QSize LabelShortfall(const QLabel& label) {
    if (!label.pixmap().isNull() || Qt::mightBeRichText(label.text())) return QSize();
    const QSize room = label.contentsRect().size();
    QSize shortfall;
    for (const QString& text : TextsOf(label, label.text())) {
        if (!label.wordWrap()) {
            shortfall = shortfall.expandedTo(Overflow(TextSize(label, text, 0), room));
            continue;
        }
        // A wrapped text keeps each of its own lines whole, then takes the height it needs. The
        // line's exact width counts: one rounded down to the room would lose its last word to
        // a line of its own.
        int extra = 0;
        if (text.contains('\n')) {
            const QFontMetricsF metrics(label.font());
            for (const QString& line : text.split('\n')) {
                extra = std::max(extra, int(std::ceil(metrics.horizontalAdvance(line))) - room.width());
            }
        }
        const int height = HeightForWidth(label, text, label.width() + extra);
        shortfall = shortfall.expandedTo(QSize(extra, height - label.height()));
    }
    return shortfall;
}

// Where a button's text may go: inside its frame, and for a push button with the style's button
// margin free on each side of it, so that no text runs into the frame.
QRect ButtonTextRoom(const QAbstractButton& button, QStyleOptionButton& option) {
    option.initFrom(&button);
    if (auto* push = qobject_cast<const QPushButton*>(&button)) {
        if (push->autoDefault() || push->isDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isFlat()) option.features |= QStyleOptionButton::Flat;
        const QRect contents = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
        const int margin = button.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, &button);
        return contents.adjusted(margin, 0, -margin, 0);
    }
    const bool radio = qobject_cast<const QRadioButton*>(&button) != nullptr;
    return button.style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option,
                                          &button);
}

QSize ButtonShortfall(const QAbstractButton& button) {
    const bool known = qobject_cast<const QPushButton*>(&button) != nullptr ||
                       qobject_cast<const QCheckBox*>(&button) != nullptr ||
                       qobject_cast<const QRadioButton*>(&button) != nullptr;
    if (!known) return QSize();
    QSize shortfall;
    for (const QString& text : TextsOf(button, button.text())) {
        QStyleOptionButton option;
        option.text = text;
        const QRect room = ButtonTextRoom(button, option);
        shortfall = shortfall.expandedTo(Overflow(TextSize(button, text), room.size()));
    }
    return shortfall;
}

QSize GroupShortfall(const QGroupBox& group) {
    if (group.title().isEmpty()) return QSize();
    QStyleOptionGroupBox option;
    option.initFrom(&group);
    option.text = group.title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect title = group.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &group);
    const int inset = std::max(0, title.left());
    return Overflow(QSize(2 * inset + TextSize(group, group.title()).width(), 0), group.size());
}

QSize ComboShortfall(const QComboBox& combo) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    int widest = 0;
    for (int i = 0; i < combo.count(); ++i) widest = std::max(widest, TextSize(combo, combo.itemText(i)).width());
    for (const QString& text : TextsOf(combo, QString())) widest = std::max(widest, TextSize(combo, text).width());
    const QRect field =
        combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
    // The text keeps the style's button margin clear of the arrow, as a push button's text keeps
    // it clear of its frame: a text that ends at the arrow reads as running under it.
    const int margin = combo.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, &combo);
    return Overflow(QSize(widest + margin, 0), field.size());
}

// Frames whose children are part of the template (a group box, a plain panel).
bool IsTemplateFrame(const QWidget& widget) {
    const char* name = widget.metaObject()->className();
    return qstrcmp(name, "QGroupBox") == 0 || qstrcmp(name, "QWidget") == 0 || qstrcmp(name, "QFrame") == 0;
}

std::vector<QWidget*> TemplateChildren(QWidget& window) {
    std::vector<QWidget*> children;
    for (QObject* child : window.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && !widget->isWindow()) children.push_back(widget);
    }
    return children;
}

FlowBox BoxAlong(const QRect& rect, bool horizontal) {
    FlowBox box;
    box.start = horizontal ? rect.left() : rect.top();
    box.end = box.start + (horizontal ? rect.width() : rect.height());
    box.crossStart = horizontal ? rect.top() : rect.left();
    box.crossEnd = box.crossStart + (horizontal ? rect.height() : rect.width());
    return box;
}

// One axis over the children: measure, flow, move. `inner` holds what the frames among the
// children need for their own children.
int FitAxis(QWidget& window, const std::vector<QWidget*>& children, const std::vector<QSize>& inner, bool horizontal) {
    std::vector<FlowBox> boxes;
    for (size_t i = 0; i < children.size(); ++i) {
        QWidget* child = children[i];
        FlowBox box = BoxAlong(child->geometry(), horizontal);
        box.container = qobject_cast<QGroupBox*>(child) != nullptr;
        const QSize need = TextShortfall(*child).expandedTo(inner[i]);
        box.need = std::max(0, horizontal ? need.width() : need.height());
        boxes.push_back(box);
    }
    const int needed = FlowAlongAxis(boxes, horizontal ? window.width() : window.height());
    for (size_t i = 0; i < children.size(); ++i) {
        if (boxes[i].shift == 0 && boxes[i].grow == 0) continue;
        QRect rect = children[i]->geometry();
        if (horizontal) {
            rect.translate(boxes[i].shift, 0);
            rect.setWidth(rect.width() + boxes[i].grow);
        } else {
            rect.translate(0, boxes[i].shift);
            rect.setHeight(rect.height() + boxes[i].grow);
        }
        children[i]->setGeometry(rect);
    }
    return needed;
}

}  // namespace

QSize TextShortfall(const QWidget& control) {
    if (auto* label = qobject_cast<const QLabel*>(&control)) return LabelShortfall(*label);
    if (auto* button = qobject_cast<const QAbstractButton*>(&control)) return ButtonShortfall(*button);
    if (auto* group = qobject_cast<const QGroupBox*>(&control)) return GroupShortfall(*group);
    if (auto* combo = qobject_cast<const QComboBox*>(&control)) return ComboShortfall(*combo);
    return QSize();
}

void SetLaterTexts(QWidget& control, const QStringList& texts) { control.setProperty(kLaterTexts, texts); }

QSize FitTemplateToTexts(QWidget& window) {
    const std::vector<QWidget*> children = TemplateChildren(window);
    std::vector<QSize> inner;
    for (QWidget* child : children) {
        const bool frame = IsTemplateFrame(*child) && !TemplateChildren(*child).empty();
        inner.push_back(frame ? FitTemplateToTexts(*child) - child->size() : QSize());
    }
    const int width = FitAxis(window, children, inner, true);
    // Heights follow the widths: a wider wrapped text needs fewer lines.
    const int height = FitAxis(window, children, inner, false);
    return QSize(width, height);
}

}  // namespace TethrixUi
