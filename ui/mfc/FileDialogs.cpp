#include "ui/mfc/FileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QString>
#include <QStringList>

#include "ui/mfc/InstalledService.h"

namespace TethrixUi {

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

// The patterns of one filter entry ("*.dcr;*.tif") in both cases, without repeats.
std::string BothCases(const std::string& patterns) {
    std::string result;
    auto add = [&](const std::string& pattern) {
        if (pattern.empty()) return;
        const std::string padded = " " + result + " ";
        if (padded.find(" " + pattern + " ") != std::string::npos) return;
        if (!result.empty()) result += ' ';
        result += pattern;
    };
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        std::string pattern = patterns.substr(start, end - start);
        if (pattern == "*.*") {
            add("*");
        } else {
            add(Lower(pattern));
            add(Upper(pattern));
        }
        start = end + 1;
    }
    return result;
}

class QtFileDialogs final : public FileDialogs {
public:
    std::optional<std::string> GetSaveFileName(const SaveFileRequest& request) override {
        QWidget* parent = request.parent != nullptr ? request.parent : QApplication::activeWindow();
        QFileDialog dialog(parent, QString(), QString::fromStdString(request.folder));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(QString::fromStdString(ToQtNameFilter(request.filter)));
        if (!request.defaultExtension.empty())
            dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
        dialog.selectFile(QString::fromStdString(request.fileName));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().front().toStdString();
    }
};

}  // namespace

FileDialogs& FileDialogs::Current() {
    if (FileDialogs* installed = InstalledService<FileDialogs>()) return *installed;
    static QtFileDialogs qtDialogs;
    return qtDialogs;
}

FileDialogs* FileDialogs::Install(FileDialogs* dialogs) { return InstallService(dialogs); }

std::string ToQtNameFilter(const std::string& filter) {
    // Entries are "description|patterns|", the list ends with an empty description.
    std::string result;
    size_t pos = 0;
    while (pos < filter.size()) {
        const size_t bar = filter.find('|', pos);
        if (bar == std::string::npos) break;
        const std::string description = filter.substr(pos, bar - pos);
        if (description.empty()) break;
        size_t end = filter.find('|', bar + 1);
        if (end == std::string::npos) end = filter.size();
        if (!result.empty()) result += ";;";
        result += description + " (" + BothCases(filter.substr(bar + 1, end - bar - 1)) + ")";
        pos = end + 1;
    }
    return result;
}

}  // namespace TethrixUi
