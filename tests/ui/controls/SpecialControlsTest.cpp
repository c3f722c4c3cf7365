// The combo box with disabled items and the numeric field.
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>

#include <string>
#include <vector>

#include "tests/ui/support/UiSandbox.h"
#include "ui/controls/CDisabledItemComboBox.h"
#include "ui/controls/CNumericEdit.h"

namespace {

using namespace TethrixUi;

// A box of `mask.size()` items; mask[i] == '1' marks item i enabled.
void Fill(CDisabledItemComboBox& box, const std::string& mask) {
    box.clear();
    for (size_t i = 0; i < mask.size(); ++i) box.addItem(QString("item %1").arg(i));
    for (size_t i = 0; i < mask.size(); ++i) box.SetItemData(int(i), mask[i] == '1' ? 1 : 0);
}

struct KeyCase {
    std::string mask;
    int start;
    Qt::Key key;
    int expected;
};

TEST(DisabledItemComboBox, KeysWhileClosedSkipDisabledItemsAndTellTheOwnerOfEachMove) {
    uitest::UiSandbox sandbox;
    const KeyCase cases[] = {
        {"101", 0, Qt::Key_Down, 2},   {"101", 2, Qt::Key_Up, 0},        {"101", 0, Qt::Key_Right, 2},
        {"101", 2, Qt::Key_Left, 0},   {"0110", 1, Qt::Key_Home, 1},     {"0110", 2, Qt::Key_PageUp, 1},
        {"0110", 1, Qt::Key_End, 2},   {"0110", 1, Qt::Key_PageDown, 2}, {"100", 0, Qt::Key_Down, 0},
        {"001", 2, Qt::Key_Up, 2},     {"000", 1, Qt::Key_Home, 1},      {"000", 1, Qt::Key_End, 1},
        {"111", 0, Qt::Key_Up, 0},     {"111", -1, Qt::Key_Down, -1},    {"111", 2, Qt::Key_Down, 2},
        {"11011", 1, Qt::Key_Down, 3},
    };
    for (const KeyCase& c : cases) {
        CDisabledItemComboBox box;
        Fill(box, c.mask);
        box.setCurrentIndex(c.start);
        QSignalSpy notices(&box, &QComboBox::activated);
        QTest::keyClick(&box, c.key);
        EXPECT_EQ(box.currentIndex(), c.expected) << c.mask << " from " << c.start << " key " << c.key;
        EXPECT_EQ(notices.count(), c.expected == c.start ? 0 : 1) << c.mask << " from " << c.start;
        QCoreApplication::processEvents();
    }
}

TEST(DisabledItemComboBox, OnlyItemsWithDataOneAreEnabled) {
    uitest::UiSandbox sandbox;
    CDisabledItemComboBox box;
    box.addItem("a");
    box.addItem("b");
    box.addItem("c");
    box.SetItemData(0, 1);
    box.SetItemData(1, 2);
    EXPECT_TRUE(box.IsItemEnabled(0));
    EXPECT_FALSE(box.IsItemEnabled(1));
    EXPECT_FALSE(box.IsItemEnabled(2));  // no data
    EXPECT_FALSE(box.IsItemEnabled(3));
    EXPECT_FALSE(box.IsItemEnabled(-1));
}

TEST(DisabledItemComboBox, ASelectionThatLandsOnADisabledItemIsTakenBackAndTheOwnerHearsIt) {
    uitest::UiSandbox sandbox;
    CDisabledItemComboBox box;
    Fill(box, "101");
    box.setCurrentIndex(0);
    box.showPopup();  // the selection begins on item 0
    box.hidePopup();
    box.setCurrentIndex(1);  // forced onto the disabled item
    QSignalSpy notices(&box, &QComboBox::activated);
    emit box.activated(1);  // the selection completes
    EXPECT_EQ(box.currentIndex(), 1);
    QCoreApplication::processEvents();  // "ComboSelEndOK"
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(notices.count(), 2);  // the completion, then the return
    EXPECT_EQ(notices.last().at(0).toInt(), 0);
}

TEST(DisabledItemComboBox, AnEnabledSelectionStays) {
    uitest::UiSandbox sandbox;
    CDisabledItemComboBox box;
    Fill(box, "101");
    box.setCurrentIndex(0);
    box.showPopup();
    box.hidePopup();
    box.setCurrentIndex(2);
    emit box.activated(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(box.currentIndex(), 2);
}

TEST(DisabledItemComboBox, ClicksOnDisabledItemsInTheOpenListDoNothing) {
    uitest::UiSandbox sandbox;
    CDisabledItemComboBox box;
    Fill(box, "010");
    box.setCurrentIndex(1);
    box.show();
    box.showPopup();
    QAbstractItemView* list = box.view();
    QSignalSpy notices(&box, &QComboBox::activated);
    const QRect item0 = list->visualRect(box.model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item0.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(notices.count(), 0);
    box.hidePopup();
}

// The number of pixel rows of `image` that hold ink (anything but white).
int InkRows(const QImage& image) {
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != QColor(Qt::white).rgb()) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

// Each row of the open list shows its whole text, descenders and taller scripts included: as
// many rows of ink as the same text drawn freely.
TEST(DisabledItemComboBox, EveryRowOfTheListShowsItsWholeText) {
    CDisabledItemComboBox box;
    box.addItem("gjpqy Typography");
    box.addItem(QString::fromUtf8("jpg \u64ae\u5f71\u8a2d\u5b9a"));
    box.SetItemData(0, 1);
    box.SetItemData(1, 0);
    QAbstractItemDelegate* delegate = box.itemDelegate();
    for (int row = 0; row < box.count(); ++row) {
        QStyleOptionViewItem option;
        option.initFrom(box.view());
        option.font = box.font();
        option.fontMetrics = box.fontMetrics();
        option.palette.setColor(QPalette::Base, Qt::white);
        const QModelIndex index = box.model()->index(row, 0);
        option.rect = QRect(QPoint(0, 0), delegate->sizeHint(option, index));
        QImage drawn(option.rect.size(), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            painter.setClipRect(option.rect);  // as the list clips each row
            delegate->paint(&painter, option, index);
        }
        QImage free(option.rect.width(), 4 * option.rect.height(), QImage::Format_RGB32);
        free.fill(Qt::white);
        {
            QPainter painter(&free);
            painter.setFont(box.font());
            painter.drawText(QPoint(0, 2 * option.rect.height()), box.itemText(row));
        }
        EXPECT_EQ(InkRows(drawn), InkRows(free)) << "row " << row;
    }
}

TEST(NumericEdit, AcceptsDigitsControlCharactersAndOneMinus) {
    struct Case {
        QString text;
        QChar typed;
        bool accepted;
    };
    const Case cases[] = {
        {"", '-', true},  {"-", '-', false}, {"12", '-', true}, {"1-2", '-', false},     {"", '7', true},
        {"", 'a', false}, {"", '.', false},  {"", '\b', true},  {"", QChar(0x16), true}, {"", ' ', false},
    };
    for (const Case& c : cases) EXPECT_EQ(CNumericEdit::Accepts(c.typed, c.text), c.accepted) << c.text.toStdString();
}

TEST(NumericEdit, TypedTextIsFilteredAndAnInvalidValueShowsRed) {
    uitest::UiSandbox sandbox;
    CNumericEdit edit;
    QTest::keyClicks(&edit, "-1a2.-3");
    EXPECT_EQ(edit.text(), "-123");
    edit.SetValid(false);
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(255, 255, 255));
    edit.SetValid(true);
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(0, 0, 0));
}

}  // namespace
