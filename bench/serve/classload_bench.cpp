// A class of 300 students handing in to `dronvik serve` on loopback, each from an address
// of its own, spread over 10 seconds, twice: how long each waits for its acknowledgement
// (p50, p99, worst), how long until every hand-in is graded, and the server's memory
// after each round. Targets: every hand-in acknowledged, p99 at most 200 ms, all graded
// within 30 s of the first, memory flat from the first round to the second.
//   build/bench/serve/classload_bench [STUDENTS] [SECONDS]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "serve/database.h"
#include "support/loopback_http.h"
#include "support/serve_process.h"
#include "tables/tabletext.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;
using testing_support::Browser;

// Returns the table bytes that serve both as the assignment's reference and as the body of every
// hand-in. The sample is kept as text and LoadTable converts it; if that yields the variant's
// other alternative, std::get throws and the run ends before a server is started.
std::string Reference() {
    std::ifstream file(std::string(DRONVIK_SAMPLES_DIR) + "/SEMAFOR/PREHOD.txt");
    std::stringstream text;
    text << file.rdbuf();
    return std::get<tables::LoadedTable>(tables::LoadTable(text.str())).bytes;
}

// Reads the figure from Linux's /proc: atol skips the blanks after the six characters of "VmRSS:"
// and stops at the unit. The result is -1 when the process is gone or has no such line.
long ResidentKiB(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
    return -1;
}

// Sorts its own copy, so the caller's order stays. The index is share times the count, cut to a
// whole number: of 300 values, 0.99 picks index 297, and 1 gives 300, which the clamp brings back
// to 299, the largest. An empty set gives 0.
double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())))];
}

// One pass of the whole class; `refused` counts every hand-in that got no 201, a missing answer
// included.
struct Round {
    std::vector<double> ackMs;
    int refused = 0;
    double gradedAfterS = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const int students = argc > 1 ? std::atoi(argv[1]) : 300;
    const double spreadS = argc > 2 ? std::atof(argv[2]) : 10;
    const fs::path folder = fs::temp_directory_path() / ("dronvik-classload-" + std::to_string(getpid()));
    fs::create_directories(folder);
    testing_support::WriteStandInPage((folder / "page").string());
    const std::string reference = Reference();
    {
        std::string problem;
        // The class and assignment must be stored before anyone can join. The inner block closes
        // this handle before the server starts on the same file.
        auto database = serve::Database::Open((folder / "dronvik.db").string(), problem);
        const serve::ClassInfo classInfo = *database->AddClass("KODA1", "bench");
        serve::Assignment assignment;
        assignment.classId = classInfo.id;
        assignment.title = "Prehod";
        assignment.referenceName = "PREHOD.DAT";
        assignment.reference = reference;
        database->AddAssignment(assignment);
    }
    testing_support::ServeProcess server(DRONVIK_BINARY, folder.string(), (folder / "page").string());
    if (!server.Started()) {
        std::fprintf(stderr, "the server did not start:\n%s", server.Output().c_str());
        return 2;
    }
    const int port = server.Port();

    std::vector<Browser> browsers(static_cast<std::size_t>(students));
    for (int i = 0; i < students; ++i) {
        Browser& browser = browsers[static_cast<std::size_t>(i)];
        browser.address = "127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250);
        browser.Ask(port, {"GET", "/api/whoami", {}, {}});
        browser.Ask(port, {"POST", "/api/join", {{"Content-Type", "application/x-www-form-urlencoded"}},
                           testing_support::FormEncoded({{"class", "KODA1"}, {"name", "Dijak " + std::to_string(i)}})});
    }
    std::printf("%d students joined; server %ld KiB\n", students, ResidentKiB(server.Pid()));

    std::string problem;
    // A second handle on the server's live database, through which the main thread watches grading
    // progress.
    auto database = serve::Database::Open((folder / "dronvik.db").string(), problem);
    std::vector<Round> rounds(2);
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        Round& round = rounds[r];
        // -1 marks a hand-in not acknowledged. Each thread writes only the slots whose index it
        // drew from `next`, so the vector needs no lock.
        std::vector<double> ackMs(static_cast<std::size_t>(students), -1);
        std::atomic<int> next = 0;
        const auto start = Steady::now();
        // Student i hands in at i/STUDENTS of the spread, from whichever sender is free.
        std::vector<std::thread> senders;
        for (int t = 0; t < 48; ++t) {
            senders.emplace_back([&] {
                for (int i; (i = next++) < students;) {
                    // With 300 students over 10 s, student 150 is due at 5 s. A moment already
                    // past returns at once.
                    std::this_thread::sleep_until(start + std::chrono::duration_cast<Steady::duration>(
                                                              std::chrono::duration<double>(spreadS * i / students)));
                    // The wait counts from the actual send, not from the due moment.
                    const auto sent = Steady::now();
                    Browser& browser = browsers[static_cast<std::size_t>(i)];
                    // The nonce differs for each student and round, as in round1x17.
                    const auto answer = browser.Ask(port, {"POST", "/api/handin?name=PREHOD.DAT&nonce=round" + std::to_string(r) + "x" + std::to_string(i),
                                                           {{"Content-Type", "application/octet-stream"}}, reference});
                    if (answer && answer->status == 201)
                        ackMs[static_cast<std::size_t>(i)] = std::chrono::duration<double, std::milli>(Steady::now() - sent).count();
                }
            });
        }
        for (std::thread& sender : senders) sender.join();
        // The comma expression ends in 0 so that both branches are int.
        for (const double ms : ackMs) ms < 0 ? ++round.refused : (round.ackMs.push_back(ms), 0);
        while (!database->Ungraded().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Counted from the round's start, so it includes the spread, and is exact only to the 20
        // ms poll.
        round.gradedAfterS = std::chrono::duration<double>(Steady::now() - start).count();
        std::printf("round %zu: %zu acknowledged, %d refused; ack p50 %.1f ms, p99 %.1f ms, worst %.1f ms; "
                    "all graded %.1f s after the first; server %ld KiB\n",
                    r + 1, round.ackMs.size(), round.refused, Percentile(round.ackMs, 0.5), Percentile(round.ackMs, 0.99),
                    Percentile(round.ackMs, 1), round.gradedAfterS, ResidentKiB(server.Pid()));
    }
    // The server must stop before its folder is deleted.
    server.Stop(SIGTERM);
    database.reset();
    fs::remove_all(folder);
    // Both rounds must pass; memory is printed for comparison and does not enter the verdict.
    bool met = true;
    for (const Round& round : rounds)
        met = met && round.refused == 0 && Percentile(round.ackMs, 0.99) <= 200 && round.gradedAfterS <= 30;
    std::printf("%s\n", met ? "targets met" : "TARGETS MISSED");
    return met ? 0 : 1;
}
