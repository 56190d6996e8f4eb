#include "app/firststart.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

#include "graph/driverfile.h"
#include "platform/dos.h"

namespace app {
namespace fs = std::filesystem;
namespace dos = platform::dos;

fs::path InstalledDataDir() {
    if (const char* dir = std::getenv("DRONVIK_DATA"); dir && *dir) return dir;
    // An installed program finds its data beside its bin folder; one run from the build
    // tree uses what the build made.
    std::error_code ec;
    const fs::path installed = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "share" / "dronvik";
    if (!ec && fs::is_directory(installed, ec)) return installed;
    return DRONVIK_DATA_DIR;
}

namespace {

// A driver file that is no driver (cut short, written over) fails every run as a missing
// one would, so the program's own is put back over it. Only a plain file is read: a link
// or a device in its place stays as it is, and gives the graphics error.
bool DamagedDriverFile(const fs::path& dosRelative, const fs::path& host) {
    std::string extension = dosRelative.extension().string();
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::error_code ec;
    if (dosRelative.has_parent_path() || extension != ".BGI" || !fs::is_regular_file(fs::symlink_status(host, ec)))
        return false;
    std::ifstream in(host, std::ios::binary);
    std::vector<std::uint8_t> bytes(graph::kDriverFileMaxSize + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return !graph::DecodeDriverFile(bytes);
}

}  // namespace

std::string PrepareDriveC(const fs::path& dataDir) {
    for (const char* dir : {"C:\\DRONVIK", "C:\\DRONVIK\\TABELA", "C:\\DRONVIK\\SEMAFOR", "C:\\DRONVIK\\MERITVE"})
        if (!dos::DirectoryExists(dir) && !dos::MkDir(dir)) return std::string("cannot create ") + dir;

    // The data folder mirrors C:\DRONVIK: files at its top, sample tables in the folders.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dataDir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string dosPath = "C:\\DRONVIK";
        const fs::path relative = fs::relative(it->path(), dataDir, ec);
        for (const auto& part : relative) dosPath += "\\" + part.string();
        auto host = dos::HostPath(dosPath);
        if (!host) continue;
        const bool damaged = DamagedDriverFile(relative, *host);
        if (fs::exists(fs::symlink_status(*host, ec)) && !damaged) continue;
        fs::create_directories(host->parent_path(), ec);
        fs::copy_file(it->path(), *host, damaged ? fs::copy_options::overwrite_existing : fs::copy_options::none, ec);
        if (ec) return "cannot install " + dosPath + ": " + ec.message();
    }
    return {};
}

}  // namespace app
