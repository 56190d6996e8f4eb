// helpc SOURCE OUTPUT [CONTEXT...]: compiles a help source (UTF-8) into a help file
// (CP852); the contexts named after it must all have a topic.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "helpc/helpcompiler.h"

// Reads the whole source into memory and compiles it, opening OUTPUT only once there are no errors
// and no requested context is missing, so a rejected source leaves an earlier output file
// untouched. Exit status is 2 for too few arguments, 1 for a failure, 0 on success.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: helpc SOURCE OUTPUT [CONTEXT...]\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot read\n";
        return 1;
    }
    const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto compiled = helpc::CompileHelpSource(source, argv[1]);
    for (const auto& error : compiled.errors) std::cerr << error << '\n';
    if (!compiled.errors.empty()) return 1;
    // A miss only clears the flag, so one run reports each context that lacks a topic.
    bool complete = true;
    for (int i = 3; i < argc; ++i)
        if (!compiled.topics.contains(std::atoi(argv[i]))) {
            std::cerr << argv[1] << ": no topic for help context " << argv[i] << '\n';
            complete = false;
        }
    if (!complete) return 1;

    textui::TMemoryStream bytes;
    helpc::WriteHelpFile(bytes, compiled.topics);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << bytes.Bytes();
    // Closing flushes what is still buffered, so a write that fails only now, as on a full disk,
    // shows in the test below.
    out.close();
    if (!out) {
        std::cerr << argv[2] << ": cannot write\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
