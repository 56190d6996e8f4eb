/*
 * Grades a hand-in by starting the server's own program as a separate process and turning what it
 * writes back into a verdict. Grade puts the reference, the table and the scenario into a
 * temporary folder and RunProgram starts the child with that folder's path. In the child
 * GradeChild calls GradeHere, whose seven fields come back through a pipe to Unpacked, and the
 * mark is worked out there. ClassReportPage uses the same launcher but reads its result from a
 * file. GradingPool's workers share one queue under a mutex and release it while they grade, so
 * several hand-ins can run at once.
 */
#include "serve/grading.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "cli/figure.h"
#include "cli/grading.h"
#include "cli/options.h"
#include "cli/scenario.h"
#include "cli/tablefiles.h"
#include "platform/cp852.h"
#include "runner/tablecheck.h"
#include "serve/zip.h"
#include "tables/tabletext.h"

namespace serve {

namespace {

namespace fs = std::filesystem;

struct ScaleStep {
    std::string mark;
    double percent = 0;
};

// Each word is cut at its first '='. One without it, with nothing before it or with a percentage
// outside 0 to 100 rejects the whole scale, not just that step.
std::optional<std::vector<ScaleStep>> ParseScale(std::string_view scale) {
    std::vector<ScaleStep> steps;
    std::istringstream words{std::string(scale)};
    for (std::string word; words >> word;) {
        const std::size_t equals = word.find('=');
        if (equals == 0 || equals == std::string::npos) return std::nullopt;
        const auto percent = cli::ParseNumber(std::string_view(word).substr(equals + 1));
        if (!percent || *percent < 0 || *percent > 100) return std::nullopt;
        steps.push_back({word.substr(0, equals), *percent});
    }
    // Highest percentage first, so that MarkFor can stop at the first step reached. Steps with
    // equal percentages keep their written order, and the earlier one wins.
    std::stable_sort(steps.begin(), steps.end(), [](const ScaleStep& a, const ScaleStep& b) { return a.percent > b.percent; });
    return steps;
}

// The verdict's fields through the pipe from the child, each with its length before it.
constexpr std::size_t kFields = 7;
// The length is four bytes in the machine's own order, which suits a pipe between two processes on
// one machine. With the length known beforehand a field may be empty or hold newlines, as the
// findings and the chart do.
std::string Packed(const std::array<std::string, kFields>& fields) {
    std::string out;
    for (const std::string& field : fields) {
        const auto size = static_cast<std::uint32_t>(field.size());
        out.append(reinterpret_cast<const char*>(&size), sizeof size);
        out.append(field);
    }
    return out;
}
// Takes one field off the front and moves the view past it. Nothing comes back when fewer than
// four bytes are left or the length promises more than remains, so output that was cut short is
// noticed.
std::optional<std::string> Take(std::string_view& in) {
    std::uint32_t size = 0;
    if (in.size() < sizeof size) return std::nullopt;
    // Copied as bytes because the length can start at any address, while reading it as an integer
    // in place would need alignment.
    std::copy_n(in.data(), sizeof size, reinterpret_cast<char*>(&size));
    in.remove_prefix(sizeof size);
    if (in.size() < size) return std::nullopt;
    std::string field(in.substr(0, size));
    in.remove_prefix(size);
    return field;
}

// Unpacked counts the names again by splitting at blanks, so a name with a blank in it would count
// as more than one.
std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

// The child's whole work on the folder the server filled, graded as `dronvik compare`
// grades: fields state, first difference, summary, findings, chart, the differing
// signals and the number compared.
std::string GradeHere(const fs::path& folder, double seconds, const std::string& signals) {
    std::string problem;
    const std::string reference = (folder / "REF.DAT").string(), student = (folder / "STUDENT.DAT").string();
    const auto scenarioText = cli::ReadWholeFile((folder / "scenario.txt").string(), problem);
    const auto studentBytes = cli::ReadWholeFile(student, problem);
    // Every early return still packs all seven fields, because Unpacked takes a missing one for a
    // child that died.
    if (!scenarioText || !studentBytes) return Packed({"unrunnable", problem, "", "", "", "", ""});
    cli::ScenarioError error;
    const auto scenario = cli::ParseScenario(*scenarioText, error);
    if (!scenario)
        return Packed({"unrunnable", "scenario line " + std::to_string(error.line) + ": " + error.message, "", "", "", "", ""});
    cli::RunSettings settings;
    // Whole milliseconds, with any smaller fraction cut off: 2.5 s becomes 2500.
    settings.keyMs = static_cast<std::uint32_t>(seconds * 1000);
    settings.events = scenario->events;
    std::string findings;
    const auto bytes = cli::AsBytes(*studentBytes);
    // Gathered before the runs, so that a table that later proves unrunnable still gets its
    // findings listed.
    for (const runner::Finding& finding : runner::CheckTable(tables::KindOfHeader(bytes), bytes)) {
        if (finding.row > 0) findings += std::to_string(finding.row) + ": ";
        findings += platform::Cp852ToUtf8(finding.message) + '\n';
    }
    cli::Grader grader{{settings}, {}, {}};
    auto referenceRun = cli::RunForSignals(reference, settings, problem);
    if (!referenceRun) return Packed({"unrunnable", "the reference: " + problem, "", findings, "", "", ""});
    grader.references.push_back(std::move(*referenceRun));
    if (!signals.empty()) {
        // The names are looked up in the reference's run, so that run has to come before this.
        auto named = cli::SignalsNamed(signals, grader.references.front(), problem);
        if (!named) return Packed({"unrunnable", "the assignment's signals: " + problem, "", findings, "", "", ""});
        grader.grading.signals = std::move(*named);
    }
    const cli::StudentResult result = grader.Grade(student, "STUDENT.DAT", true);
    if (!result.problem.empty()) return Packed({"unrunnable", result.problem, "", findings, "", "", ""});
    const cli::Comparison& comparison = result.comparisons.front();
    const std::string chart = (folder / "chart.svg").string();
    std::string svg;
    // An empty string from WriteFigure means the chart was written. When drawing or reading it
    // back fails, the verdict goes out without a chart.
    if (cli::WriteFigure(chart, cli::ComparisonChart(grader, result)).empty())
        if (auto drawn = cli::ReadWholeFile(chart, problem)) svg = std::move(*drawn);
    const std::string compared = std::to_string(comparison.compared);
    return Packed({comparison.first ? "differs" : "agrees",
                   comparison.first ? cli::DifferenceText(*comparison.first) : "",
                   comparison.first ? cli::DifferingText(comparison) : compared + " signals agree", findings, svg,
                   Joined(comparison.differing), compared});
}

// Everything the child wrote, or nothing when the limit came first.
std::optional<std::string> ReadUntil(int fd, std::chrono::steady_clock::time_point deadline) {
    std::string got;
    char buffer[65536];
    for (;;) {
        // Worked out afresh on every turn, so a child that keeps writing a little at a time cannot
        // stretch the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        // Zero from poll is the limit. On an error the bytes so far are returned, and Unpacked
        // finds out whether they are complete.
        if (polled <= 0) return polled == 0 ? std::nullopt : std::optional<std::string>(got);
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 is end of file, which comes once no process holds the writing end.
        // RunProgram must therefore close its own copy before it calls this.
        if (n <= 0) return got;
        got.append(buffer, static_cast<std::size_t>(n));
    }
}

VerdictRecord Unpacked(std::string_view packed, const Assignment& assignment) {
    VerdictRecord verdict;
    std::array<std::string, kFields> fields;
    for (std::string& field : fields) {
        auto taken = Take(packed);
        // A child that crashed and one that could not be started both end here, since RunProgram
        // gives an empty string for the latter. The mark stays empty.
        if (!taken) return {"unrunnable", "the grading process ended without a verdict", "", "", "", "", ""};
        field = std::move(*taken);
    }
    verdict.state = fields[0];
    verdict.firstDifference = fields[1];
    verdict.summary = fields[2];
    verdict.findings = fields[3];
    verdict.chart = fields[4];
    // The comparison counted the assignment's signals alone, when it names some.
    double percent = 0;
    // An unrunnable table keeps 0 percent and gets the mark the scale has for that, if any.
    if (verdict.state != "unrunnable") {
        std::istringstream differing(fields[5]);
        std::size_t failed = 0;
        for (std::string name; differing >> name;) ++failed;
        const double all = std::atof(fields[6].c_str());
        // With 8 signals compared and 2 differing this is 100 * (8 - 2) / 8 = 75, a 3 by the scale
        // "5=100 4=85 3=70 2=50". When none were compared the result is 100, which also avoids
        // dividing by zero.
        percent = all > 0 ? 100.0 * (all - static_cast<double>(failed)) / all : 100.0;
    }
    verdict.mark = MarkFor(assignment.markScale, percent);
    return verdict;
}

// PROGRAM ARGS... in `folder` (when given), a process started afresh (no lock of the
// server's threads comes along): what it wrote, or nothing when the limit came first and
// it was killed.
std::optional<std::string> RunProgram(const GradingSetup& setup, std::vector<std::string> words,
                                      const fs::path& folder = {}) {
    int output[2];
    // Close-on-exec keeps a child started by another worker at the same moment from inheriting
    // this writing end, which would hold back the end of file here.
    if (::pipe2(output, O_CLOEXEC) != 0) return std::string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate made as standard output does not carry the close-on-exec flag, so it stays
    // open in the child.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);  // the server's blocked stop signals stay its own
    // Without this flag posix_spawn ignores the mask set above.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    words.insert(words.begin(), setup.program);
    std::vector<char*> argv;
    // These pointers lead into the strings of `words`, so the vector must not change from here
    // until the child is started.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, setup.program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(output[1]);
    std::optional<std::string> packed;
    if (spawned == 0) packed = ReadUntil(output[0], std::chrono::steady_clock::now() + setup.limit);
    ::close(output[0]);
    if (spawned != 0) return std::string();  // nothing written
    // Killed before the wait below, which would otherwise last as long as the child runs. Until
    // waitpid has collected the child its pid cannot go to another process, so the signal reaches
    // the right one.
    if (!packed) ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    // A run that was killed leaves its drive behind.
    std::error_code ignored;
    fs::remove_all(fs::temp_directory_path() / ("dronvik-run-" + std::to_string(child)), ignored);
    return packed;
}

}  // namespace

std::string MarkFor(std::string_view scale, double percent) {
    const auto steps = ParseScale(scale);
    if (!steps) return {};
    // By "5=100 4=85 3=70" a percentage of 85 gives 4, 84.9 gives 3, and 60 reaches no step and
    // gives an empty mark.
    for (const ScaleStep& step : *steps)
        if (percent >= step.percent) return step.mark;
    return {};
}

// A scale of blanks or nothing at all can be read too: it has no steps, and MarkFor then gives an
// empty mark.
bool IsMarkScale(std::string_view scale) { return ParseScale(scale).has_value(); }

int GradeChild(std::span<const std::string> args, std::ostream& out) {
    // Gone with the server, and never past its limit even when nobody is left to cut it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // With any other number of arguments the child leaves with code 2 before it writes anything,
    // and `args` is not indexed past its end.
    const auto seconds = args.size() == 4 ? cli::ParseNumber(args[1]) : std::nullopt;
    const auto limit = args.size() == 4 ? cli::ParseNumber(args[2]) : std::nullopt;
    if (!seconds || !limit) return 2;
    // This counts processor time, not time on the clock. A limit of 20 s gives 21 and 22: the
    // kernel sends SIGXCPU at the first and SIGKILL at the second.
    const rlimit cpu{static_cast<rlim_t>(*limit) + 1, static_cast<rlim_t>(*limit) + 2};
    ::setrlimit(RLIMIT_CPU, &cpu);
    // Flushed before the stream is tested, so that a failed write shows in the exit code.
    out << GradeHere(args[0], *seconds, args[3]) << std::flush;
    return out ? 0 : 2;
}

// The folder is removed before the outcome is looked at, so each result below leaves it behind no
// longer than the run. Files that cannot be written give "unrunnable" without a mark, and a run
// past the limit gives "cut" with the mark for 0 percent.
VerdictRecord Grade(const Assignment& assignment, const HandIn& handIn, const GradingSetup& setup) {
    static std::atomic<unsigned> graded = 0;
    std::error_code ignored;
    // The process id and a counter shared by the workers keep simultaneous runs apart, as in
    // dronvik-grade-4711-0 and dronvik-grade-4711-1.
    const fs::path folder = fs::temp_directory_path() /
                            ("dronvik-grade-" + std::to_string(::getpid()) + "-" + std::to_string(graded++));
    fs::create_directories(folder, ignored);
    std::string problem;
    const bool written = cli::WriteWholeFile((folder / "REF.DAT").string(), assignment.reference, problem) &&
                         cli::WriteWholeFile((folder / "STUDENT.DAT").string(), handIn.bytes, problem) &&
                         cli::WriteWholeFile((folder / "scenario.txt").string(), assignment.scenario, problem);
    const std::optional<std::string> packed =
        written ? RunProgram(setup, {"serve", std::string(kGradeChild), folder.string(), std::to_string(assignment.seconds),
                                     std::to_string(static_cast<double>(setup.limit.count()) / 1000.0), assignment.signals})
                : std::nullopt;
    fs::remove_all(folder, ignored);
    // Tested before `packed`, which is empty in this case too and would otherwise pass for a run
    // over the limit.
    if (!written) return {"unrunnable", "cannot prepare the run: " + problem, "", "", "", "", ""};
    if (!packed) {
        char text[80];
        std::snprintf(text, sizeof text, "still running after the limit of %.1f s",
                      static_cast<double>(setup.limit.count()) / 1000.0);
        VerdictRecord cut{"cut", text, "", "", "", "", ""};
        cut.mark = MarkFor(assignment.markScale, 0);
        return cut;
    }
    return Unpacked(*packed, assignment);
}

std::optional<std::string> ClassReportPage(const GradingSetup& setup, const Assignment& assignment,
                                           const std::vector<std::pair<std::string, std::string>>& tables,
                                           std::string& problem) {
    static std::atomic<unsigned> reports = 0;
    std::error_code ignored;
    const fs::path folder = fs::temp_directory_path() /
                            ("dronvik-report-" + std::to_string(::getpid()) + "-" + std::to_string(reports++));
    // Run in its folder, so that the report names the tables as the teacher knows them.
    const std::string reference = ZipSafeName(assignment.referenceName), scenario = "scenario.txt", students = "class",
                      page = "report.html";
    fs::create_directories(folder / students, ignored);
    bool written = cli::WriteWholeFile((folder / reference).string(), assignment.reference, problem) &&
                   cli::WriteWholeFile((folder / scenario).string(), assignment.scenario, problem);
    for (const auto& [path, bytes] : tables) {
        // A path may hold a folder of its own, as "Ana Novak/PREHOD.DAT" does, and the file cannot
        // be written until that exists.
        fs::create_directories((folder / students / path).parent_path(), ignored);
        // After the first failure the later writes are skipped, so they cannot overwrite its text
        // in `problem`.
        written = written && cli::WriteWholeFile((folder / students / path).string(), bytes, problem);
    }
    std::vector<std::string> words = {"compare", reference, students, "--recursive", "--for",
                                      std::to_string(assignment.seconds), "--report", page};
    if (!assignment.scenario.empty()) words.insert(words.end(), {"--scenario", scenario});
    if (!assignment.signals.empty()) words.insert(words.end(), {"--signals", assignment.signals});
    // Only a passed limit is noticed here. The program's output and exit code are not looked at,
    // so it is the reading of the page below that decides whether there is a report.
    if (written && !RunProgram(setup, words, folder)) problem = "the report took longer than the limit";
    std::optional<std::string> report;
    if (written) report = cli::ReadWholeFile((folder / page).string(), problem);
    fs::remove_all(folder, ignored);
    return report;
}

GradingPool::GradingPool(Database& database, int workers, GradingSetup setup)
    : database_(database), setup_(std::move(setup)) {
    // No worker has started yet, so the queue can be filled without the lock.
    for (const Id id : database_.Ungraded()) queue_.push_back(id);
    // At least one worker starts, even for a count of 0 or less.
    for (int i = 0; i < std::max(workers, 1); ++i) workers_.emplace_back([this] { Work(); });
}

// A worker in the middle of a hand-in finishes it first, so this can wait as long as a run may
// take. Ids still in the queue are dropped here without a verdict.
GradingPool::~GradingPool() {
    {
        std::lock_guard hold(lock_);
        // Set under the lock, so that a worker between testing its condition and falling asleep
        // cannot miss the wake-up.
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

// The hand-in has to be in the database already, because a worker looks it up by id and passes
// over one it does not find.
void GradingPool::Add(Id handIn) {
    {
        std::lock_guard hold(lock_);
        queue_.push_back(handIn);
    }
    wake_.notify_one();
}

std::size_t GradingPool::Waiting() {
    std::lock_guard hold(lock_);
    return queue_.size() + busy_;
}

void GradingPool::Work() {
    for (;;) {
        Id id = 0;
        {
            std::unique_lock hold(lock_);
            wake_.wait(hold, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            id = queue_.front();
            queue_.pop_front();
            // Raised under the same lock that took the id off the queue, so Waiting never misses a
            // hand-in on its way between the two.
            ++busy_;
        }
        // The lock is free during the run, so Add and Waiting are not held up by it.
        try {
            const auto handIn = database_.HandInById(id);
            const auto assignment = handIn ? database_.AssignmentById(handIn->assignmentId) : std::nullopt;
            if (assignment) database_.SaveVerdict(id, Grade(*assignment, *handIn, setup_));
        } catch (const std::exception& error) {
            // The database refused (a full disk): the hand-in stays ungraded for the next start.
            std::fprintf(stderr, "dronvik serve: hand-in %lld not graded: %s\n", static_cast<long long>(id), error.what());
        }
        // Reached after a caught exception as well, so a failed hand-in does not stay counted as
        // busy.
        std::lock_guard hold(lock_);
        --busy_;
    }
}

}  // namespace serve
