#pragma once
// A zip archive of files stored as they are (the tables are small), made in memory.
#include <string>
#include <string_view>
#include <vector>

namespace serve {

struct ZipEntry {
    std::string name;  // with '/' between folders
    std::string bytes;
};

std::string ZipArchive(const std::vector<ZipEntry>& entries);

// A name a zip tool unpacks only inside its folder: no '/', '\', control characters or
// leading dots, and never empty.
std::string ZipSafeName(std::string_view name);

}  // namespace serve
