#pragma once
// What the first start puts on drive C:: C:\DRONVIK with its three table folders, and the
// files that belong beside the program (help file, graphics driver files, sample tables).
#include <filesystem>
#include <string>

namespace app {

// The folder of the installed data: $DRONVIK_DATA, else PREFIX/share/dronvik beside an
// installed program, else the one the build made.
std::filesystem::path InstalledDataDir();

// Creates what is missing and copies the installed files that are not there yet; a file
// the user has changed is never replaced, except a graphics driver file in C:\DRONVIK that
// is no driver file. Returns an error text, empty on success.
std::string PrepareDriveC(const std::filesystem::path& dataDir);

}  // namespace app
