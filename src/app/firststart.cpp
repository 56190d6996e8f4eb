#include "app/firststart.h"

#include <cstdlib>
#include <system_error>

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

std::string PrepareDriveC(const fs::path& dataDir) {
    for (const char* dir : {"C:\\DRONVIK", "C:\\DRONVIK\\TABELA", "C:\\DRONVIK\\SEMAFOR", "C:\\DRONVIK\\MERITVE"})
        if (!dos::DirectoryExists(dir) && !dos::MkDir(dir)) return std::string("cannot create ") + dir;

    // The data folder mirrors C:\DRONVIK: files at its top, sample tables in the folders.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dataDir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string dosPath = "C:\\DRONVIK";
        for (const auto& part : fs::relative(it->path(), dataDir, ec)) dosPath += "\\" + part.string();
        auto host = dos::HostPath(dosPath);
        if (!host || fs::exists(*host, ec)) continue;
        fs::create_directories(host->parent_path(), ec);
        fs::copy_file(it->path(), *host, ec);
        if (ec) return "cannot install " + dosPath + ": " + ec.message();
    }
    return {};
}

}  // namespace app
