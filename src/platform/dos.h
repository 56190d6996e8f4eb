#pragma once
// DOS drives and paths. The program speaks DOS paths ("C:\DRONVIK\TABELA\PROBA.DAT", CP852
// bytes) wherever a user sees one; drive C: is a folder of the host. Names match without
// regard to case, new names are upper case, and no path leads out of the drive's folder:
// ".." stops at its root, and a link in it is followed only when it ends inside.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dos {

// The host folder of drive C:: $DRONVIK_C, else $XDG_DATA_HOME/dronvik/C, else
// ~/.local/share/dronvik/C, the home from $HOME or else the password database. Nothing,
// with `problem` set, when there is no home either.
std::optional<std::filesystem::path> DefaultDriveRoot(std::string& problem);
// Mounts drive C: (creating its folder) and makes C:\ current. Returns an error text,
// empty on success.
std::string MountDriveC(const std::filesystem::path& root);
const std::filesystem::path& DriveRoot();

// "C:\DRONVIK\TABELA\PROBA.DAT" from any spelling relative to the current directory:
// "." and ".." resolved (".." stops at the root), the typed names in the case they were
// typed (the table file rule tells ".DAT" from ".Dat").
std::string FExpand(std::string_view path);
// The host file of a DOS path: existing components are found without regard to case,
// missing ones are taken upper case. Empty for another drive, a name a host file cannot
// have, or a path through a link that dangles, loops or ends outside the drive.
std::optional<std::filesystem::path> HostPath(std::string_view dosPath);

// Whether a host path, its links resolved, lies inside the drive's folder.
bool InsideDrive(const std::filesystem::path& real);

std::string GetCurDir();  // "C:\DRONVIK"
bool ChDir(std::string_view path);
bool MkDir(std::string_view path);
bool DirectoryExists(std::string_view path);
bool FileExists(std::string_view path);

struct DirEntry {
    std::string name;  // as DOS shows it: CP852, upper case
    bool directory = false;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // seconds since 1970, local time of the host
};
// Every entry of a directory but the host's hidden ones and links that lead out of the
// drive, unsorted. Empty when it does not exist.
std::vector<DirEntry> ReadDirectory(std::string_view dosDir);
// DOS wildcard match ("*.dat", "K?.DAT"), without regard to case.
bool MatchesWildcard(std::string_view name, std::string_view wildcard);

// FSearch: the file in the current directory, else in the ';'-separated directories;
// the full path, or empty.
std::string FSearch(std::string_view name, std::string_view directories);

std::string GetEnv(std::string_view name);
std::string ProgramPath();    // "C:\DRONVIK\DRONVIK.EXE"
int DosMajorVersion();

}  // namespace platform::dos
