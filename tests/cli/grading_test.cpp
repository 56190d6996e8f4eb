// Grading a class as a teacher does: the fixture class in tests/cli/class, a reference
// and thirteen students with known mistakes and rewrites, made into tables with `load`,
// compared under three scenarios none of which alone catches every mistake.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/commands.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// The directory comes from a macro the build must define. Scenarios are read from it in place,
// while the tables made from its texts go to a temporary folder.
const fs::path kClass = DRONVIK_CLASS_DIR;

// Opened in binary so that a byte-order mark and line ends reach the assertions unchanged. A file
// that can't be opened gives an empty string, so a report that was never written shows up as a
// failed search in the test, not as an exception.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// googletest builds a new fixture for each test, so every test loads its own set of tables and may
// add, copy or delete files without affecting the next one.
class Grading : public ::testing::Test {
protected:
    // The process id keeps test processes running at the same time out of each other's folders.
    // Both subfolders are created before the loop because the tables are written straight into
    // them.
    Grading() : folder_(fs::temp_directory_path() / ("dronvik-grading-" + std::to_string(getpid()))) {
        fs::create_directories(folder_ / "TABELA");
        fs::create_directories(folder_ / "RAZRED");
        for (const auto& entry : fs::directory_iterator(kClass)) {
            const std::string name = entry.path().stem().string();
            // REF also begins with a capital, so it must be tested first: in RAZRED it would be
            // graded as a fourteenth student. Names in lower case, such as the scenario nizko.txt,
            // are no tables and are passed over. The cast is needed because isupper is undefined
            // for a negative char.
            if (name == "REF") Load(entry.path(), "TABELA/REF.DAT");
            else if (std::isupper(static_cast<unsigned char>(name[0]))) Load(entry.path(), "RAZRED/" + name + ".DAT");
        }
    }
    // This also removes what a test wrote itself, as long as it named the file through Path.
    ~Grading() override { fs::remove_all(folder_); }

    // Only builds the name; nothing is created or checked. The tool repeats paths as they were
    // given, so the tests build their expected messages with this same function.
    std::string Path(const std::string& relative) const { return (folder_ / relative).string(); }
    // Unlike Path, this points into the class directory itself, so a test must not write to the
    // result.
    static std::string Scenario(const char* name) { return (kClass / (std::string(name) + ".txt")).string(); }

    // Both streams are emptied first, so `out` and `err` hold only the latest command's text and
    // must be checked before the next call. The tests expect 0 when tables agree, 1 when something
    // differs and 2 when the command is refused or a file can't be read.
    int Run(std::vector<std::string> args) {
        out.str({});
        err.str({});
        return RunTool(args, out, err);
    }

    // The class graded with `options`: each student's verdict line without its name.
    std::map<std::string, std::string> Verdicts(const std::vector<std::string>& options) {
        std::vector<std::string> args = {"compare", Path("TABELA/REF.DAT"), Path("RAZRED")};
        args.insert(args.end(), options.begin(), options.end());
        // Code 1 is expected because the class contains students that differ under each scenario
        // used here. EXPECT is used because ASSERT can't return from a function that has a result.
        EXPECT_EQ(Run(args), 1) << err.str();
        std::map<std::string, std::string> verdicts;
        std::istringstream lines(out.str());
        // "GAJA.DAT: differs at ..." becomes the key GAJA and the value "differs at ...", the 6
        // being the length of ".DAT: ". The first match must be taken: KLARA's verdict contains
        // her table's path, and with it a second ".DAT: ". The summary line has no match and is
        // left out.
        for (std::string line; std::getline(lines, line);)
            if (const std::size_t colon = line.find(".DAT: "); colon != std::string::npos)
                verdicts[line.substr(0, colon)] = line.substr(colon + 6);
        return verdicts;
    }

    std::ostringstream out, err;

private:
    // ASSERT needs a function returning void and can't stand in a constructor, hence this separate
    // method. A failure is recorded and ends only this call; the constructor goes on to the next
    // file. The local stream keeps the load messages out of `out` and `err`.
    void Load(const fs::path& text, const std::string& table) {
        std::ostringstream ignored;
        ASSERT_EQ(RunTool({"load", text.string(), Path(table)}, ignored, ignored), 0) << text;
    }

    fs::path folder_;
};

// Only the first word of each verdict: agrees, differs or cannot.
std::map<std::string, std::string> Words(const std::map<std::string, std::string>& verdicts) {
    std::map<std::string, std::string> words;
    // A plain "agrees" has no space, so find gives npos and substr keeps the whole word; "cannot
    // be run: ..." is cut to "cannot".
    for (const auto& [name, verdict] : verdicts) words[name] = verdict.substr(0, verdict.find(' '));
    return words;
}

// Read the table by columns: DAN is caught only by polno, and EMA, GAJA, LUKA and MIHA only by
// alarm, so neither scenario can be dropped. IGOR slips through polno but not through the other
// two. ANA, BOR and JAN must agree everywhere, because they are correct tables written differently
// or the same.
TEST_F(Grading, EachScenarioCatchesItsMistakesAndTheThreeCatchAll) {
    const std::string a = "agrees", d = "differs", c = "cannot";
    struct Expected {
        const char* scenario;
        std::map<std::string, std::string> words;
    };
    const Expected expected[] = {
        {"nizko", {{"ANA", a}, {"BOR", a}, {"CENE", d}, {"DAN", a}, {"EMA", a}, {"FILIP", d}, {"GAJA", a},
                   {"HANA", d}, {"IGOR", d}, {"JAN", a}, {"KLARA", c}, {"LUKA", a}, {"MIHA", a}}},
        {"polno", {{"ANA", a}, {"BOR", a}, {"CENE", d}, {"DAN", d}, {"EMA", a}, {"FILIP", d}, {"GAJA", a},
                   {"HANA", d}, {"IGOR", a}, {"JAN", a}, {"KLARA", c}, {"LUKA", a}, {"MIHA", a}}},
        {"alarm", {{"ANA", a}, {"BOR", a}, {"CENE", d}, {"DAN", a}, {"EMA", d}, {"FILIP", d}, {"GAJA", d},
                   {"HANA", d}, {"IGOR", d}, {"JAN", a}, {"KLARA", c}, {"LUKA", d}, {"MIHA", d}}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.scenario);
        // Whole maps are compared, so a student missing from the output or one too many fails as
        // well. A new student text in the class directory needs an entry in all three maps and a
        // new count in the summary below.
        EXPECT_EQ(Words(Verdicts({"--scenario", Scenario(e.scenario)})), e.words);
    }
    // Together: a student agrees only under all three; the verdict names the scenario of
    // the first difference, the first one given that differs.
    const auto all = Verdicts({"--scenario", Scenario("nizko"), "--scenario", Scenario("polno"), "--scenario",
                               Scenario("alarm")});
    // The names follow the order of the options, not the size of the difference: IGOR differs
    // under nizko and alarm and is reported under nizko, while DAN agrees under nizko and is
    // reported under polno.
    const std::map<std::string, std::string> under = {
        {"CENE", "nizko"}, {"DAN", "polno"}, {"EMA", "alarm"}, {"FILIP", "nizko"}, {"GAJA", "alarm"},
        {"HANA", "nizko"}, {"IGOR", "nizko"}, {"LUKA", "alarm"}, {"MIHA", "alarm"}};
    for (const auto& [name, verdict] : all) {
        SCOPED_TRACE(name);
        if (const auto it = under.find(name); it != under.end()) {
            // rfind with position 0 can match only at the start, so this tests a prefix. The time
            // and signal after " at " are left to the other tests.
            EXPECT_EQ(verdict.rfind("differs under " + Scenario(it->second.c_str()) + " at ", 0), 0u) << verdict;
        } else {
            // Those left are ANA, BOR and JAN, who agree, and KLARA, who can't be run under any
            // scenario.
            EXPECT_TRUE(verdict == "agrees" || verdict.starts_with("cannot be run: ")) << verdict;
        }
    }
    // `out` still holds the text of the run made inside Verdicts. Each student counts once however
    // many scenarios were played: 3 + 9 + 1 = 13.
    EXPECT_NE(out.str().find("\n13 tables: 3 agree, 9 differ, 1 cannot be run; compared tick for tick\n"),
              std::string::npos)
        << out.str();
}

// One student under several scenarios: the verdict and the chart are those of the first
// scenario that differs.
TEST_F(Grading, OneStudentUnderSeveralScenarios) {
    const std::vector<std::string> all = {"--scenario", Scenario("nizko"), "--scenario", Scenario("polno"),
                                          "--scenario", Scenario("alarm")};
    // DAN suits this because he agrees under nizko, the first scenario given, so the verdict and
    // chart have to come from the second one.
    std::vector<std::string> args = {"compare", Path("TABELA/REF.DAT"), Path("RAZRED/DAN.DAT"), "--chart", Path("dan.svg")};
    args.insert(args.end(), all.begin(), all.end());
    EXPECT_EQ(Run(args), 1);
    EXPECT_EQ(out.str(), "first difference under " + Scenario("polno") +
                             " at 1.596 s R1: reference 1 (row 1 ZAGON), student 0 (row 4 POLNO)\n"
                             "3 of 17 signals differ: I1 I3 R1 (tick for tick)\n");
    EXPECT_NE(Read(Path("dan.svg")).find(">first difference at 1.596 s R1: "), std::string::npos);
    // JAN has a row more than the reference yet sets the same signals, so one line covers all
    // three scenarios and the code is 0.
    args = {"compare", Path("TABELA/REF.DAT"), Path("RAZRED/JAN.DAT")};
    args.insert(args.end(), all.begin(), all.end());
    EXPECT_EQ(Run(args), 0);
    EXPECT_EQ(out.str(), "agree under 3 scenarios: 17 signals, tick for tick\n");
}

// The verdict says where each run was: the difference is often a consequence of a row
// far from the time it shows.
TEST_F(Grading, AVerdictNamesTheRowEachRunWasIn) {
    const auto verdicts = Verdicts({"--scenario", Scenario("alarm")});
    // GAJA and the reference are both in row 6, so the difference lies in what that row sets. MIHA
    // is in row 4 while the reference is in row 3, so there the two runs had taken different ways
    // through the table.
    EXPECT_EQ(verdicts.at("GAJA"), "differs at 2.101 s R2: reference 1 (row 6 #ALARM), student 0 (row 6 #ALARM); "
                                   "1 of 17 signals differ: R2");
    EXPECT_EQ(verdicts.at("MIHA"), "differs at 2.093 s R1: reference 0 (row 3 #ALARM), student 1 (row 4 POLNO); "
                                   "5 of 17 signals differ: I1 I4 R1 R2 D/A");
    // The kinds of table are compared, not the signals, so no time or row is given. The problem
    // carries the full path although the line itself begins with the short name.
    EXPECT_EQ(verdicts.at("KLARA"), "cannot be run: " + Path("RAZRED/KLARA.DAT") +
                                        ": a SEMAFOR table, the reference is a TABELA table");
}

// A phase one tick longer fails by default; --tolerance lets it pass and says so. A rewrite
// a few milliseconds later within the same ticks (JAN) agrees strictly.
TEST_F(Grading, StrictOnTheTickGridUnlessAToleranceIsGiven) {
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // Run reads it. The stop at 1.8 s comes soon after the difference at 1.596 s. DAN's row 4
    // lasts 0.6 instead of 0.5, so the reference has already moved on to row 1 while he is still
    // in row 4.
    std::ofstream(Path("kratko.txt")) << "0 adc 9\n1.8 stop\n";  // one pass through POLNO
    EXPECT_EQ(Run({"compare", Path("TABELA/REF.DAT"), Path("RAZRED/DAN.DAT"), "--scenario", Path("kratko.txt")}), 1);
    EXPECT_EQ(out.str(), "first difference at 1.596 s R1: reference 1 (row 1 ZAGON), student 0 (row 4 POLNO)\n"
                         "3 of 17 signals differ: I1 I3 R1 (tick for tick)\n");
    // Tables and scenario are the same as above, so the tolerance alone turns code 1 into code 0.
    EXPECT_EQ(Run({"compare", Path("TABELA/REF.DAT"), Path("RAZRED/DAN.DAT"), "--scenario", Path("kratko.txt"),
                   "--tolerance", "1"}),
              0);
    EXPECT_EQ(out.str(), "agree: 17 signals, within 1 tick\n");
    for (const char* scenario : {"nizko", "polno", "alarm"}) {
        EXPECT_EQ(Run({"compare", Path("TABELA/REF.DAT"), Path("RAZRED/JAN.DAT"), "--scenario", Scenario(scenario)}), 0)
            << scenario << ": " << out.str();
    }
    const std::pair<const char*, std::string> refused[] = {
        {"-1", "--tolerance: -1 is out of range: 0 to 1000 ticks"},
        {"0.5", "--tolerance: 0.5 is not a whole number of ticks"},
    };
    for (const auto& [value, message] : refused) {
        // Code 2 keeps a mistyped option apart from code 1, a student who differs: DAN's table is
        // valid and only the option is refused.
        EXPECT_EQ(Run({"compare", Path("TABELA/REF.DAT"), Path("RAZRED/DAN.DAT"), "--tolerance", value}), 2);
        EXPECT_EQ(err.str(), "dronvik compare: " + message + "\n");
    }
}

// An empty or mistyped folder is no pass; --recursive takes a folder a student.
TEST_F(Grading, AFolderWithoutTablesIsRefusedAndRecursiveSearchesSubfolders) {
    fs::create_directories(Path("PRAZEN/ana"));
    // Both students' files are called NALOGA, so only the path below the folder can tell them
    // apart in the output.
    fs::copy_file(Path("RAZRED/ANA.DAT"), Path("PRAZEN/ana/NALOGA.DAT"));
    fs::create_directories(Path("PRAZEN/bor/stara"));
    // Two levels down and with the ending in lower case: the search must go to any such depth and
    // must not depend on the case of the ending.
    fs::copy_file(Path("RAZRED/GAJA.DAT"), Path("PRAZEN/bor/stara/NALOGA.dat"));
    EXPECT_EQ(Run({"compare", Path("TABELA/REF.DAT"), Path("PRAZEN")}), 2);
    EXPECT_EQ(err.str(), "dronvik compare: " + Path("PRAZEN") + ": no tables (--recursive searches its subfolders)\n");
    // A refused folder prints no summary, so "0 tables" can't be mistaken for a result.
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(Run({"compare", Path("TABELA/REF.DAT"), Path("PRAZEN"), "--recursive", "--scenario", Scenario("alarm")}), 1);
    EXPECT_EQ(out.str(), "ana/NALOGA.DAT: agrees\n"
                         "bor/stara/NALOGA.dat: differs at 2.101 s R2: reference 1 (row 6 #ALARM), student 0 (row 6 "
                         "#ALARM); 1 of 17 signals differ: R2\n"
                         "2 tables: 1 agree, 1 differ, 0 cannot be run; compared tick for tick\n");
    // The folder itself stays, now empty. Since --recursive was already given, the message no
    // longer suggests it.
    fs::remove_all(Path("PRAZEN/ana"));
    fs::remove_all(Path("PRAZEN/bor"));
    EXPECT_EQ(Run({"compare", Path("TABELA/REF.DAT"), Path("PRAZEN"), "--recursive"}), 2);
    EXPECT_EQ(err.str(), "dronvik compare: " + Path("PRAZEN") + ": no tables\n");
    EXPECT_EQ(Run({"compare", Path("TABELA/REF.DAT"), Path("RAZRED/ANA.DAT"), "--recursive"}), 2);
    EXPECT_EQ(err.str(), "dronvik compare: --recursive searches a folder of students, not one table\n");
}

// The run lasts to the scenario's stop; an event the run would never reach is an error
// of its line, whichever end it misses.
TEST_F(Grading, AScenarioEventAfterTheRunsEndIsAnErrorOfItsLine) {
    std::ofstream(Path("dolgo.txt")) << "0 adc 9\n# the tank fills late\n16 stop\n";
    std::ofstream(Path("zamuda.txt")) << "0 adc 9\n12 inputs 01\n";
    std::ofstream(Path("po.txt")) << "0 adc 9\n3 stop\n5 inputs 01\n";
    struct Case {
        std::vector<std::string> options;
        int code;
        std::string err;
    };
    // A stop at 16 s lengthens the run beyond the default 10 s, and a longer --for is accepted
    // with it. A shorter --for would cut off the stop and is refused. In po.txt it is the
    // scenario's own stop at 3 s that shuts out the event at 5 s.
    const Case cases[] = {
        {{"--scenario", Path("dolgo.txt")}, 0, ""},
        {{"--scenario", Path("dolgo.txt"), "--for", "20"}, 0, ""},
        {{"--scenario", Path("dolgo.txt"), "--for", "10"}, 2, Path("dolgo.txt") + ":3: 16 s is after the run's end at 10 s (--for)\n"},
        {{"--scenario", Path("zamuda.txt")}, 2,
         Path("zamuda.txt") + ":2: 12 s is after the run's end at 10 s: give --for, or end the scenario with a stop\n"},
        {{"--scenario", Path("po.txt")}, 2, Path("po.txt") + ":3: 5 s is after the run's end at the stop of line 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[1]);
        std::vector<std::string> args = {"compare", Path("TABELA/REF.DAT"), Path("RAZRED/ANA.DAT")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(Run(args), c.code) << err.str();
        EXPECT_EQ(err.str(), c.err);
    }
    // The two options are refused together even when they give the same time.
    EXPECT_EQ(Run({"run", Path("TABELA/REF.DAT"), "--for", "5", "--stop-at", "5"}), 2);
    EXPECT_EQ(err.str(), "dronvik run: --for and --stop-at both say when the run ends: give one\n");
    // The stop at 16 s plays: the end row comes after it.
    ASSERT_EQ(Run({"run", Path("TABELA/REF.DAT"), "--scenario", Path("dolgo.txt")}), 0) << err.str();
    // The text ends with a newline, so the search starts at size - 2 to skip it. For "a\nb\n" it
    // finds index 1, and the part from index 2 is "b\n", the last row.
    const std::string last = out.str().substr(out.str().rfind('\n', out.str().size() - 2) + 1);
    // stod reads the leading time and stops at the comma after it.
    EXPECT_GE(std::stod(last), 16.0) << last;
    EXPECT_NE(last.find(",KONEC,"), std::string::npos) << last;
}

// --signals grades only what the exercise asks; a scenario that changes an input no row of
// the reference tests is warned about: it tests nothing.
TEST_F(Grading, OnlyTheSignalsNamedCountAndAScenarioThatTestsNothingIsWarnedAbout) {
    // R1 and the range I1-I3 make 4 signals, hence "2 of 4" below. Of MIHA's five differing
    // signals, I1 I4 R1 R2 D/A, only I1 and R1 are among them.
    const auto only = Words(Verdicts({"--scenario", Scenario("alarm"), "--signals", "R1,I1-I3"}));
    EXPECT_EQ(only.at("GAJA"), "agrees");   // R2 is not asked for
    EXPECT_EQ(only.at("LUKA"), "agrees");   // nor the D/A
    EXPECT_EQ(only.at("MIHA"), "differs");
    EXPECT_NE(out.str().find("MIHA.DAT: differs at 2.093 s R1: reference 0 (row 3 #ALARM), student 1 (row 4 POLNO); "
                             "2 of 4 signals differ: I1 R1\n"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(err.str(), "");
    // V1 is an input, which a table tests but doesn't set. A range must run upwards, and a comma
    // at the end leaves an empty item, so the last message has nothing after its colon.
    const std::pair<const char*, std::string> refused[] = {
        {"V1", "--signals: V1 is no signal a TABELA table sets (I1 I2 I3 I4 I5 I6 I7 I8 I9 I10 I11 I12 R1 R2 R3 R4 D/A)"},
        {"I3-I1", "--signals: not a signal or a range of them: I3-I1"},
        {"I1,", "--signals: not a signal or a range of them: "},
    };
    for (const auto& [list, message] : refused) {
        EXPECT_EQ(Run({"compare", Path("TABELA/REF.DAT"), Path("RAZRED/ANA.DAT"), "--signals", list}), 2);
        EXPECT_EQ(err.str(), "dronvik compare: " + message + "\n");
    }
    std::ofstream(Path("v2.txt")) << "0 adc 4.5\n1 inputs 03\n2 inputs 01\n3 inputs 00\n5 stop\n";
    // A warning leaves the code at 0: it concerns the scenario, not the student.
    EXPECT_EQ(Run({"compare", Path("TABELA/REF.DAT"), Path("RAZRED/ANA.DAT"), "--scenario", Path("v2.txt")}), 0);
    const std::string untested = " tests it: the change tests nothing\n";
    EXPECT_EQ(err.str(), "dronvik compare: warning: " + Path("v2.txt") + ":2: V2 changes, but no row of " +
                             Path("TABELA/REF.DAT") + untested + "dronvik compare: warning: " + Path("v2.txt") +
                             ":3: V2 changes, but no row of " + Path("TABELA/REF.DAT") + untested);
}

// --json gives the same verdicts for programs, in the documented form.
TEST_F(Grading, VerdictsAndFindingsAsJson) {
    // The whole text is compared, so order, spacing and names of the fields are fixed here. A
    // table named directly appears under its full path; an empty "signals" goes with all 17 being
    // compared.
    EXPECT_EQ(Run({"compare", Path("TABELA/REF.DAT"), Path("RAZRED/GAJA.DAT"), "--scenario", Scenario("alarm"),
                   "--json"}),
              1);
    EXPECT_EQ(out.str(),
              "{\n  \"reference\": \"" + Path("TABELA/REF.DAT") + "\",\n  \"scenarios\": [\"" + Scenario("alarm") +
                  "\"],\n  \"tolerance_ticks\": 0,\n  \"signals\": [],\n  \"students\": [\n"
                  "    {\"name\": \"" + Path("RAZRED/GAJA.DAT") + "\", \"verdict\": \"differs\", \"scenarios\": [{\"scenario\": \"" +
                  Scenario("alarm") +
                  "\", \"verdict\": \"differs\", \"compared\": 17, \"differing\": [\"R2\"], \"first_difference\": "
                  "{\"seconds\": 2.101, \"signal\": \"R2\", \"reference\": \"1\", \"student\": \"0\", \"reference_row\": "
                  "{\"row\": 6, \"comment\": \"#ALARM\"}, \"student_row\": {\"row\": 6, \"comment\": \"#ALARM\"}}}]}\n"
                  "  ],\n  \"summary\": {\"tables\": 1, \"agree\": 0, \"differ\": 1, \"cannot_be_run\": 0}\n}\n");
    // In a folder the name is the file's alone. A student who can't be run has a "problem" in
    // place of a list of scenarios.
    EXPECT_EQ(Run({"compare", Path("TABELA/REF.DAT"), Path("RAZRED"), "--json"}), 1);
    EXPECT_NE(out.str().find("{\"name\": \"KLARA.DAT\", \"verdict\": \"cannot be run\", \"problem\": \"" +
                             Path("RAZRED/KLARA.DAT") + ": a SEMAFOR table, the reference is a TABELA table\"},\n"),
              std::string::npos)
        << out.str();

    // One unreadable file makes the code 2 but doesn't stop the others: the tables appear in the
    // order given, with an empty list where there is nothing to report.
    EXPECT_EQ(Run({"check", "--json", Path("RAZRED/IGOR.DAT"), Path("RAZRED/ANA.DAT"), Path("NI.DAT")}), 2);
    EXPECT_EQ(out.str(), "{\n  \"tables\": [\n"
                         "    {\"file\": \"" + Path("RAZRED/IGOR.DAT") +
                             "\", \"findings\": [{\"row\": 3, \"message\": \"a row with only a comment: a pass switches "
                             "everything off here for an instant\"}]},\n"
                             "    {\"file\": \"" + Path("RAZRED/ANA.DAT") + "\", \"findings\": []},\n"
                             "    {\"file\": \"" + Path("NI.DAT") + "\", \"error\": \"cannot read " + Path("NI.DAT") +
                             ": No such file or directory\"}\n  ]\n}\n");
}

// The class report: a row a student with a mark from the scale, as a sheet a Slovene
// spreadsheet opens, or as a page with the chart of every differing student.
TEST_F(Grading, TheClassReportAsASheetAndAsAPage) {
    const std::vector<std::string> scenarios = {"--scenario", Scenario("nizko"), "--scenario", Scenario("polno"),
                                                "--scenario", Scenario("alarm")};
    // The scale traced on the rows below: ANA agrees under all and gets odlično, LUKA differs
    // under one scenario and gets dobro, HANA under three, so only "runs" fits and she gets
    // zadostno. KLARA never ran and her mark stays empty.
    std::vector<std::string> args = {"compare", Path("TABELA/REF.DAT"), Path("RAZRED"), "--report", Path("razred.csv"),
                                     "--csv", "sl", "--marks", "odlično:agree,dobro:1,zadostno:runs"};
    args.insert(args.end(), scenarios.begin(), scenarios.end());
    ASSERT_EQ(Run(args), 1) << err.str();
    const std::string csv = Read(Path("razred.csv"));
    ASSERT_EQ(csv.rfind("\xEF\xBB\xBFstudent;mark;", 0), 0u) << csv.substr(0, 100);
    // The leading newline ties the name to the start of a row, so it can't match inside another
    // field. The row comes back without its newline, or as an empty string if the student is
    // missing.
    const auto line = [&](const std::string& name) {
        const std::size_t start = csv.find("\n" + name + ";");
        return start == std::string::npos ? std::string() : csv.substr(start + 1, csv.find('\n', start + 1) - start - 1);
    };
    const std::string nizko = Scenario("nizko"), alarm = Scenario("alarm");
    EXPECT_EQ(line("ANA.DAT"), "ANA.DAT;odlično;agrees;agrees;agrees;;;;;;;;;;0;");
    // The time has a decimal comma, which is why fields are separated by semicolons; the text
    // values such as 6.12 V keep their point. The last two fields are the number of findings and
    // their text, 0 and empty for ANA.
    EXPECT_EQ(line("LUKA.DAT"), "LUKA.DAT;dobro;agrees;agrees;differs;;" + alarm +
                                    ";2,107;D/A;6.12 V;0.00 V;6 #ALARM;6 #ALARM;1;1;6: Vred 6.0 V without DAiz 1: the D/A "
                                    "is never written");
    // She differs under all three scenarios, and the details are those of nizko, the first one
    // given.
    EXPECT_EQ(line("HANA.DAT"), "HANA.DAT;zadostno;differs;differs;differs;;" + nizko +
                                    ";6,265;R1;0;1;5 KONEC;5 KONEC;1;1;5: the end row leaves relays on: R1");
    EXPECT_EQ(line("KLARA.DAT"), "KLARA.DAT;;cannot be run;cannot be run;cannot be run;" + Path("RAZRED/KLARA.DAT") +
                                     ": a SEMAFOR table, the reference is a TABELA table;;;;;;;;;0;");

    // The ending of the file name chooses the form of the report. No --marks is given here, so the
    // marks on the page come from the default scale.
    args = {"compare", Path("TABELA/REF.DAT"), Path("RAZRED"), "--report", Path("razred.html")};
    args.insert(args.end(), scenarios.begin(), scenarios.end());
    ASSERT_EQ(Run(args), 1) << err.str();
    const std::string html = Read(Path("razred.html"));
    EXPECT_NE(html.find("@page { size: A4 landscape;"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    // The SVG namespace is a name and loads nothing. Both searches give the same position only if
    // no other "http:" comes before it.
    EXPECT_EQ(html.find("http:"), html.find("http://www.w3.org/2000/svg"));  // nothing from elsewhere
    std::size_t charts = 0;
    for (std::size_t at = html.find("<figure"); at != std::string::npos; at = html.find("<figure", at + 1)) ++charts;
    EXPECT_EQ(charts, 9u);  // one a differing student
    EXPECT_NE(html.find("<figure id=\"chart-GAJA.DAT\">\n<figcaption>GAJA.DAT under " + alarm + "</figcaption>\n<svg"),
              std::string::npos);
    EXPECT_NE(html.find("<td>HANA.DAT</td><td>2</td>"), std::string::npos);  // the default scale

    // The last case also lacks a report's ending, yet the message is about the reference:
    // protecting that file is checked first. In the second case the item "4" has no colon, and the
    // message ends by quoting it.
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"--report", Path("razred.pdf")}, Path("razred.pdf") + ": a report is a .html or a .csv file"},
        {{"--report", Path("r.csv"), "--marks", "5:agree,4"}, "--marks: not MARK:agree, MARK:N (at most N scenarios "
                                                              "differ), MARK:runs or MARK:*: 4"},
        {{"--report", Path("r.csv"), "--csv", "de"}, "--csv: not plain or sl: de"},
        {{"--report", Path("TABELA/REF.DAT")}, "--report: " + Path("TABELA/REF.DAT") + " would replace the reference"},
    };
    for (const auto& [options, message] : refused) {
        args = {"compare", Path("TABELA/REF.DAT"), Path("RAZRED")};
        args.insert(args.end(), options.begin(), options.end());
        EXPECT_EQ(Run(args), 2);
        // Cuts off "dronvik compare: " at the first ": ", so the table above holds only the
        // message itself.
        EXPECT_EQ(err.str().substr(err.str().find(": ") + 2), message + "\n");
        EXPECT_EQ(out.str(), "");
    }
}

// The rows a student added, removed or changed, beside the verdict.
TEST_F(Grading, DiffListsTheRowsAddedRemovedAndChanged) {
    struct Case {
        const char* a;
        const char* b;
        int code;
        std::string out;
    };
    // The total is that of the first table: 8 rows from REF to JAN, but 9 from JAN to DAN. Rows
    // are matched across an added or removed one, so JAN's row 5 is reported as changed and now
    // row 4, not as one row removed and another added.
    const Case cases[] = {
        {"TABELA/REF.DAT", "RAZRED/ANA.DAT", 0, "the same 8 rows\n"},
        {"TABELA/REF.DAT", "RAZRED/CENE.DAT", 1, "row 1: ČAS 1.0 -> 1.1\n1 changed, 0 added, 0 removed of 8 rows\n"},
        {"TABELA/REF.DAT", "RAZRED/MIHA.DAT", 1,
         "row 3: V1 1 -> (empty), V2 (empty) -> 1\n1 changed, 0 added, 0 removed of 8 rows\n"},
        {"TABELA/REF.DAT", "RAZRED/JAN.DAT", 1,
         "added as row 2: V2 1, KOMENTAR PREVERI V2\n0 changed, 1 added, 0 removed of 8 rows\n"},
        {"RAZRED/IGOR.DAT", "TABELA/REF.DAT", 1,
         "row 3 removed: KOMENTAR TU SE NE ZGODI NIC\n0 changed, 0 added, 1 removed of 9 rows\n"},
        {"RAZRED/JAN.DAT", "RAZRED/DAN.DAT", 1,
         "row 2 removed: V2 1, KOMENTAR PREVERI V2\nrow 5 (now 4): ČAS 0.5 -> 0.6\n"
         "1 changed, 0 added, 1 removed of 9 rows\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b);
        EXPECT_EQ(Run({"diff", Path(c.a), Path(c.b)}), c.code) << err.str();
        EXPECT_EQ(out.str(), c.out);
    }
    // Tables of different kinds have no columns to set side by side, so this is an error with code
    // 2 and not a long list of changes.
    EXPECT_EQ(Run({"diff", Path("TABELA/REF.DAT"), Path("RAZRED/KLARA.DAT")}), 2);
    EXPECT_EQ(err.str(), "dronvik diff: " + Path("TABELA/REF.DAT") + " is a TABELA table, " + Path("RAZRED/KLARA.DAT") +
                             " a SEMAFOR table\n");
}

// Conventions of the command line: - for standard output, a byte-order mark from a
// Windows editor taken, one scenario for a run.
TEST_F(Grading, TheToolsFollowTheUsualConventions) {
    // The mark is a literal of its own because a hex escape takes in every hex digit that follows:
    // joined to the text, \xBF would swallow the 0 of "0 adc".
    std::ofstream(Path("bom.txt")) << "\xEF\xBB\xBF" << "0 adc 9\n1 stop\n";
    ASSERT_EQ(Run({"run", Path("TABELA/REF.DAT"), "--scenario", Path("bom.txt"), "--log", "-"}), 0) << err.str();
    EXPECT_EQ(out.str().rfind("time [s],row,comment,", 0), 0u);
    // Taken as a file name, "-" would have created a file in the working directory.
    EXPECT_FALSE(fs::exists("-"));
    // The number of scenarios counts, not their content: even the same file twice is refused.
    EXPECT_EQ(Run({"run", Path("TABELA/REF.DAT"), "--scenario", Path("bom.txt"), "--scenario", Path("bom.txt")}), 2);
    EXPECT_EQ(err.str(), "dronvik run: --scenario: a run plays one scenario (compare takes several)\n");

    std::ifstream text(kClass / "REF.txt", std::ios::binary);
    std::ostringstream bytes;
    bytes << text.rdbuf();
    std::ofstream(Path("ref-bom.txt"), std::ios::binary) << "\xEF\xBB\xBF" << bytes.str();
    // The copy goes beside the reference and not into RAZRED, where it would count as a student.
    ASSERT_EQ(Run({"load", Path("ref-bom.txt"), Path("TABELA/KOPIJA.DAT")}), 0) << err.str();
    // Agreement here shows that the mark didn't become part of the first line of the table's text.
    EXPECT_EQ(Run({"compare", Path("TABELA/REF.DAT"), Path("TABELA/KOPIJA.DAT")}), 0) << out.str();
}

}  // namespace
}  // namespace cli
