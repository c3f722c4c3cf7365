#pragma once
// The FAT tools nobody here wrote, run as outside oracles of the cards the SDK changes
// (dosfstools and mtools).
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "sim/scsi/SectorStore.h"
#include "tests/support/common/CommandOutput.h"

namespace fattools {

struct Output {
    int exitCode = -1;
    std::string text;
};

inline Output RunCommand(const std::string& command) {
    Output output;
    int status = -1;
    output.text = testsupport::CommandOutput(command + " 2>&1", &status);
    output.exitCode = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

// The tool's path, in the folders that hold the system's tools, or its bare name.
inline std::string Tool(const std::string& name) {
    for (const std::string folder : {"/usr/sbin/", "/sbin/", "/usr/bin/"}) {
        if (access((folder + name).c_str(), X_OK) == 0) return folder + name;
    }
    return name;
}

inline bool HaveTool(const std::string& tool) {
    return RunCommand("command -v " + tool + " || test -x /usr/sbin/" + tool + " || test -x /sbin/" + tool).exitCode ==
           0;
}

// `fsck.fat -n` of the card's partition, written to `image` first.
inline Output CheckCard(simscsi::SectorStore& card, const std::string& image) {
    if (!card.ExportPartition(image)) return Output{-1, "the card could not be written to " + image};
    return RunCommand(Tool("fsck.fat") + " -n " + image);
}

}  // namespace fattools
