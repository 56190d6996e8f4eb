// tablec: the program's table tools without its window, for the build (the sample tables).
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"

int main(int argc, char** argv) {
    return cli::RunTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
