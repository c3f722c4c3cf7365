#pragma once
// The platform's file dialogs in the shape the program asks for them. Production shows a
// non-native QFileDialog; tests install a recorder that answers a path or cancels.
#include <optional>
#include <string>

class QWidget;

namespace TethrixUi {

struct SaveFileRequest {
    QWidget* parent = nullptr;
    // The folder the dialog starts in, and the proposed file name.
    std::string folder;
    std::string fileName;
    // A filter in the program's "description|pattern||" form.
    std::string filter;
    // Added to a name typed without an extension; empty for none.
    std::string defaultExtension;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen full path (an existing file only after the user agreed to replace it), or
    // nothing when the dialog was cancelled.
    virtual std::optional<std::string> GetSaveFileName(const SaveFileRequest& request) = 0;

    static FileDialogs& Current();
    static FileDialogs* Install(FileDialogs* dialogs);
};

// "As Is|*.dcr||" as a Qt name filter: "As Is (*.dcr *.DCR)"; "*.*" becomes "*" and every
// pattern is offered in both cases, since the file system tells them apart.
std::string ToQtNameFilter(const std::string& filter);

}  // namespace TethrixUi
