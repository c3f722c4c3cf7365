#pragma once
// What Save As... of a file-exists question offers for a file: the picture's own name (the name
// "untitled" with no name to go by), a filter of its kind and its default extension.
#include <string>

namespace TethrixUi {

struct SaveAsProposal {
    std::string fileName;
    std::string filter;
    std::string defaultExtension;
};

// `fileName` the picture's name ("IMG_0007.DCR"), its extension compared without regard to
// case; an empty name proposes "untitled".
SaveAsProposal ProposeSaveAs(const std::string& fileName);

}  // namespace TethrixUi
