/*
 * Refuses an output path when writing there would destroy a table or a file the tool reads. Each
 * output option given hands its path to one check, which tries the inputs first, then the file's
 * header, then a lock held elsewhere, and returns the first reason as text. An empty text lets the
 * path through. The check has to run before any output is opened.
 */
#include "cli/outputs.h"

#include <array>
#include <ostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/tablefiles.h"
#include "platform/file.h"
#include "tables/tabletext.h"

namespace cli {

namespace {

// Compares device and inode, not the path text, so a link or another spelling ("a" and "./a")
// still counts as the same file.
bool SameFile(const struct stat& a, const std::string& path) {
    struct stat b {};
    return ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the regular file starts as a table of some kind does.
bool HoldsTableHeader(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    std::array<char, 128> head{};  // more than the longest header
    const ssize_t count = ::read(fd, head.data(), head.size());
    ::close(fd);
    // An empty or unreadable file counts as having no header.
    return count > 0 &&
           tables::KindOfHeader(AsBytes(std::string_view(head.data(), static_cast<std::size_t>(count)))) != tables::tkNone;
}

}  // namespace

std::string ReplacedFileProblem(const std::string& path, std::span<const ToolInput> inputs) {
    struct stat file {};
    // Where nothing exists, or a device or pipe stands, there is nothing to replace.
    if (::stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return {};
    for (const ToolInput& input : inputs)
        if (SameFile(file, input.path)) return path + " would replace " + std::string(input.what);
    if (HoldsTableHeader(path)) return path + " would replace a table";
    if (platform::FileLock::Try(path).state() == platform::FileLock::State::HeldElsewhere)
        return path + " would replace a table: a workbench has it open";
    return {};
}

bool OutputsReplaceNothing(const ToolInfo& tool, const Invocation& given, std::span<const std::string_view> options,
                           std::span<const ToolInput> inputs, std::ostream& err) {
    for (std::string_view option : options) {
        const std::string* path = given.Value(option);
        if (!path || *path == "-") continue;  // standard output
        if (std::string problem = ReplacedFileProblem(*path, inputs); !problem.empty()) {
            err << Prefix(tool) << option << ": " << problem << '\n';
            return false;
        }
    }
    return true;
}

}  // namespace cli
