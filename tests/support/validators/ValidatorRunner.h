#pragma once
// Runs an outside validator (exiftool, tiffdump, djpeg, jpeginfo, ...) as a child process:
// posix_spawn with an argument vector, no shell, standard input from /dev/null, and both
// output streams captured. A test that needs a missing tool skips with a message, except
// under CI (the CI variable set), where every validator must be there and a missing one fails.
#include <string>
#include <vector>

namespace testsupport {

struct ToolResult {
    int exitCode = -1;  // the child's exit status; -1 when it did not start or ended by a signal
    std::string out;
    std::string err;
};

class ValidatorRunner {
public:
    // The tool is an executable file in a folder of PATH (or the path itself holds a '/').
    static bool Available(const std::string& tool);
    // Runs argv[0] (looked up in PATH) with the arguments of argv.
    static ToolResult Run(const std::vector<std::string>& argv);
    // CI runs demand every validator.
    static bool MustHaveValidators();
};

}  // namespace testsupport

// In a test body: skips the test when the tool is missing, or fails it under CI.
#define TETHRIX_REQUIRE_VALIDATOR(tool)                                                               \
    do {                                                                                              \
        if (!::testsupport::ValidatorRunner::Available(tool)) {                                       \
            if (::testsupport::ValidatorRunner::MustHaveValidators())                                 \
                FAIL() << "validator " << (tool) << " is missing (scripts/install-deps installs it)"; \
            GTEST_SKIP() << "validator " << (tool) << " is not installed";                            \
        }                                                                                             \
    } while (0)
