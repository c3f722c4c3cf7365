// fake_child exit0 | exit7 | block
//
// With FAKE_CHILD_RECORD set, it first writes its working folder and its arguments, one a
// line, to that file, so that a test sees where and how it was started.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (const char* record = std::getenv("FAKE_CHILD_RECORD")) {
        if (FILE* out = std::fopen(record, "w")) {
            char cwd[4096] = {};
            std::fprintf(out, "%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
            for (int i = 0; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
            std::fclose(out);
        }
    }
    const std::string mode = argc > 1 ? argv[1] : "exit0";
    if (mode == "exit7") return 7;
    if (mode == "block") {
        char byte;
        while (read(STDIN_FILENO, &byte, 1) > 0) {
        }
    }
    return 0;
}
