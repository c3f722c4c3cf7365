#pragma once
// The lines a word-wrapped label's text takes at the label's width, as the label lays them out:
// each paragraph of the text on lines no wider than the label's contents.
#include <QLabel>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

#include <string>
#include <vector>

namespace uitest {

inline std::vector<std::string> WrappedLines(const QLabel& label) {
    std::vector<std::string> lines;
    const qreal width = label.contentsRect().width() - 2 * label.margin();
    for (const QString& paragraph : label.text().split('\n')) {
        QTextLayout layout(paragraph, label.font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.push_back(paragraph.mid(line.textStart(), line.textLength()).toStdString());
        }
        layout.endLayout();
    }
    return lines;
}

// True when the line ends where a line may end: after a sentence (". " or the ideographic full
// stop), a space, a quote or a colon, or the ideographic comma, full-width comma or closing
// quote; false for a line that cuts a word.
inline bool EndsBetweenWords(const std::string& line) {
    const QString text = QString::fromStdString(line);
    if (text.isEmpty()) return true;
    const QChar last = text.back();
    const bool ideographic = last == QChar(0x3002) || last == QChar(0x3001) || last == QChar(0xFF0C) ||
                             last == QChar(0x300D) || last == QChar(0x201D);
    return ideographic || last.isSpace() || last == '.' || last == '\'' || last == ':' || last == '"';
}

}  // namespace uitest
