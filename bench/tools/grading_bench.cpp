// Grading a class: `dronvik compare REF CLASS` with the three scenarios of the fixture
// class in tests/cli/class and the HTML report, for a class of 30 (a target of a second)
// and of 300 (five seconds), the students cycling through the fixture's mistakes. Peak
// memory shows whether it stays flat in the size of the class.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "cli/commands.h"

namespace {

namespace fs = std::filesystem;

const fs::path kClass = DRONVIK_CLASS_DIR;

double PeakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss);
}

// The reference and `students` tables made from the fixture's texts, student k the
// fixture's student k modulo their number.
fs::path MakeClass(int students) {
    const fs::path folder = fs::temp_directory_path() / ("dronvik-bench-class-" + std::to_string(getpid()));
    fs::create_directories(folder / "TABELA");
    fs::create_directories(folder / "RAZRED");
    std::vector<fs::path> texts;
    for (const auto& entry : fs::directory_iterator(kClass)) {
        const std::string name = entry.path().stem().string();
        if (name != "REF" && std::isupper(static_cast<unsigned char>(name[0]))) texts.push_back(entry.path());
    }
    std::sort(texts.begin(), texts.end());
    std::ostringstream ignored;
    cli::RunTool({"load", (kClass / "REF.txt").string(), (folder / "TABELA" / "REF.DAT").string()}, ignored, ignored);
    for (int k = 0; k < students; ++k) {
        const std::string name = "S" + std::to_string(1000 + k) + ".DAT";
        cli::RunTool({"load", texts[static_cast<std::size_t>(k) % texts.size()].string(), (folder / "RAZRED" / name).string()},
                     ignored, ignored);
    }
    return folder;
}

void GradeAClassUnderThreeScenariosWithTheReport(benchmark::State& state) {
    const int students = static_cast<int>(state.range(0));
    const fs::path folder = MakeClass(students);
    std::vector<std::string> args = {"compare", (folder / "TABELA" / "REF.DAT").string(), (folder / "RAZRED").string(),
                                     "--report", (folder / "razred.html").string()};
    for (const char* scenario : {"nizko", "polno", "alarm"})
        args.insert(args.end(), {"--scenario", (kClass / (std::string(scenario) + ".txt")).string()});
    for (auto _ : state) {
        std::ostringstream out, err;
        cli::RunTool(args, out, err);
        benchmark::DoNotOptimize(out.str().size());
    }
    state.counters["students_per_second"] =
        benchmark::Counter(students, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_rss_kb"] = PeakResidentKilobytes();
    fs::remove_all(folder);
}
BENCHMARK(GradeAClassUnderThreeScenariosWithTheReport)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
