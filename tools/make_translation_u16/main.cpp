// make_translation_u16 --tsv TABLE OUT: writes the program's translation file from its table.
#include <cstdio>
#include <cstring>
#include <exception>

#include "tools/make_translation_u16/TranslationFileWriter.h"

int main(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[1], "--tsv") != 0) {
        std::fprintf(stderr, "usage: make_translation_u16 --tsv TABLE.tsv OUT.u16\n");
        return 2;
    }
    try {
        std::vector<txtools::TranslationRow> rows;
        for (const auto& row : txtools::ReadTranslationTable(argv[2])) rows.push_back(txtools::FileRowOf(row));
        txtools::WriteTranslationFile(rows, argv[3]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_translation_u16: %s\n", error.what());
        return 1;
    }
    return 0;
}
