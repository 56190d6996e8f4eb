#pragma once
// Grading: each hand-in compared with its assignment's reference as `dronvik compare` does,
// in a process of its own (the run's simulated machine is the process's), cut when it
// runs past the limit. A pool of workers takes hand-ins from a queue, never the HTTP
// threads; the ungraded ones of an earlier run are queued at start.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <iosfwd>
#include <span>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "serve/database.h"

namespace serve {

// The mark for `percent` of the counted signals agreeing, by a scale "5=100 4=85 3=70
// 2=50 1=0" (the best mark whose percentage is reached); "" without a scale or a match.
std::string MarkFor(std::string_view scale, double percent);
// Whether a mark scale can be read.
bool IsMarkScale(std::string_view scale);

// Each hand-in is graded by `PROGRAM serve --grade-child ...`, the server's own program
// started afresh, and killed when it runs past `limit`.
inline constexpr std::string_view kGradeChild = "--grade-child";
struct GradingSetup {
    std::string program;  // "/proc/self/exe" in the server
    std::chrono::milliseconds limit{20000};
};

VerdictRecord Grade(const Assignment& assignment, const HandIn& handIn, const GradingSetup& setup);

// The child's side, `args` after kGradeChild: FOLDER (REF.DAT, STUDENT.DAT, scenario.txt),
// the stop key's SECONDS, the LIMIT in seconds and the SIGNALS that count ("" for all);
// the verdict goes to `out`. Exit code.
int GradeChild(std::span<const std::string> args, std::ostream& out);

// `dronvik compare`'s class report as an HTML page: each table (its path as the report
// names it, "Ana Novak/PREHOD.DAT", and its bytes) graded against the assignment, by the
// program in a process of its own; nothing, with `problem` set, when it cannot be made.
std::optional<std::string> ClassReportPage(const GradingSetup& setup, const Assignment& assignment,
                                           const std::vector<std::pair<std::string, std::string>>& tables,
                                           std::string& problem);

class GradingPool {
public:
    GradingPool(Database& database, int workers, GradingSetup setup);
    ~GradingPool();
    GradingPool(const GradingPool&) = delete;
    GradingPool& operator=(const GradingPool&) = delete;

    void Add(Id handIn);
    // Hand-ins waiting or being graded.
    std::size_t Waiting();

private:
    void Work();

    Database& database_;
    const GradingSetup setup_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Id> queue_;
    std::size_t busy_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace serve
