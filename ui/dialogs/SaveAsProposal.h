#pragma once
// What Save As... of a file-exists question offers for a file of a given extension: the
// name "untitled" with that extension, a filter of that kind and its default extension.
#include <string>

namespace tethrix::ui {

struct SaveAsProposal {
    std::string fileName;
    std::string filter;
    std::string defaultExtension;
};

// `extension` with its dot (".DCR"), or empty; compared without regard to case.
SaveAsProposal ProposeSaveAs(const std::string& extension);

}  // namespace tethrix::ui
