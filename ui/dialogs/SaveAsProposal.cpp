#include "ui/dialogs/SaveAsProposal.h"

#include <strings.h>

#include "ui/resources/StringTable.h"

namespace TethrixUi {

namespace {

constexpr int kUntitled = 60082;

struct KnownKind {
    const char* extension;
    int filter;
    const char* defaultExtension;
};

constexpr KnownKind kKnownKinds[] = {
    {".DCR", 60083, "DCR"},
    {".JPG", 60084, "JPG"},
    {".TIF", 60085, "TIF"},
};
constexpr int kAnyFileFilter = 60086;

}  // namespace

SaveAsProposal ProposeSaveAs(const std::string& fileName) {
    SaveAsProposal proposal;
    proposal.fileName = fileName.empty() ? LoadUIString(kUntitled) : fileName;
    const size_t dot = fileName.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
    proposal.filter = LoadUIString(kAnyFileFilter);
    for (const KnownKind& kind : kKnownKinds) {
        if (strcasecmp(extension.c_str(), kind.extension) != 0) continue;
        proposal.filter = LoadUIString(kind.filter);
        proposal.defaultExtension = kind.defaultExtension;
    }
    return proposal;
}

}  // namespace TethrixUi
