// Writes the graphics driver files EGAVGA.BGI and HERC.BGI into a folder.
//   driverfile OUTPUT_FOLDER
#include <filesystem>
#include <fstream>
#include <iostream>

#include "graph/driverfile.h"

namespace {

// Encodes the whole driver in memory, then writes it in one go; binary mode keeps the bytes free
// of newline translation. Testing the stream once after the write also covers a failed open,
// because a stream that never opened is already in a failed state.
bool Write(const std::filesystem::path& path, const graph::DriverFile& driver) {
    const std::vector<std::uint8_t> bytes = graph::EncodeDriverFile(driver);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (out) return true;
    std::cerr << "driverfile: cannot write " << path << "\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: driverfile OUTPUT_FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // The && skips HERC.BGI once EGAVGA.BGI has failed. The folder must already exist, since
    // opening an ofstream creates none.
    const bool written = Write(folder / "EGAVGA.BGI", graph::EgaVgaDriver()) && Write(folder / "HERC.BGI", graph::HercDriver());
    return written ? 0 : 1;
}
