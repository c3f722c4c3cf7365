#pragma once
// Listener of one card folder.
#include <cstdint>
#include <string>

#include "foundation/FilePathSpec.h"

namespace TethrixCore {

// Answers to a file that already exists at the destination of a copy.
enum FileExistsChoice : int32_t {
    kReplaceFile = 1,
    kReplaceAllFiles = 2,  // this file and every later one of the same copy
    kSkipFile = 3,
    kSaveAs = 4,    // under the path the listener wrote into the destination
    kStopCopy = 5,  // folder copies only
    kNotAsked = 6,
};

class FolderEventCB {
public:
    virtual ~FolderEventCB() = default;
    // The folder's contents changed. Plug-in folders call it on the plug-in's own thread.
    virtual void OnFolderChanged(std::string path) = 0;
    virtual void OnFileExists(PictavelCore::FilePathSpec& destination, int32_t& choice) = 0;
    virtual void OnCopyDone(const PictavelCore::FilePathSpec& destination) { (void)destination; }
};

}  // namespace TethrixCore
