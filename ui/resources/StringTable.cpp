#include "ui/resources/StringTable.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <map>

#include "foundation/TranslationTable.h"

namespace TethrixUi {

namespace {

const std::map<int, const char*>& TableById() {
    static const std::map<int, const char*> table = [] {
        std::map<int, const char*> byId;
        for (const StringEntry& entry : AllStrings()) byId.emplace(entry.id, entry.text);
        return byId;
    }();
    return table;
}

QString Translated(const QString& text) {
    if (text.isEmpty()) return text;
    std::string out;
    if (!PictavelCore::TranslateString(text.toStdString(), out)) return text;
    return QString::fromStdString(out);
}

bool IsDataControl(const QWidget* window) {
    return dynamic_cast<const QLineEdit*>(window) != nullptr || dynamic_cast<const QComboBox*>(window) != nullptr ||
           dynamic_cast<const QAbstractSpinBox*>(window) != nullptr || window->inherits("QAbstractItemView") ||
           window->inherits("QTextEdit") || window->inherits("QPlainTextEdit");
}

void TranslateOwnText(QWidget* window) {
    if (window->isWindow() && !window->windowTitle().isEmpty()) {
        window->setWindowTitle(Translated(window->windowTitle()));
    }
    if (auto* label = dynamic_cast<QLabel*>(window)) {
        if (!label->text().isEmpty()) label->setText(Translated(label->text()));
    } else if (auto* button = dynamic_cast<QAbstractButton*>(window)) {
        button->setText(Translated(button->text()));
    } else if (auto* group = dynamic_cast<QGroupBox*>(window)) {
        group->setTitle(Translated(group->title()));
    } else if (auto* tabs = dynamic_cast<QTabWidget*>(window)) {
        for (int i = 0; i < tabs->count(); ++i) tabs->setTabText(i, Translated(tabs->tabText(i)));
    }
}

void TranslateTree(QWidget* window) {
    if (IsDataControl(window)) return;
    TranslateOwnText(window);
    for (QObject* child : window->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child)) TranslateTree(widget);
    }
}

}  // namespace

std::string LoadEnglishString(int id) {
    const auto found = TableById().find(id);
    return found == TableById().end() ? std::string() : std::string(found->second);
}

std::string LoadUIString(int id) { return TranslateUIText(LoadEnglishString(id)); }

std::string TranslateUIText(const std::string& text) {
    std::string out;
    if (!text.empty() && PictavelCore::TranslateString(text, out)) return out;
    return text;
}

void TranslateWindowTexts(QWidget* window, bool withSiblings) {
    if (window == nullptr) return;
    TranslateTree(window);
    if (!withSiblings || window->parentWidget() == nullptr) return;
    const QObjectList& siblings = window->parentWidget()->children();
    const auto self = std::find(siblings.begin(), siblings.end(), window);
    for (auto it = self == siblings.end() ? siblings.end() : self + 1; it != siblings.end(); ++it) {
        if (auto* widget = qobject_cast<QWidget*>(*it)) TranslateTree(widget);
    }
}

const std::vector<StringEntry>& AllStrings() {
    static const std::vector<StringEntry> entries = {
#define TX_STRING(id, text) {id, text},
#define TX_TEMPLATE_TEXT(text)
#include "ui/resources/strings.inc"
#undef TX_STRING
#undef TX_TEMPLATE_TEXT
    };
    return entries;
}

const std::vector<std::string>& AllTemplateTexts() {
    static const std::vector<std::string> texts = {
#define TX_STRING(id, text)
#define TX_TEMPLATE_TEXT(text) text,
#include "ui/resources/strings.inc"
#undef TX_STRING
#undef TX_TEMPLATE_TEXT
    };
    return texts;
}

}  // namespace TethrixUi
