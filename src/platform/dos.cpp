/*
 * Maps DOS paths onto a host folder that plays drive C:. Components resolves a path against the
 * current directory into a list of names; Join turns the list back into DOS text, while HostPath
 * walks it down the host folder, matching case and checking links at each step. The file and
 * directory functions go through HostPath, so its refusals apply to them too. MountDriveC must
 * succeed first: it sets the shared root and current directory, and until then HostPath returns
 * nothing.
 */
#include "platform/dos.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp852.h"

namespace platform::dos {
namespace fs = std::filesystem;
namespace {

fs::path driveRoot;
fs::path realDriveRoot;  // the same folder with its links resolved: what lies inside it
std::vector<std::string> currentDir;  // components below C:\, upper case

std::string UpperCase(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), Cp852Upper);
    return out;
}

bool SameName(std::string_view a, std::string_view b) { return UpperCase(a) == UpperCase(b); }

// The components of a DOS path below the root of C:, or nullopt for another drive.
std::optional<std::vector<std::string>> Components(std::string_view path) {
    // Starts from the current directory, which a leading separator then discards. "C:X" has none
    // after the drive, so it stays relative. In C:\DRONVIK, "..\a.dat" drops DRONVIK and leaves
    // just "a.dat".
    std::vector<std::string> parts = currentDir;
    if (path.size() >= 2 && path[1] == ':') {
        if (Cp852Upper(path[0]) != 'C') return std::nullopt;
        path.remove_prefix(2);
    }
    if (!path.empty() && (path[0] == '\\' || path[0] == '/')) parts.clear();
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parts;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string out = "C:\\";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '\\';
        out += parts[i];
    }
    return out;
}

// A host name for one DOS component: an existing entry of `dir` with the same name
// in any case, else the name itself in upper case.
std::optional<fs::path> HostComponent(const fs::path& dir, const std::string& dosName) {
    const std::string utf8 = Cp852ToUtf8(dosName);
    // Host calls end a name at its first NUL, so such a name would reach a different file.
    if (utf8.find('\0') != std::string::npos) return std::nullopt;
    std::error_code ec;
    // The exact spelling wins; only without it is the folder searched for a name that differs in
    // case.
    if (fs::exists(dir / utf8, ec)) return dir / utf8;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = Utf8ToCp852(entry.path().filename().string());
        if (SameName(name, dosName)) return entry.path();
    }
    return dir / Cp852ToUtf8(UpperCase(dosName));
}

// A link in the drive's folder is followed only when it ends inside the drive; one that
// dangles or loops leads nowhere and is refused like one that leads out.
bool StaysInDrive(const fs::path& host) {
    std::error_code ec;
    // symlink_status looks at the link itself. An ordinary entry passes at once, which suffices
    // because HostPath checks each component before going below it.
    if (!fs::is_symlink(fs::symlink_status(host, ec))) return true;
    const fs::path real = fs::canonical(host, ec);
    return !ec && InsideDrive(real);
}

}  // namespace

bool InsideDrive(const fs::path& real) {
    // Paths are compared by whole components, so /data/C2 is not inside /data/C. The empty test is
    // needed because every path would match an empty root.
    return !realDriveRoot.empty() &&
           std::mismatch(realDriveRoot.begin(), realDriveRoot.end(), real.begin(), real.end()).first == realDriveRoot.end();
}

std::optional<fs::path> DefaultDriveRoot(std::string& problem) {
    if (const char* c = std::getenv("DRONVIK_C"); c && *c) return c;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "dronvik" / "C";
    const char* home = std::getenv("HOME");
    // Started without HOME (cron, a service manager), the user's home is still in the
    // password database; the folder we were started in is no place for the data.
    if (!home || !*home) {
        const passwd* user = getpwuid(getuid());
        // Only an absolute home is accepted, since a relative one would depend on the folder the
        // program was started in.
        home = user && user->pw_dir && *user->pw_dir == '/' ? user->pw_dir : nullptr;
    }
    if (!home) {
        problem = "no folder for drive C:: HOME is not set and the user has no home folder; set DRONVIK_C to one";
        return std::nullopt;
    }
    return fs::path(home) / ".local" / "share" / "dronvik" / "C";
}

std::string MountDriveC(const fs::path& root) {
    std::error_code ec;
    fs::create_directories(root, ec);
    // Decides whether the folder is usable, whatever create_directories reported.
    if (!fs::is_directory(root, ec)) return "drive C: folder " + root.string() + " is not a usable directory";
    // Actually creating a file shows whether the folder can be written.
    const fs::path probe = root / ".dronvik-write-test";
    if (FILE* f = std::fopen(probe.c_str(), "w")) {
        std::fclose(f);
        fs::remove(probe, ec);
    } else {
        return "drive C: folder " + root.string() + " is not writable";
    }
    // Reached only after all checks, so a failed mount leaves the previous drive and current
    // directory in place. canonical needs the folder to exist, as it does by now.
    driveRoot = fs::absolute(root, ec);
    realDriveRoot = fs::canonical(root, ec);
    currentDir.clear();
    return {};
}

const fs::path& DriveRoot() { return driveRoot; }

std::string FExpand(std::string_view path) {
    auto parts = Components(path);
    // A path on another drive comes back exactly as given.
    if (!parts) return std::string(path);
    return Join(*parts);
}

std::optional<fs::path> HostPath(std::string_view dosPath) {
    auto parts = Components(dosPath);
    if (!parts || driveRoot.empty()) return std::nullopt;
    fs::path host = driveRoot;
    for (const auto& part : *parts) {
        if (part.find('/') != std::string::npos) return std::nullopt;
        auto next = HostComponent(host, part);
        if (!next || !StaysInDrive(*next)) return std::nullopt;
        // The next component is looked up in the real host entry just found, so each level may
        // differ in case from what was typed.
        host = *next;
    }
    return host;
}

std::string GetCurDir() { return Join(currentDir); }

bool ChDir(std::string_view path) {
    auto parts = Components(path);
    // Checked before anything changes, so a failed call keeps the old current directory.
    if (!parts || !DirectoryExists(Join(*parts))) return false;
    for (auto& part : *parts) part = UpperCase(part);
    currentDir = *parts;
    return true;
}

bool MkDir(std::string_view path) {
    auto host = HostPath(path);
    std::error_code ec;
    // Creates just the last component: a missing parent or a folder that already exists gives
    // false.
    return host && fs::create_directory(*host, ec);
}

bool DirectoryExists(std::string_view path) {
    auto host = HostPath(path);
    std::error_code ec;
    return host && fs::is_directory(*host, ec);
}

bool FileExists(std::string_view path) {
    auto host = HostPath(path);
    std::error_code ec;
    return host && fs::is_regular_file(*host, ec);
}

std::vector<DirEntry> ReadDirectory(std::string_view dosDir) {
    std::vector<DirEntry> entries;
    auto host = HostPath(dosDir);
    if (!host) return entries;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(*host, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".") || !StaysInDrive(entry.path())) continue;
        DirEntry e;
        e.name = UpperCase(Utf8ToCp852(name));
        e.directory = entry.is_directory(ec);
        if (!e.directory) e.size = entry.file_size(ec);
        // stat, since not every C++ library has file_clock::to_sys.
        struct stat status {};
        // If stat fails, modified keeps its 0 and the entry is still listed.
        if (::stat(entry.path().c_str(), &status) == 0) e.modified = status.st_mtime;
        entries.push_back(std::move(e));
    }
    return entries;
}

// The dot is an ordinary character here, so "*.*" does not match a name without one.
bool MatchesWildcard(std::string_view name, std::string_view wildcard) {
    // Classic glob with backtracking on the last '*'.
    std::size_t n = 0, w = 0, starW = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (w < wildcard.size() && (wildcard[w] == '?' || Cp852Upper(wildcard[w]) == Cp852Upper(name[n]))) {
            ++n, ++w;
        } else if (w < wildcard.size() && wildcard[w] == '*') {
            starW = w++;
            starN = n;
        } else if (starW != std::string_view::npos) {
            // On a mismatch the last '*' swallows one more character and matching resumes after
            // it. For "AAB" and "*AB" the star first takes nothing and fails at the second A; then
            // it takes one A and "AB" fits.
            w = starW + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (w < wildcard.size() && wildcard[w] == '*') ++w;
    // The name is used up, so the wildcard may have nothing but stars left.
    return w == wildcard.size();
}

std::string FSearch(std::string_view name, std::string_view directories) {
    if (FileExists(name)) return FExpand(name);
    std::size_t start = 0;
    while (start < directories.size()) {
        std::size_t end = directories.find(';', start);
        if (end == std::string_view::npos) end = directories.size();
        std::string dir(directories.substr(start, end - start));
        if (!dir.empty()) {
            // "C:" gets no backslash, because adding one would turn the drive's current directory
            // into its root.
            if (dir.back() != '\\' && dir.back() != ':') dir += '\\';
            const std::string candidate = dir + std::string(name);
            if (FileExists(candidate)) return FExpand(candidate);
        }
        start = end + 1;
    }
    return {};
}

std::string GetEnv(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    // An unset variable and an empty one both give an empty string.
    return value ? Utf8ToCp852(value) : std::string();
}

std::string ProgramPath() { return "C:\\DRONVIK\\DRONVIK.EXE"; }

int DosMajorVersion() { return 6; }

}  // namespace platform::dos
