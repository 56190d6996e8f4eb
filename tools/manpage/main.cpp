// manpage FILE: writes dronvik(1) for the package, from the tools' own declarations.
#include <fstream>
#include <iostream>

#include "cli/commands.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: manpage FILE\n";
        return 2;
    }
    std::ofstream(argv[1]) << cli::ManualPage();
    return std::ifstream(argv[1]) ? 0 : 1;
}
