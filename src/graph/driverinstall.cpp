/*
 * Encodes the two built-in driver files and writes them into one DOS directory.
 */
#include "graph/driverinstall.h"

#include <string>
#include <vector>

#include "graph/driverfile.h"
#include "platform/dos.h"
#include "platform/file.h"

namespace graph {
namespace {

bool WriteFile(const std::string& dosPath, const std::vector<std::uint8_t>& bytes) {
    platform::DosFile file;
    return file.Open(dosPath, platform::DosFile::Mode::Create) && file.Write(bytes.data(), bytes.size());
}

}  // namespace

bool InstallDriverFiles(std::string_view dosDirectory) {
    std::string directory(dosDirectory);
    if (!platform::dos::DirectoryExists(directory) && !platform::dos::MkDir(directory)) return false;
    if (directory.back() != '\\') directory += '\\';
    // The first failure stops the chain, so EGAVGA.BGI may be left behind without HERC.BGI.
    return WriteFile(directory + "EGAVGA.BGI", EncodeDriverFile(EgaVgaDriver())) &&
           WriteFile(directory + "HERC.BGI", EncodeDriverFile(HercDriver()));
}

}  // namespace graph
