/*
 * Runs the command-line tools inside the test process through RunTool, on real files in a
 * temporary folder, and pins their exit codes, messages and the bytes they leave behind. Most
 * tests build a table's bytes, write them with Put, dump the table, save the captured text and
 * load it elsewhere; the text must be saved before the next Run, which clears both streams. The
 * tests of run also rebuild the expected log from the card's port trace, so that log and card
 * check each other. Throughout, exit 0 means success, 1 that a check or comparison found
 * something, and 2 that the request was refused.
 */
#include "cli/commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "card/card.h"
#include "platform/file.h"
#include "platform/png.h"
#include "cardsim/simulatedcard.h"
#include "tables/rowrecord.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// A folder of its own with the three table folders, and the tools' output captured.
class TableCommands : public ::testing::Test {
protected:
    // The process id keeps test programs running side by side apart. Tests within one process use
    // the same name in turn, which works because the destructor removes the folder after each.
    TableCommands() : folder_(fs::temp_directory_path() / ("dronvik-commands-" + std::to_string(getpid()))) {
        for (const char* kind : {"TABELA", "SEMAFOR", "MERITVE"}) fs::create_directories(folder_ / kind);
    }
    ~TableCommands() override { fs::remove_all(folder_); }

    std::string Path(const std::string& relative) const { return (folder_ / relative).string(); }

    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a tool opens it. Binary mode keeps them exact, and the folder must exist already.
    void Put(const std::string& relative, const std::string& bytes) const {
        std::ofstream(Path(relative), std::ios::binary) << bytes;
    }
    std::string Get(const std::string& relative) const {
        std::ifstream in(Path(relative), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Lists hidden names too, so temporary copies left beside a table show up. The order is
    // whatever the directory gives; sort before comparing more than one name.
    std::vector<std::string> FilesIn(const std::string& relative) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_ / relative)) names.push_back(entry.path().filename());
        return names;
    }

    // Clears both streams first, so out and err hold the output of the latest call alone. Whatever
    // a later step needs from them has to be copied before the next Run.
    int Run(std::vector<std::string> args) {
        out.str({});
        err.str({});
        return RunTool(args, out, err);
    }

    std::ostringstream out, err;

private:
    fs::path folder_;
};

// Rows with these comments, each switching relay 1 on when `relayOn`.
std::string GeneralTable(std::initializer_list<std::string_view> comments, bool relayOn = true) {
    // The bytes are the header followed directly by the rows, with no count or end marker, so an
    // empty list gives a table of the header alone.
    std::string bytes(tables::kGeneralTable.FileHeader);
    for (std::string_view comment : comments) {
        tables::GeneralRow row;
        row.SetText(tables::GeneralField::Komentar, comment);
        if (relayOn) row.SetText(tables::GeneralField::R1, "1");
        bytes.append(row.bytes.begin(), row.bytes.end());
    }
    return bytes;
}

// The name #A appears twice and both end markers are present, so a load that merged, reordered or
// dropped rows would change the bytes. The text passes through a file, as it would for a user.
TEST_F(TableCommands, DumpThenLoadGivesTheSameFile) {
    const std::string table = GeneralTable({"#A", "KONEC", "#A", "#KONEC"});
    Put("TABELA/PROBA.DAT", table);
    ASSERT_EQ(Run({"dump", Path("TABELA/PROBA.DAT")}), 0) << err.str();
    Put("proba.txt", out.str());
    ASSERT_EQ(Run({"load", Path("proba.txt"), Path("TABELA/KOPIJA.DAT")}), 0) << err.str();
    EXPECT_EQ(Get("TABELA/KOPIJA.DAT"), table);
    EXPECT_EQ(err.str(), "");
}

// A header of nothing but x names no kind. In SEMAFOR the folder settles it; the same bytes
// outside a table folder are refused. A missing file and a directory each get the system's own
// reason.
TEST_F(TableCommands, AKindComesFromTheFolderWhenTheHeaderIsForeign) {
    std::string table(tables::kTrafficLightTable.HeaderLength, 'x');
    Put("SEMAFOR/TUJ.DAT", table);
    Put("TUJ.DAT", table);
    ASSERT_EQ(Run({"dump", Path("SEMAFOR/TUJ.DAT")}), 0);
    // 16 characters are exactly the first line, newline included.
    EXPECT_EQ(out.str().substr(0, 16), "dronvik SEMAFOR\n");
    EXPECT_EQ(Run({"dump", Path("TUJ.DAT")}), 2);
    EXPECT_NE(err.str().find("no table header, and not in a table folder"), std::string::npos);
    EXPECT_EQ(Run({"dump", Path("NI.DAT")}), 2);
    EXPECT_EQ(err.str(), "dronvik dump: cannot read " + Path("NI.DAT") + ": No such file or directory\n");
    EXPECT_EQ(Run({"dump", Path("TABELA")}), 2);
    EXPECT_EQ(err.str(), "dronvik dump: cannot read " + Path("TABELA") + ": Is a directory\n");
}

TEST_F(TableCommands, MalformedTextNamesFileAndLineAndWritesNothing) {
    Put("TABELA/STARA.DAT", "old bytes");
    Put("bad.txt", "dronvik MERITVE\n; remark\nČAS | V1\n");
    EXPECT_EQ(Run({"load", Path("bad.txt"), Path("TABELA/STARA.DAT")}), 2);
    // The four further characters are the ":3: " after the file's name.
    EXPECT_EQ(err.str().substr(0, Path("bad.txt").size() + 4), Path("bad.txt") + ":3: ");
    EXPECT_EQ(Get("TABELA/STARA.DAT"), "old bytes");
    // The folder holds the old table and nothing else, so the refused load left no half-written
    // copy either.
    EXPECT_EQ(FilesIn("TABELA"), std::vector<std::string>{"STARA.DAT"});
}

TEST_F(TableCommands, LoadKeepsToTheWorkbenchsNames) {
    Put("TABELA/PROBA.DAT", GeneralTable({"KONEC"}));
    ASSERT_EQ(Run({"dump", Path("TABELA/PROBA.DAT")}), 0);
    Put("proba.txt", out.str());
    // A name of nine letters and an extension in mixed case are both refused, although the text
    // itself is valid.
    EXPECT_EQ(Run({"load", Path("proba.txt"), Path("TABELA/DEVETZNAK.DAT")}), 2);
    EXPECT_EQ(Run({"load", Path("proba.txt"), Path("TABELA/PROBA.Dat")}), 2);
    // This name is acceptable; the folder is missing, and the system's reason reaches the message.
    EXPECT_EQ(Run({"load", Path("proba.txt"), Path("NIKJER/PROBA.DAT")}), 2);
    EXPECT_EQ(err.str(), "dronvik load: cannot write " + Path("NIKJER/PROBA.DAT") + ": No such file or directory\n");
    // Another kind's folder is allowed, with a warning: the workbench would misread it.
    EXPECT_EQ(Run({"load", Path("proba.txt"), Path("SEMAFOR/PROBA.DAT")}), 0);
    EXPECT_NE(err.str().find("warning: a TABELA table in the folder of SEMAFOR tables"), std::string::npos);
}

// Findings go to standard output with exit 1, one line for each with the row counted from 1. A
// file that cannot be read as a table is an error instead: standard error and exit 2.
TEST_F(TableCommands, CheckReportsByRowWithItsExitCode) {
    // Relays are left off here because an end row that leaves one on is itself a finding.
    Put("TABELA/CIST.DAT", GeneralTable({"KONEC"}, false));
    EXPECT_EQ(Run({"check", Path("TABELA/CIST.DAT")}), 0);
    EXPECT_EQ(out.str(), "");

    // Two findings from two rows: row 1 calls #A, which no later row is named, and row 2 is the
    // end row with R1 still set.
    Put("TABELA/NAPAKE.DAT", GeneralTable({"#A", "KONEC"}));
    EXPECT_EQ(Run({"check", Path("TABELA/NAPAKE.DAT")}), 1);
    const std::string file = Path("TABELA/NAPAKE.DAT");
    EXPECT_EQ(out.str(), file + ":1: call #A: no row of that name below it\n" + file +
                             ":2: the end row leaves relays on: R1\n");

    // With no rows there is no row number to give, so the message follows the file's name
    // directly.
    Put("TABELA/BREZ.DAT", GeneralTable({}));
    EXPECT_EQ(Run({"check", Path("TABELA/BREZ.DAT")}), 1);
    EXPECT_EQ(out.str(), Path("TABELA/BREZ.DAT") + ": no end row: no comment begins with KONEC\n");

    // Nine bytes cannot hold the header, and the file is refused before any row is looked at.
    Put("TABELA/KRATKA.DAT", "SEKVENCNA");
    EXPECT_EQ(Run({"check", Path("TABELA/KRATKA.DAT")}), 2);
    EXPECT_EQ(err.str(), "dronvik check: " + Path("TABELA/KRATKA.DAT") + ": shorter than the header of its kind\n");
}

// Help and version on standard output with exit 0; every mistake on standard error with
// exit 2, naming what is wrong.
TEST_F(TableCommands, TheCommandLineFollowsTheUsualConventions) {
    // `out` and `err` are prefixes, so a case need not repeat a whole usage text. An empty one
    // means that the stream must stay empty.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out, err;  // the start of each
    };
    const Case cases[] = {
        {{"--help"}, 0, "usage: dronvik ", ""},
        {{"-h"}, 0, "usage: dronvik ", ""},
        {{"--version"}, 0, "dronvik 0.", ""},
        {{"dump", "--help"}, 0, "usage: dronvik dump FILE\n", ""},
        {{"run", "x.dat", "-h"}, 0, "usage: dronvik run FILE [OPTION]...\n", ""},
        {{}, 2, "", "usage: dronvik "},
        {{"dump"}, 2, "", "dronvik dump: missing operand: FILE\nTry 'dronvik dump --help'.\n"},
        {{"load", "a"}, 2, "", "dronvik load: missing operand: TEXT FILE\n"},
        {{"dump", "a", "b"}, 2, "", "dronvik dump: one operand too many: b\n"},
        {{"dump", "--raw", "a"}, 2, "", "dronvik dump: unknown option --raw\n"},
        {{"run", "a", "--speed", "2"}, 2, "", "dronvik run: unknown option --speed\n"},
        {{"run", "a", "--for"}, 2, "", "dronvik run: --for needs a value: SECONDS\n"},
    };
    for (const Case& c : cases) {
        // Labels a failure with the first two arguments; the conditions guard the cases that have
        // none or just one.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        EXPECT_EQ(Run(c.args), c.code);
        EXPECT_EQ(out.str().substr(0, c.out.size()), c.out);
        EXPECT_EQ(err.str().substr(0, c.err.size()), c.err);
        // Comparing a prefix of length zero would pass for any output, so the empty stream needs a
        // check of its own.
        if (c.out.empty()) {
            EXPECT_EQ(out.str(), "");
        }
        if (c.err.empty()) {
            EXPECT_EQ(err.str(), "");
        }
    }
}

// The usage is made from the options each tool takes, so none goes missing.
TEST_F(TableCommands, TheUsageOfRunListsEveryOption) {
    ASSERT_EQ(Run({"run", "--help"}), 0);
    // The two spaces before and the one after match an option's own entry in the list, not a
    // longer option that begins the same way.
    for (const char* option : {"--for", "--stop-at", "--inputs", "--adc", "--log", "--csv", "--trace", "--points"})
        EXPECT_NE(out.str().find(std::string("  ") + option + " "), std::string::npos) << option;
    ASSERT_EQ(Run({"--help"}), 0);
    for (const char* tool : {"dump FILE", "load TEXT FILE", "check FILE...", "run FILE", "--headless --script FILE"})
        EXPECT_NE(out.str().find(tool), std::string::npos) << tool;
}

// A table a workbench has open is locked; load leaves it alone.
TEST_F(TableCommands, LoadRefusesATableOpenElsewhere) {
    Put("TABELA/PROBA.DAT", GeneralTable({"KONEC"}));
    ASSERT_EQ(Run({"dump", Path("TABELA/PROBA.DAT")}), 0);
    Put("proba.txt", out.str());
    Put("TABELA/ODPRTA.DAT", "open");
    {
        // Stands in for the workbench: the lock lasts until the end of this block. The same load
        // is refused inside it and succeeds after it, so the lock alone makes the difference.
        const platform::FileLock workbench = platform::FileLock::Try(Path("TABELA/ODPRTA.DAT"));
        ASSERT_EQ(workbench.state(), platform::FileLock::State::Held);
        EXPECT_EQ(Run({"load", Path("proba.txt"), Path("TABELA/ODPRTA.DAT")}), 2);
        EXPECT_EQ(err.str(), "dronvik load: " + Path("TABELA/ODPRTA.DAT") +
                                 ": the table is open in a workbench; close it there first\n");
        // The refusal has to come before the target is touched, so the old bytes are still there.
        EXPECT_EQ(Get("TABELA/ODPRTA.DAT"), "open");
    }
    EXPECT_EQ(Run({"load", Path("proba.txt"), Path("TABELA/ODPRTA.DAT")}), 0) << err.str();
}

// A copy that a killed workbench left beside the table goes when load replaces the table;
// one that a running program holds stays.
TEST_F(TableCommands, LoadRemovesCopiesACrashLeft) {
    Put("TABELA/PROBA.DAT", GeneralTable({"KONEC"}));
    ASSERT_EQ(Run({"dump", Path("TABELA/PROBA.DAT")}), 0);
    Put("proba.txt", out.str());
    // Both names follow one pattern, a dot, the table's name and a suffix. The lock taken on the
    // second tells them apart, not the words in the names.
    Put("TABELA/.PROBA.DAT.dead01", "left by a crash");
    Put("TABELA/.PROBA.DAT.live01", "being written");
    // Must stay alive across the load below; released earlier, this copy would look just like the
    // abandoned one.
    const platform::FileLock writing = platform::FileLock::Try(Path("TABELA/.PROBA.DAT.live01"));
    ASSERT_EQ(Run({"load", Path("proba.txt"), Path("TABELA/PROBA.DAT")}), 0) << err.str();
    EXPECT_FALSE(fs::exists(Path("TABELA/.PROBA.DAT.dead01")));
    EXPECT_TRUE(fs::exists(Path("TABELA/.PROBA.DAT.live01")));
}

// What is not a regular file, or is larger than any table, is refused at once and
// without reading it: a FIFO would block the tool for ever, a device would grow it without
// end. A FIFO or a device as load's target is not written into either.
TEST_F(TableCommands, ToolsRefuseFifosDevicesAndHugeFilesAtOnce) {
    ASSERT_EQ(::mkfifo(Path("TABELA/FIFO.DAT").c_str(), 0644), 0);
    // A device behind a link with a table's name has to be refused just as /dev/zero given
    // directly.
    fs::create_symlink("/dev/zero", Path("TABELA/NULA.DAT"));
    // Creates the empty file that resize_file then stretches to 1 GiB.
    std::ofstream(Path("TABELA/VELIKA.DAT"));
    fs::resize_file(Path("TABELA/VELIKA.DAT"), std::uintmax_t{1} << 30);  // sparse: no disk taken
    Put("TABELA/REF.DAT", GeneralTable({"KONEC"}));
    ASSERT_EQ(Run({"dump", Path("TABELA/REF.DAT")}), 0);
    Put("ref.txt", out.str());
    struct Case {
        std::vector<std::string> args;
        std::string refused;  // the file named in the refusal
        const char* why;
    };
    std::vector<Case> cases;
    // Each of the four inputs is tried in every place a tool reads a table or text from: dump,
    // check, run, either side of compare, and load, which makes 24 cases. Two more below use them
    // as load's target.
    for (const std::string& input : {Path("TABELA/FIFO.DAT"), std::string("/dev/zero"), Path("TABELA/NULA.DAT"),
                                     Path("TABELA/VELIKA.DAT")}) {
        const char* why = input == Path("TABELA/VELIKA.DAT") ? "too large for a table" : "not a regular file";
        for (const char* tool : {"dump", "check", "run"}) cases.push_back({{tool, input}, input, why});
        cases.push_back({{"compare", input, Path("TABELA/REF.DAT")}, input, why});
        cases.push_back({{"compare", Path("TABELA/REF.DAT"), input}, input, why});
        cases.push_back({{"load", input, Path("TABELA/NOVA.DAT")}, input, why});
    }
    cases.push_back({{"load", Path("ref.txt"), Path("TABELA/FIFO.DAT")}, Path("TABELA/FIFO.DAT"), "not a regular file"});
    cases.push_back({{"load", Path("ref.txt"), Path("TABELA/NULA.DAT")}, Path("TABELA/NULA.DAT"), "not a regular file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args.back());
        EXPECT_EQ(Run(c.args), 2);
        // Searched for rather than compared whole, because each tool puts its own beginning before
        // the refusal.
        EXPECT_NE(err.str().find(c.refused + ": " + c.why + "\n"), std::string::npos) << err.str();
    }
    // No refused load made its target, and the FIFO and the link were not replaced by regular
    // files.
    EXPECT_FALSE(fs::exists(Path("TABELA/NOVA.DAT")));
    EXPECT_TRUE(fs::is_fifo(Path("TABELA/FIFO.DAT")));
    EXPECT_TRUE(fs::is_symlink(Path("TABELA/NULA.DAT")));

    // In a class folder the FIFO is one student that cannot be run; the others are compared.
    fs::create_directories(Path("RAZRED"));
    ASSERT_EQ(Run({"load", Path("ref.txt"), Path("RAZRED/ANA.DAT")}), 0) << err.str();
    ASSERT_EQ(::mkfifo(Path("RAZRED/BOR.DAT").c_str(), 0644), 0);
    // Exit 1, not 2: one student's unreadable table is a result of the class comparison, while the
    // same file given alone is an error.
    EXPECT_EQ(Run({"compare", Path("TABELA/REF.DAT"), Path("RAZRED")}), 1);
    EXPECT_EQ(out.str().rfind("ANA.DAT: agrees\nBOR.DAT: cannot be run: cannot read " + Path("RAZRED/BOR.DAT") +
                                  ": not a regular file\n",
                              0),
              0u)
        << out.str();
}

// Each student's line leaves the tool when it is written, so that what was said of the
// students before is never lost in a buffer when a later one takes long or fails.
TEST_F(TableCommands, AClassComparisonFlushesEachStudentsLine) {
    // A stream buffer that records how much had been written at each flush.
    struct Recording : std::stringbuf {
        // Holds the number of bytes written so far at each flush, in the order of the flushes.
        std::vector<std::size_t> flushedAt;
        // std::flush and std::endl on the stream end up here. The base class would do nothing,
        // since a string buffer has nowhere to send its bytes.
        int sync() override {
            flushedAt.push_back(str().size());
            return 0;
        }
    };
    Put("TABELA/REF.DAT", GeneralTable({"KONEC"}));
    ASSERT_EQ(Run({"dump", Path("TABELA/REF.DAT")}), 0);
    Put("ref.txt", out.str());
    fs::create_directories(Path("RAZRED"));
    for (const char* student : {"RAZRED/ANA.DAT", "RAZRED/BOR.DAT", "RAZRED/CENE.DAT"})
        ASSERT_EQ(Run({"load", Path("ref.txt"), Path(student)}), 0) << err.str();
    // Both tools that take several tables are held to this. The end row leaves relay 1 on, so
    // check has a line to write for each file too.
    for (const char* tool : {"compare", "check"}) {
        SCOPED_TRACE(tool);
        Recording recorded;
        std::ostream output(&recorded);
        // Separate from the fixture's streams, because this test calls RunTool directly with the
        // recording stream.
        std::ostringstream errors;
        const std::vector<std::string> args =
            std::string(tool) == "compare"
                ? std::vector<std::string>{tool, Path("TABELA/REF.DAT"), Path("RAZRED")}
                : std::vector<std::string>{tool, Path("RAZRED/ANA.DAT"), Path("RAZRED/BOR.DAT"), Path("RAZRED/CENE.DAT")};
        RunTool(args, output, errors);
        // Offsets just past each newline, the size the text has if a flush directly follows the
        // line: for "ab\n" the newline is at 2 and the recorded size is 3.
        std::vector<std::size_t> lineEnds;
        const std::string text = recorded.str();
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            lineEnds.push_back(at + 1);
        EXPECT_GE(lineEnds.size(), 3u) << text;
        // For compare this drops the summary, for check the last file's line.
        lineEnds.pop_back();  // what follows the last student's line may wait for the end
        for (std::size_t end : lineEnds)
            EXPECT_NE(std::find(recorded.flushedAt.begin(), recorded.flushedAt.end(), end), recorded.flushedAt.end())
                << "flushed after " << end << " bytes of\n" << text;
    }
}

// Through a link the file it names is replaced; its permissions stay.
TEST_F(TableCommands, LoadKeepsTheTargetsModeAndWritesThroughALink) {
    Put("TABELA/PROBA.DAT", GeneralTable({"KONEC"}));
    ASSERT_EQ(Run({"dump", Path("TABELA/PROBA.DAT")}), 0);
    Put("proba.txt", out.str());
    // Exists before the load, so that there is a mode to keep; it is then narrowed to the owner,
    // which a newly made file would not normally be.
    Put("TABELA/ZASEBNA.DAT", "old");
    fs::permissions(Path("TABELA/ZASEBNA.DAT"), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(Run({"load", Path("proba.txt"), Path("TABELA/ZASEBNA.DAT")}), 0) << err.str();
    EXPECT_EQ(fs::status(Path("TABELA/ZASEBNA.DAT")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Get("TABELA/ZASEBNA.DAT"), GeneralTable({"KONEC"}));

    fs::create_symlink(Path("TABELA/ZASEBNA.DAT"), Path("TABELA/POVEZAVA.DAT"));
    // Puts different bytes back, since the first load has already written the table; otherwise the
    // check below would pass even if nothing went through the link.
    Put("TABELA/ZASEBNA.DAT", "old");
    ASSERT_EQ(Run({"load", Path("proba.txt"), Path("TABELA/POVEZAVA.DAT")}), 0) << err.str();
    EXPECT_TRUE(fs::is_symlink(Path("TABELA/POVEZAVA.DAT")));
    EXPECT_EQ(Get("TABELA/ZASEBNA.DAT"), GeneralTable({"KONEC"}));

    // A link to a missing file is refused instead of creating that file or replacing the link.
    fs::create_symlink(Path("TABELA/NI.DAT"), Path("TABELA/PRAZNA.DAT"));
    EXPECT_EQ(Run({"load", Path("proba.txt"), Path("TABELA/PRAZNA.DAT")}), 2);
    EXPECT_EQ(err.str(), "dronvik load: cannot write " + Path("TABELA/PRAZNA.DAT") + ": it is a symbolic link to " +
                             Path("TABELA/NI.DAT") + ", which does not exist\n");
    EXPECT_TRUE(fs::is_symlink(Path("TABELA/PRAZNA.DAT")));
    EXPECT_FALSE(fs::exists(Path("TABELA/NI.DAT")));
    std::vector<std::string> names = FilesIn("TABELA");
    std::sort(names.begin(), names.end());
    // The full sorted list also shows that none of the loads left a temporary copy behind.
    EXPECT_EQ(names, (std::vector<std::string>{"POVEZAVA.DAT", "PRAZNA.DAT", "PROBA.DAT", "ZASEBNA.DAT"}));
}

// The sample tables the first start installs must load and pass the check.
TEST_F(TableCommands, SampleTablesLoadAndPassTheCheck) {
    // Collects the kinds met, so that an empty samples folder or a missing kind fails the test
    // instead of passing with nothing checked.
    std::set<std::string> kinds;
    for (const auto& text : fs::recursive_directory_iterator(DRONVIK_SAMPLES_DIR)) {
        if (text.path().extension() != ".txt") continue;
        // The sample's parent folder names its kind, and the table goes into the folder of the
        // same name; elsewhere load would warn and the empty err check would fail.
        const std::string kind = text.path().parent_path().filename();
        kinds.insert(kind);
        // One name for all samples of a kind, so a later sample replaces an earlier one.
        const std::string table = kind + "/SAMPLE.DAT";
        SCOPED_TRACE(text.path().string());
        ASSERT_EQ(Run({"load", text.path().string(), Path(table)}), 0) << err.str();
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(Run({"check", Path(table)}), 0) << out.str();
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"TABELA", "SEMAFOR", "MERITVE"}));
}

// --- run --------------------------------------------------------------------------

std::vector<std::string> Lines(const std::string& text) {
    // getline drops the newline, and one at the very end adds no empty line, so the size is the
    // number of lines written.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    // getline reports no empty cell after a final comma: "1,2," would give two cells. This adds
    // the third.
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    return cells;
}

// Turns a converter byte, 0 to 255, into volts of 0 to 12 with the two decimals of the log: 43
// gives 43 * 12 / 255 = 2.0235, written "2.02".
std::string Volts(unsigned byte) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", byte * 12.0 / 255);
    return text;
}

// A CSV log by its header: one map of column to cell per line.
using LogLine = std::map<std::string, std::string>;
std::vector<LogLine> ParseLog(const std::string& csv, char separator = ',') {
    const auto lines = Lines(csv);
    std::vector<LogLine> parsed;
    // Without a header line there are no columns to name, and an empty log gives an empty list.
    if (lines.empty()) return parsed;
    // Splits at every separator, quoted or not.
    const auto split = [separator](const std::string& line) {
        std::vector<std::string> cells;
        std::string cell;
        for (char c : line) {
            if (c == separator) cells.push_back(std::exchange(cell, {}));
            else cell += c;
        }
        // The last cell is added even when empty, so "a,," gives three cells and the count still
        // matches the header.
        cells.push_back(cell);
        return cells;
    };
    const auto header = split(lines[0]);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto cells = split(lines[i]);
        EXPECT_EQ(cells.size(), header.size()) << lines[i];
        LogLine line;
        // Both sizes bound the loop: a line of the wrong length has been reported by the EXPECT
        // above and must not be read past its end.
        for (std::size_t k = 0; k < header.size() && k < cells.size(); ++k) line[header[k]] = cells[k];
        parsed.push_back(line);
    }
    return parsed;
}

// The signal columns a run should log, worked out from the card's trace alone: every read
// of the inputs starts a row; the row's columns are the latches when the next row starts.
std::vector<LogLine> LogFromTrace(const std::string& trace, const std::string& kind) {
    std::vector<LogLine> rows;
    // The state of the card as the trace unfolds. All start at 0 and keep their value from row to
    // row, as latches do, until the trace changes them.
    unsigned outputsLow = 0, outputsHigh = 0, relays = 0, dac = 0, inputs = 0;
    std::string adc;
    // Bit k goes to column k + 1: inputs of 0x01 set V1 to "1" and leave V2 onwards at "0".
    const auto bits = [](LogLine& row, const std::string& prefix, int count, unsigned value) {
        for (int k = 0; k < count; ++k) row[prefix + std::to_string(k + 1)] = (value >> k & 1) ? "1" : "0";
    };
    // Fills in the latest row from the current state. It has to run before a new row changes
    // `inputs` and `adc`, or the finished row would get its successor's values. Before the first
    // row there is nothing to fill.
    const auto closeRow = [&] {
        if (rows.empty()) return;
        auto& row = rows.back();
        // The second output port supplies bits 8 and up, so its lowest bit becomes I9.
        const unsigned pins = outputsLow | outputsHigh << 8;
        if (kind == "TABELA") {
            bits(row, "V", 8, inputs);
            bits(row, "I", 12, pins);
            // Relays sit in the upper four bits of their port: a value of 0x10 is R1, 0x80 is R4.
            bits(row, "R", 4, relays >> 4);
        } else if (kind == "SEMAFOR") {
            bits(row, "V", 4, inputs);
            // The second light's lamps are each one bit above the first's. The two ZE lamps, bits
            // 8 and 9, come from the second output port.
            const std::pair<const char*, int> lamps[] = {{"RD1", 0}, {"RU1", 4}, {"ZE1", 8},
                                                          {"RD2", 1}, {"RU2", 5}, {"ZE2", 9}};
            for (const auto& [name, bit] : lamps) row[name] = (pins >> bit & 1) ? "1" : "0";
        } else {
            bits(row, "V", 2, inputs);
            bits(row, "R", 2, relays >> 4);
        }
        // A traffic-light log has no converter columns, so adding them here would make every row
        // differ.
        if (kind != "SEMAFOR") {
            row["D/A [V]"] = Volts(dac);
            row["A/D [V]"] = adc;
        }
    };
    for (const std::string& line : Lines(trace)) {
        const auto cells = Split(line);  // ms,in|out,0xPORT,0xVALUE
        const auto port = static_cast<unsigned>(std::stoi(cells[2], nullptr, 16));
        // Base 16 accepts the 0x prefix the trace writes.
        const auto value = static_cast<unsigned>(std::stoi(cells[3], nullptr, 16));
        // Reading the inputs marks the start of a row. The order matters: finish the previous row
        // with the old state, add the new one with its time, then take over the value read.
        if (cells[1] == "in" && port == 0x252) {
            closeRow();
            char time[16];
            // The trace counts milliseconds and the log shows seconds to three places: 9 becomes
            // "0.009".
            std::snprintf(time, sizeof time, "%.3f", std::stoi(cells[0]) / 1000.0);
            rows.push_back({{"time [s]", time}});
            inputs = value;
            // A reading belongs to the row in which it was taken; a row without one keeps an empty
            // A/D cell.
            adc.clear();
        } else if (cells[1] == "in" && port == 0x250) {
            // If a row reads the converter more than once, its last reading stays.
            adc = Volts(value);
        } else if (cells[1] == "out") {
            // The D/A value is not among the cleared latches and carries on.
            if (port == 0x243) outputsLow = outputsHigh = relays = 0;  // a mode word clears the latches
            if (port == 0x240) outputsLow = value;
            if (port == 0x241) outputsHigh = value;
            if (port == 0x242) relays = value;
            if (port == 0x251) dac = value;
        }
    }
    // No further read of the inputs closes the last row, so the end of the trace does.
    closeRow();
    return rows;
}

// One run of a sample with its options and the path it should take through the table, rows counted
// from 1 as in the log.
struct SampleRun {
    const char* sample;  // below data/samples
    std::vector<std::string> options;
    std::vector<int> rows;  // the rows executed, in order
};

TEST_F(TableCommands, RunLogsAgreeWithTheCardTrace) {
    // The same sample with other inputs takes another path, so the lists pin calls, conditions and
    // the jump to the end row: 5 closes both runs of CRPALKA, 3 both of PREHOD.
    const SampleRun runs[] = {
        {"TABELA/CRPALKA.txt", {"--stop-at", "12"}, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 5}},
        // A level above 4.1 V calls the mixer; the alarm button holds input 1.
        {"TABELA/CRPALKA.txt", {"--adc", "6", "--inputs", "01", "--stop-at", "12"}, {1, 2, 3, 6, 7, 4, 1, 2, 3, 6, 7, 5}},
        // Without the button row 2 is reached and passed over.
        {"SEMAFOR/PREHOD.txt", {"--for", "12"}, {1, 2, 1, 2, 1, 3}},
        {"SEMAFOR/PREHOD.txt", {"--inputs", "0x1", "--for", "20"}, {1, 2, 4, 5, 6, 7, 8, 1, 3}},
        {"MERITVE/KRIVULJA.txt", {"--adc", "3.3", "--for", "5"}, {1, 2, 3, 4, 5, 14}},
    };
    for (const SampleRun& run : runs) {
        const std::string kind = fs::path(run.sample).parent_path();
        SCOPED_TRACE(std::string(run.sample) + " " + std::to_string(run.options.size()));
        ASSERT_EQ(Run({"load", std::string(DRONVIK_SAMPLES_DIR) + "/" + run.sample, Path(kind + "/RUN.DAT")}), 0);
        // Log and trace come from one and the same run; two runs would not prove that they belong
        // together.
        std::vector<std::string> args = {"run", Path(kind + "/RUN.DAT"), "--log", Path("run.csv"), "--trace", Path("trace.csv")};
        args.insert(args.end(), run.options.begin(), run.options.end());
        ASSERT_EQ(Run(args), 0) << err.str();

        const auto log = ParseLog(Get("run.csv"));
        const auto expected = LogFromTrace(Get("trace.csv"), kind);
        // An ASSERT, because the loop indexes the log by the number of expected rows.
        ASSERT_EQ(log.size(), expected.size());
        std::vector<int> rows;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // A copy, since the columns the trace cannot supply are erased before the comparison.
            // The row number has to be read before that.
            LogLine signals = log[i];
            rows.push_back(std::stoi(signals["row"]));
            for (const char* unknown : {"row", "comment", "ran"}) signals.erase(unknown);  // the trace knows none
            EXPECT_EQ(signals, expected[i]) << "line " << i + 2;
        }
        EXPECT_EQ(rows, run.rows);
    }
}

// The header pins the columns: one per signal, named as the table's columns.
TEST_F(TableCommands, RunLogHasAColumnPerSignalOfTheKind) {
    // Whole header lines are compared, so a column moved, renamed or added fails here even where
    // the values would still agree.
    const std::pair<const char*, const char*> kinds[] = {
        {"TABELA/CRPALKA.txt",
         "time [s],row,comment,V1,V2,V3,V4,V5,V6,V7,V8,I1,I2,I3,I4,I5,I6,I7,I8,I9,I10,I11,I12,R1,R2,R3,R4,"
         "D/A [V],A/D [V],ran"},
        {"SEMAFOR/PREHOD.txt", "time [s],row,comment,V1,V2,V3,V4,RD1,RU1,ZE1,RD2,RU2,ZE2,ran"},
        {"MERITVE/KRIVULJA.txt", "time [s],row,comment,V1,V2,R1,R2,D/A [V],A/D [V],ran"},
    };
    for (const auto& [sample, header] : kinds) {
        const std::string kind = fs::path(sample).parent_path();
        ASSERT_EQ(Run({"load", std::string(DRONVIK_SAMPLES_DIR) + "/" + sample, Path(kind + "/RUN.DAT")}), 0);
        // Without --log the log goes to standard output, where the next line reads it.
        ASSERT_EQ(Run({"run", Path(kind + "/RUN.DAT"), "--for", "1"}), 0) << err.str();
        EXPECT_EQ(Lines(out.str())[0], header);
    }
}

TEST_F(TableCommands, RunLogNamesEachRowByItsComment) {
    ASSERT_EQ(Run({"load", std::string(DRONVIK_SAMPLES_DIR) + "/SEMAFOR/PREHOD.txt", Path("SEMAFOR/PREHOD.DAT")}), 0);
    // The end at 3 s does not cut the first row short: it runs its time out, and the end row
    // starts at 5.054 s. Row 2 lies between them but is not logged.
    ASSERT_EQ(Run({"run", Path("SEMAFOR/PREHOD.DAT"), "--for", "3"}), 0) << err.str();
    EXPECT_EQ(out.str(),
              "time [s],row,comment,V1,V2,V3,V4,RD1,RU1,ZE1,RD2,RU2,ZE2,ran\n"
              "0.009,1,AVTOMOBILI ZELENA,0,0,0,0,0,0,1,1,0,0,1\n"
              "5.054,3,KONEC,0,0,0,0,0,0,0,0,0,0,1\n");
}

// What a spreadsheet in a Slovene locale opens directly: semicolons, decimal commas and a
// byte-order mark, and a comment holding a semicolon quoted.
TEST_F(TableCommands, RunLogInTheSloveneStyle) {
    ASSERT_EQ(Run({"load", std::string(DRONVIK_SAMPLES_DIR) + "/MERITVE/KRIVULJA.txt", Path("MERITVE/KRIVULJA.DAT")}), 0);
    ASSERT_EQ(Run({"run", Path("MERITVE/KRIVULJA.DAT"), "--adc", "3.3", "--for", "2", "--csv", "sl"}), 0) << err.str();
    const std::string csv = out.str();
    // The byte-order mark has to be cut off before parsing, or it would become part of the first
    // column's name and the lookup of "time [s]" would fail.
    ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    const auto log = ParseLog(csv.substr(3), ';');
    ASSERT_GE(log.size(), 2u);
    // The comma at position 1 shows a single digit of whole seconds, as in "0,009".
    EXPECT_EQ(log[0].at("time [s]").find(','), 1u);
    // 3.3 V is converter step 70 of 255, and 70 * 12 / 255 = 3.294 is shown as 3,29.
    EXPECT_EQ(log[1].at("A/D [V]"), "3,29");
    EXPECT_EQ(Run({"run", Path("MERITVE/KRIVULJA.DAT"), "--csv", "de"}), 2);
    EXPECT_EQ(err.str(), "dronvik run: --csv: not plain or sl: de\n");
}

// Rows whose conditions fail stay in the log, marked as not run, so that it shows every
// row the runner went through; the subroutine's first row goes by its name in the file.
TEST_F(TableCommands, RunLogFollowsSubroutineCallsAndReturns) {
    // Builds one row's bytes; by default it has no condition on input 1 and takes no time.
    const auto row = [](std::string_view comment, std::string_view input1 = {}, double seconds = 0) {
        tables::GeneralRow general;
        general.SetText(tables::GeneralField::Komentar, comment);
        general.SetText(tables::GeneralField::V1, input1);
        general.SetValue(tables::GeneralField::Cas, seconds);
        return std::string(general.bytes.begin(), general.bytes.end());
    };
    // Rows 1 to 3 are the main part: the call, a row that needs input 1, and the end. Rows 4 to 6
    // are the subroutine, whose one timed row lasts 1 s.
    Put("TABELA/KLIC.DAT", std::string(tables::kGeneralTable.FileHeader) + row("#SUB") + row("POGOJ", "1") +
                               row("KONEC") + row("#SUB") + row("V SUB", {}, 1.0) + row("#KONEC"));
    // The key comes during the second pass's timed row; its return then finds the key.
    ASSERT_EQ(Run({"run", Path("TABELA/KLIC.DAT"), "--stop-at", "1.5"}), 0) << err.str();

    // The three columns that tell the path; the defaulted comparison lets whole lists be compared
    // at once.
    struct Logged {
        std::string row, comment, ran;
        bool operator==(const Logged&) const = default;
    };
    std::vector<Logged> logged;
    for (const LogLine& line : ParseLog(out.str())) logged.push_back({line.at("row"), line.at("comment"), line.at("ran")});
    // Row 6, the return, has no line of its own in the log.
    const std::vector<Logged> expected = {
        {"1", "#SUB", "1"}, {"4", "#SUB", "1"}, {"5", "V SUB", "1"}, {"2", "POGOJ", "0"},
        {"1", "#SUB", "1"}, {"4", "#SUB", "1"}, {"5", "V SUB", "1"}, {"3", "KONEC", "1"},
    };
    EXPECT_EQ(logged, expected);
}

// A table longer than a 16-bit counter: the rows past 65,535 keep their own numbers.
TEST_F(TableCommands, RunLogNumbersRowsPast65535) {
    std::string table(tables::kGeneralTable.FileHeader);
    tables::GeneralRow plain, end;
    end.SetText(tables::GeneralField::Komentar, "KONEC");
    // The end row becomes row 70,001. A 16-bit counter would wrap and report 70001 - 65536 = 4465.
    for (int r = 0; r < 70'000; ++r) table.append(plain.bytes.begin(), plain.bytes.end());
    table.append(end.bytes.begin(), end.bytes.end());
    Put("TABELA/DOLGA.DAT", table);
    // The key at once: the run's first row start looks for the end row, the last one.
    ASSERT_EQ(Run({"run", Path("TABELA/DOLGA.DAT"), "--for", "0"}), 0) << err.str();
    const auto log = ParseLog(out.str());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.back().at("row"), "70001");
    EXPECT_EQ(log.back().at("comment"), "KONEC");
}

// Points go only where --points says; the table's folder stays as it was.
TEST_F(TableCommands, MeasurementRunWritesItsPointsWhereTheOptionSays) {
    ASSERT_EQ(Run({"load", std::string(DRONVIK_SAMPLES_DIR) + "/MERITVE/KRIVULJA.txt", Path("MERITVE/KRIVULJA.DAT")}), 0);
    ASSERT_EQ(Run({"run", Path("MERITVE/KRIVULJA.DAT"), "--adc", "2.5", "--for", "3", "--log", Path("run.csv"),
                   "--points", Path("points.csv")}),
              0)
        << err.str();
    // Neither the points nor the log were put beside the table.
    EXPECT_EQ(FilesIn("MERITVE"), std::vector<std::string>{"KRIVULJA.DAT"});
    const auto points = Lines(Get("points.csv"));
    ASSERT_GT(points.size(), 100u);
    EXPECT_EQ(points[0], "time [s],adc [V],dac [V]");
    // The key at 3 s comes during the step to 2 V; the end row measures nothing.
    const auto first = Split(points[1]), last = Split(points.back());
    // The card's converter works in steps, so the expected value goes through a byte as well: 2.5
    // V is step 53, shown as 2.49.
    EXPECT_EQ(first[1], Volts(cardsim::VoltsToByte(2.5)));
    EXPECT_EQ(first[2], Volts(card::CalibratedDac(0)));
    // Integer arithmetic on purpose: 2 * 255 / 12 is 42, not 42.5, before the calibration is
    // applied.
    EXPECT_EQ(last[2], Volts(card::CalibratedDac(2 * 255 / 12)));

    // Another kind of table has no points to write, and the option is refused instead of ignored.
    Put("TABELA/PROBA.DAT", GeneralTable({"KONEC"}, false));
    EXPECT_EQ(Run({"run", Path("TABELA/PROBA.DAT"), "--points", Path("points.csv")}), 2);
    EXPECT_EQ(err.str(), "dronvik run: --points: only a measurement table (MERITVE) has points\n");
}

// A damaged measurement row of years would measure for years: run and a class's compare
// refuse it at once (the test's time limit fails a run that measures it).
TEST_F(TableCommands, ADamagedMeasuringPhaseIsRefusedAtOnce) {
    // One timed row with relay 1 on and the end row. The two tables made from it differ in the
    // time alone, so the time alone explains the refusal.
    const auto table = [](double seconds) {
        tables::MeasurementRow timed, end;
        timed.SetValue(tables::MeasurementField::Cas, seconds);
        timed.SetText(tables::MeasurementField::R1, "1");
        end.SetText(tables::MeasurementField::Komentar, "KONEC");
        std::string bytes(tables::kMeasurementTable.FileHeader);
        for (const auto& row : {timed, end}) bytes.append(row.bytes.begin(), row.bytes.end());
        return bytes;
    };
    Put("MERITVE/REF.DAT", table(1));
    fs::create_directories(Path("RAZRED"));
    // 6e7 s is nearly 700 days.
    Put("RAZRED/ANA.DAT", table(6e7));
    const std::string message = Path("RAZRED/ANA.DAT") +
                                ":1: ČAS 60000000.0 does not fit the field, which holds -9.9 to 99.9: a measuring phase "
                                "that long cannot be run";
    EXPECT_EQ(Run({"run", Path("RAZRED/ANA.DAT"), "--for", "1"}), 2);
    EXPECT_EQ(err.str(), "dronvik run: " + message + "\n");
    // In a class the refusal becomes that student's line and exit 1, with the same wording that
    // run gives on standard error.
    EXPECT_EQ(Run({"compare", Path("MERITVE/REF.DAT"), Path("RAZRED"), "--for", "1"}), 1);
    EXPECT_EQ(out.str(), "ANA.DAT: cannot be run: " + message +
                             "\n1 table: 0 agree, 0 differ, 1 cannot be run; compared tick for tick\n");
    // The same table with 1 s runs, so its shape is not what was refused.
    EXPECT_EQ(Run({"run", Path("MERITVE/REF.DAT"), "--for", "1"}), 0) << err.str();
}

// Every value out of its range is refused alike, saying the range.
TEST_F(TableCommands, RunRefusesBadOptions) {
    Put("TABELA/PROBA.DAT", GeneralTable({"KONEC"}, false));
    // Covers what a lenient number parser would let through: nan, inf, hexadecimal floats, a bare
    // exponent and a decimal comma. Messages repeat the value as typed, so 2e6 is not rewritten as
    // 2000000.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--for", "x"}, "--for: not a number: x"},
        {{"--for", "-1"}, "--for: -1 is out of range: 0 to 1000000 s"},
        {{"--stop-at", "2e6"}, "--stop-at: 2e6 is out of range: 0 to 1000000 s"},
        {{"--for", "nan"}, "--for: not a number: nan"},
        {{"--for", "inf"}, "--for: not a number: inf"},
        {{"--for", "1e"}, "--for: not a number: 1e"},
        {{"--stop-at", "-INF"}, "--stop-at: not a number: -INF"},
        {{"--adc", "nan"}, "--adc: not a number: nan"},
        {{"--adc", "0x1p3"}, "--adc: not a number: 0x1p3"},
        {{"--inputs", "1FF"}, "--inputs: not 00 to FF (hex, bit k-1 = input k): 1FF"},
        {{"--inputs", "zz"}, "--inputs: not 00 to FF (hex, bit k-1 = input k): zz"},
        {{"--adc", "1,5"}, "--adc: not a number: 1,5"},
        {{"--adc", "20"}, "--adc: 20 is out of range: 0 to 12 V"},
        {{"--adc", "-1"}, "--adc: -1 is out of range: 0 to 12 V"},
        {{"--adc=12.5"}, "--adc: 12.5 is out of range: 0 to 12 V"},
    };
    for (const auto& [options, message] : cases) {
        std::vector<std::string> args = {"run", Path("TABELA/PROBA.DAT")};
        args.insert(args.end(), options.begin(), options.end());
        EXPECT_EQ(Run(args), 2) << options[0];
        EXPECT_EQ(err.str(), "dronvik run: " + message + "\n");
    }
    // The limits themselves are allowed: 12 V and, below, 1e6 s. Exponents are accepted as well.
    EXPECT_EQ(Run({"run", Path("TABELA/PROBA.DAT"), "--adc", "12", "--for", "0"}), 0) << err.str();
    // The scenario stops at 0 s, so the run with the largest --for ends at once.
    Put("stop.txt", "0 stop\n");
    EXPECT_EQ(Run({"run", Path("TABELA/PROBA.DAT"), "--adc", "1.2e1", "--for", "1e6", "--scenario", Path("stop.txt")}), 0)
        << err.str();
    EXPECT_EQ(Run({"run", Path("TABELA/NI.DAT")}), 2);
}

// A slip of tab completion must not put a log over a table: an output onto an input, a
// file with a table header or one a workbench holds is refused before the run.
TEST_F(TableCommands, RunOutputsNeverReplaceATable) {
    const std::string table = GeneralTable({"KONEC"}, false);
    Put("TABELA/PROBA.DAT", table);
    Put("TABELA/DRUGA.DAT", table);
    // Has no table header; the lock taken below is what marks it as a table in use.
    Put("TABELA/ODPRTA.DAT", "open in a workbench");
    Put("stop.txt", "0 stop\n");
    // Leads to the table being run under a harmless name, so comparing path texts alone would miss
    // it.
    fs::create_symlink(Path("TABELA/PROBA.DAT"), Path("link.csv"));
    const platform::FileLock workbench = platform::FileLock::Try(Path("TABELA/ODPRTA.DAT"));
    ASSERT_EQ(workbench.state(), platform::FileLock::State::Held);
    // The last case also shows the order of the checks: --points does not suit this kind of table
    // either, yet the file it would replace is reported first.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--log", Path("TABELA/PROBA.DAT")}, "--log: " + Path("TABELA/PROBA.DAT") + " would replace the table run"},
        {{"--trace", Path("link.csv")}, "--trace: " + Path("link.csv") + " would replace the table run"},
        {{"--log", Path("stop.txt")}, "--log: " + Path("stop.txt") + " would replace the scenario"},
        {{"--trace", Path("TABELA/DRUGA.DAT")}, "--trace: " + Path("TABELA/DRUGA.DAT") + " would replace a table"},
        {{"--points", Path("TABELA/ODPRTA.DAT")},
         "--points: " + Path("TABELA/ODPRTA.DAT") + " would replace a table: a workbench has it open"},
    };
    for (const auto& [options, message] : cases) {
        // The scenario is given in each case, which makes stop.txt an input that --log may not
        // overwrite.
        std::vector<std::string> args = {"run", Path("TABELA/PROBA.DAT"), "--scenario", Path("stop.txt")};
        args.insert(args.end(), options.begin(), options.end());
        EXPECT_EQ(Run(args), 2) << options[1];
        EXPECT_EQ(err.str(), "dronvik run: " + message + "\n");
        EXPECT_EQ(out.str(), "");
    }
    // All four files still hold their own bytes, so no refused run had opened its output.
    EXPECT_EQ(Get("TABELA/PROBA.DAT"), table);
    EXPECT_EQ(Get("TABELA/DRUGA.DAT"), table);
    EXPECT_EQ(Get("stop.txt"), "0 stop\n");
    EXPECT_EQ(Get("TABELA/ODPRTA.DAT"), "open in a workbench");
    // An earlier log, or a device, is written as before.
    Put("old.csv", "an earlier log");
    EXPECT_EQ(Run({"run", Path("TABELA/PROBA.DAT"), "--for", "0", "--log", Path("old.csv"), "--trace", "/dev/null"}), 0)
        << err.str();
    EXPECT_EQ(Get("old.csv").rfind("time [s],", 0), 0u);
}

// --- scenarios and grading -------------------------------------------------------------

// The pump sample under a scenario: the level falls, then the alarm button is held.
const std::string kLevelThenAlarm = "# level low, then the alarm\n0 adc 2\n2.5 inputs 01\n6 stop\n";

TEST_F(TableCommands, RunPlaysAScenarioAtItsTimes) {
    ASSERT_EQ(Run({"load", std::string(DRONVIK_SAMPLES_DIR) + "/TABELA/CRPALKA.txt", Path("TABELA/CRPALKA.DAT")}), 0);
    Put("scenario.txt", kLevelThenAlarm);
    // --for is set far beyond the scenario's own stop, so that the two cannot be confused.
    ASSERT_EQ(Run({"run", Path("TABELA/CRPALKA.DAT"), "--scenario", Path("scenario.txt"), "--for", "100"}), 0) << err.str();
    const auto log = ParseLog(out.str());
    ASSERT_FALSE(log.empty());
    for (const LogLine& line : log) {
        const double seconds = std::stod(line.at("time [s]"));
        // The switch is read as set from 2.5 s on; the stop at 6 s ends the run, not --for.
        EXPECT_EQ(line.at("V1"), seconds < 2.5 ? "0" : "1") << seconds;
        // A row that did not read the converter leaves this cell empty.
        if (!line.at("A/D [V]").empty()) {
            EXPECT_EQ(line.at("A/D [V]"), "2.02");  // 2 V is converter step 43 of 255
        }
        // The end row may start a little after 6 s, because the row under way runs its time out
        // first.
        EXPECT_LT(seconds, 7.0);
    }
    EXPECT_EQ(log.back().at("comment"), "KONEC");

    Put("bad.txt", "0 adc 2\n\n1 inputs 100\n");
    EXPECT_EQ(Run({"run", Path("TABELA/CRPALKA.DAT"), "--scenario", Path("bad.txt")}), 2);
    EXPECT_EQ(err.str(), Path("bad.txt") + ":3: usage: inputs HEX (00 to FF)\n");
    EXPECT_EQ(out.str(), "");
}

// A copy agrees; a table that leaves out one relay differs where that relay should come
// on; a table that cannot be run is exit 2; a folder gives a line for each student.
TEST_F(TableCommands, CompareGradesAgainstTheReference) {
    ASSERT_EQ(Run({"load", std::string(DRONVIK_SAMPLES_DIR) + "/TABELA/CRPALKA.txt", Path("TABELA/REF.DAT")}), 0);
    ASSERT_EQ(Run({"dump", Path("TABELA/REF.DAT")}), 0);
    std::string text = out.str();
    Put("ref.txt", text);
    // The first time of 1.0 leads to the row to change, and the skip of 70 characters passes the
    // cells before its relays.
    const std::size_t row2 = text.find(" 1.0 |");
    const std::size_t relay = text.find("| 1  |", row2 + 70);
    // The replacement is as wide as the cell, six characters, so the columns of the text stay
    // aligned.
    text.replace(relay, 6, "|    |");  // NIVO NIZEK without R1
    Put("student.txt", text);
    Put("scenario.txt", kLevelThenAlarm);
    fs::create_directories(Path("RAZRED"));
    ASSERT_EQ(Run({"load", Path("ref.txt"), Path("RAZRED/ANA.DAT")}), 0);
    ASSERT_EQ(Run({"load", Path("student.txt"), Path("RAZRED/BOR.DAT")}), 0);
    // Bytes that are no table, in a folder that names no kind: the refusal has to say both.
    Put("RAZRED/CENE.DAT", "not a table");
    // The summary below counts three tables, so this file was passed over and not reported as one
    // that cannot be run.
    Put("RAZRED/opomba.txt", "no table either, and not a .DAT");

    const std::string scenario = Path("scenario.txt");
    EXPECT_EQ(Run({"compare", Path("TABELA/REF.DAT"), Path("RAZRED/ANA.DAT"), "--scenario", scenario}), 0) << err.str();
    EXPECT_EQ(out.str(), "agree: 17 signals, tick for tick\n");
    // Both sides are in row 2 when they part, so the message names the same row twice and the
    // relay's two states.
    EXPECT_EQ(Run({"compare", Path("TABELA/REF.DAT"), Path("RAZRED/BOR.DAT"), "--scenario", scenario}), 1) << err.str();
    EXPECT_EQ(out.str(),
              "first difference at 2.036 s R1: reference 1 (row 2 NIVO NIZEK), student 0 (row 2 NIVO NIZEK)\n"
              "1 of 17 signals differ: R1 (tick for tick)\n");
    // Given alone, the broken table is exit 2; in the folder below it is one line of the result
    // and exit 1.
    EXPECT_EQ(Run({"compare", Path("TABELA/REF.DAT"), Path("RAZRED/CENE.DAT")}), 2);
    EXPECT_EQ(err.str().substr(0, 17), "dronvik compare: ");
    EXPECT_EQ(Run({"compare", Path("TABELA/NI.DAT"), Path("RAZRED/ANA.DAT")}), 2);
    EXPECT_EQ(err.str(), "dronvik compare: cannot read " + Path("TABELA/NI.DAT") + ": No such file or directory\n");

    EXPECT_EQ(Run({"compare", Path("TABELA/REF.DAT"), Path("RAZRED"), "--scenario", scenario}), 1) << err.str();
    // Students come in the order of their names, each with a line that can be understood alone,
    // then the totals.
    EXPECT_EQ(out.str(), "ANA.DAT: agrees\n"
                         "BOR.DAT: differs at 2.036 s R1: reference 1 (row 2 NIVO NIZEK), student 0 (row 2 NIVO "
                         "NIZEK); 1 of 17 signals differ: R1\n"
                         "CENE.DAT: cannot be run: " + Path("RAZRED/CENE.DAT") +
                             ": no table header, and not in a table folder (TABELA, SEMAFOR, MERITVE)\n"
                             "3 tables: 1 agree, 1 differ, 1 cannot be run; compared tick for tick\n");

    // Another kind of table cannot be compared.
    ASSERT_EQ(Run({"load", std::string(DRONVIK_SAMPLES_DIR) + "/SEMAFOR/PREHOD.txt", Path("SEMAFOR/PREHOD.DAT")}), 0);
    // Refused before any comparison, since the kinds have different signals.
    EXPECT_EQ(Run({"compare", Path("TABELA/REF.DAT"), Path("SEMAFOR/PREHOD.DAT")}), 2);
    EXPECT_EQ(err.str(), "dronvik compare: " + Path("SEMAFOR/PREHOD.DAT") +
                             ": a SEMAFOR table, the reference is a TABELA table\n");
}

// The charts of a run and of a comparison are written where asked, in either format.
TEST_F(TableCommands, RunAndCompareDrawTimingCharts) {
    ASSERT_EQ(Run({"load", std::string(DRONVIK_SAMPLES_DIR) + "/SEMAFOR/PREHOD.txt", Path("SEMAFOR/PREHOD.DAT")}), 0);
    ASSERT_EQ(Run({"run", Path("SEMAFOR/PREHOD.DAT"), "--for", "12", "--chart", Path("prehod.png")}), 0) << err.str();
    const platform::RgbImage chart = platform::ReadPng(Path("prehod.png"));
    EXPECT_EQ(chart.width, 1600);
    EXPECT_GT(chart.height, 150);
    // Comparing a table with itself agrees, and the chart is drawn all the same.
    ASSERT_EQ(Run({"compare", Path("SEMAFOR/PREHOD.DAT"), Path("SEMAFOR/PREHOD.DAT"), "--chart", Path("cmp.svg")}), 0);
    EXPECT_NE(Get("cmp.svg").find("student: "), std::string::npos);
    EXPECT_EQ(Run({"run", Path("SEMAFOR/PREHOD.DAT"), "--chart", Path("prehod.gif")}), 2);
    EXPECT_EQ(err.str(), "dronvik run: " + Path("prehod.gif") + ": a chart is a .png or a .svg file\n");
    EXPECT_EQ(out.str(), "");  // refused before the run
    // The chart's name is fine here; the folder as second operand is what is refused.
    EXPECT_EQ(Run({"compare", Path("SEMAFOR/PREHOD.DAT"), Path("SEMAFOR"), "--chart", Path("cmp.svg")}), 2);
    EXPECT_EQ(err.str(), "dronvik compare: --chart draws one student's table, not a folder of them\n");
}

}  // namespace
}  // namespace cli
