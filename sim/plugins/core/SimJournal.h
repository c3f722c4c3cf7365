#pragma once
// An append-only text journal in the file named by QLNX_SIM_JOURNAL (when set): lines of
// "<module file name> <what happened>". Each line is
// written and closed at once, so the journal survives the module's unload.
#include <string>

namespace qlnxsim {

class SimJournal {
public:
    static void Write(const std::string& line);
};

}  // namespace qlnxsim
