// make_inf_store <windows folder> [<product folder>]
// Writes the simulated INF store and devices.txt below the Windows folder and, when given,
// the driver's INF sources below the product's install folder.
#include <cstdio>
#include <exception>

#include "InfStoreFixture.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_inf_store <windows folder> [<product folder>]\n");
        return 2;
    }
    try {
        inf_fixture::WriteInfStore(argv[1]);
        inf_fixture::WriteDevices(argv[1]);
        if (argc == 3) inf_fixture::WriteDriverSources(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_inf_store: %s\n", e.what());
        return 1;
    }
    return 0;
}
