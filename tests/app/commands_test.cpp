/*
 * Drives the table command line in-process through RunTableCommand, with files in a temporary
 * folder and both output streams captured as strings. Dump turns a binary table into text, load
 * turns text back into a table, and check reports problems by row. Exit code 0 means success, 1
 * means that check found problems, and 2 means that the arguments or files could not be used.
 * Findings go to the output stream, while failures and warnings go to the error stream.
 */
#include "app/commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tables/rowrecord.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// A folder of its own with the three table folders, and the tools' output captured.
class TableCommands : public ::testing::Test {
protected:
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    TableCommands() : folder_(fs::temp_directory_path() / ("dronvik-commands-" + std::to_string(getpid()))) {
        for (const char* kind : {"TABELA", "SEMAFOR", "MERITVE"}) fs::create_directories(folder_ / kind);
    }
    ~TableCommands() override { fs::remove_all(folder_); }

    std::string Path(const std::string& relative) const { return (folder_ / relative).string(); }

    void Put(const std::string& relative, const std::string& bytes) const {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before a command reads it. Binary mode keeps line-end bytes as they are.
        std::ofstream(Path(relative), std::ios::binary) << bytes;
    }
    std::string Get(const std::string& relative) const {
        std::ifstream in(Path(relative), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::vector<std::string> FilesIn(const std::string& relative) const {
        std::vector<std::string> names;
        // The directory gives its entries in no fixed order, so a comparison with more than one
        // name would need sorting first.
        for (const auto& entry : fs::directory_iterator(folder_ / relative)) names.push_back(entry.path().filename());
        return names;
    }

    int Run(std::vector<std::string> args) {
        // Both streams are emptied first, so they hold the last command's text only. A test that
        // needs a dump must store it before the next Run.
        out.str({});
        err.str({});
        return RunTableCommand(args, out, err);
    }

    std::ostringstream out, err;

private:
    fs::path folder_;
};

// Rows with these comments, each switching relay 1 on when `relayOn`.
std::string GeneralTable(std::initializer_list<std::string_view> comments, bool relayOn = true) {
    std::string bytes(tables::kGeneralTable.FileHeader);
    for (std::string_view comment : comments) {
        tables::GeneralRow row;
        row.SetText(tables::GeneralField::Komentar, comment);
        if (relayOn) row.SetText(tables::GeneralField::R1, "1");
        // Rows follow the header directly, with nothing between them, so an empty list gives a
        // table of the header alone.
        bytes.append(row.bytes.begin(), row.bytes.end());
    }
    return bytes;
}

TEST_F(TableCommands, DumpThenLoadGivesTheSameFile) {
    // The repeated #A and the two end-like comments must come back as separate rows in the same
    // order, since the copy is compared byte for byte.
    const std::string table = GeneralTable({"#A", "KONEC", "#A", "#KONEC"});
    Put("TABELA/PROBA.DAT", table);
    ASSERT_EQ(Run({"dump", Path("TABELA/PROBA.DAT")}), 0) << err.str();
    Put("proba.txt", out.str());
    ASSERT_EQ(Run({"load", Path("proba.txt"), Path("TABELA/KOPIJA.DAT")}), 0) << err.str();
    EXPECT_EQ(Get("TABELA/KOPIJA.DAT"), table);
    EXPECT_EQ(err.str(), "");
}

TEST_F(TableCommands, AKindComesFromTheFolderWhenTheHeaderIsForeign) {
    // A full-length header of x bytes matches no kind and has no rows after it. The same bytes go
    // into two places, so only the folder can make the difference.
    std::string table(tables::kTrafficLightTable.HeaderLength, 'x');
    Put("SEMAFOR/TUJ.DAT", table);
    Put("TUJ.DAT", table);
    ASSERT_EQ(Run({"dump", Path("SEMAFOR/TUJ.DAT")}), 0);
    // The first line of a dump names the kind; with its line end it is 16 characters long.
    EXPECT_EQ(out.str().substr(0, 16), "dronvik SEMAFOR\n");
    EXPECT_EQ(Run({"dump", Path("TUJ.DAT")}), 2);
    EXPECT_NE(err.str().find("no table header, and not in a table folder"), std::string::npos);
    EXPECT_EQ(Run({"dump", Path("NI.DAT")}), 2);
    EXPECT_EQ(err.str(), Path("NI.DAT") + ": cannot be read\n");
}

TEST_F(TableCommands, MalformedTextNamesFileAndLineAndWritesNothing) {
    Put("TABELA/STARA.DAT", "old bytes");
    Put("bad.txt", "dronvik MERITVE\n; remark\nČAS | V1\n");
    EXPECT_EQ(Run({"load", Path("bad.txt"), Path("TABELA/STARA.DAT")}), 2);
    EXPECT_EQ(err.str().substr(0, Path("bad.txt").size() + 4), Path("bad.txt") + ":3: ");
    EXPECT_EQ(Get("TABELA/STARA.DAT"), "old bytes");
    // The old table being the only entry shows that the failed load left no partial or temporary
    // file beside it.
    EXPECT_EQ(FilesIn("TABELA"), std::vector<std::string>{"STARA.DAT"});
}

TEST_F(TableCommands, LoadKeepsToTheWorkbenchsNames) {
    Put("TABELA/PROBA.DAT", GeneralTable({"KONEC"}));
    ASSERT_EQ(Run({"dump", Path("TABELA/PROBA.DAT")}), 0);
    Put("proba.txt", out.str());
    // DEVETZNAK has nine letters, one more than a DOS file name allows. The next two fail on the
    // mixed-case extension and on a folder that does not exist.
    EXPECT_EQ(Run({"load", Path("proba.txt"), Path("TABELA/DEVETZNAK.DAT")}), 2);
    EXPECT_EQ(Run({"load", Path("proba.txt"), Path("TABELA/PROBA.Dat")}), 2);
    EXPECT_EQ(Run({"load", Path("proba.txt"), Path("NIKJER/PROBA.DAT")}), 2);
    EXPECT_EQ(err.str(), Path("NIKJER/PROBA.DAT") + ": cannot be written\n");
    // Another kind's folder is allowed, with a warning: the workbench would misread it.
    EXPECT_EQ(Run({"load", Path("proba.txt"), Path("SEMAFOR/PROBA.DAT")}), 0);
    EXPECT_NE(err.str().find("warning: a TABELA table in the folder of SEMAFOR tables"), std::string::npos);
}

TEST_F(TableCommands, CheckReportsByRowWithItsExitCode) {
    // With the relays off, the end row leaves nothing switched on and the table has no findings.
    Put("TABELA/CIST.DAT", GeneralTable({"KONEC"}, false));
    EXPECT_EQ(Run({"check", Path("TABELA/CIST.DAT")}), 0);
    EXPECT_EQ(out.str(), "");

    // Both rows switch relay 1 on here. Row 1 calls #A, and its own comment does not count as the
    // target, because the search covers only the rows below it. Row 2 ends the run with R1 still
    // on.
    Put("TABELA/NAPAKE.DAT", GeneralTable({"#A", "KONEC"}));
    EXPECT_EQ(Run({"check", Path("TABELA/NAPAKE.DAT")}), 1);
    const std::string file = Path("TABELA/NAPAKE.DAT");
    EXPECT_EQ(out.str(), file + ":1: call #A: no row of that name below it\n" + file +
                             ":2: the end row leaves relays on: R1\n");

    // A missing end row concerns the table as a whole, so this finding carries no row number.
    Put("TABELA/BREZ.DAT", GeneralTable({}));
    EXPECT_EQ(Run({"check", Path("TABELA/BREZ.DAT")}), 1);
    EXPECT_EQ(out.str(), Path("TABELA/BREZ.DAT") + ": no end row: no comment begins with KONEC\n");

    // Nine bytes are too few for the header, so the table cannot be read at all: the code is 2,
    // not 1, and the message goes to the error stream.
    Put("TABELA/KRATKA.DAT", "SEKVENCNA");
    EXPECT_EQ(Run({"check", Path("TABELA/KRATKA.DAT")}), 2);
    EXPECT_EQ(err.str(), Path("TABELA/KRATKA.DAT") + ": shorter than the header of its kind\n");
}

TEST_F(TableCommands, WrongUsageShowsTheUsage) {
    // These are no command at all, too few arguments for dump and load, one too many for check,
    // and an unknown command.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {"dump"}, {"load", "a"}, {"check", "a", "b"}, {"print", "a"}}) {
        EXPECT_EQ(Run(args), 2);
        EXPECT_EQ(err.str().substr(0, 7), "usage: ");
    }
}

// The sample tables the first start installs must load and pass the check.
TEST_F(TableCommands, SampleTablesLoadAndPassTheCheck) {
    std::set<std::string> kinds;
    for (const auto& text : fs::recursive_directory_iterator(DRONVIK_SAMPLES_DIR)) {
        if (text.path().extension() != ".txt") continue;
        // The sample's parent folder names the kind and also picks the target folder, so a sample
        // lying under the wrong kind would bring a warning and fail the empty error check below.
        const std::string kind = text.path().parent_path().filename();
        kinds.insert(kind);
        const std::string table = kind + "/SAMPLE.DAT";
        SCOPED_TRACE(text.path().string());
        ASSERT_EQ(Run({"load", text.path().string(), Path(table)}), 0) << err.str();
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(Run({"check", Path(table)}), 0) << out.str();
    }
    // Comparing the kinds seen makes the test fail when the sample folder is empty or lacks a
    // kind, where the loop alone would pass.
    EXPECT_EQ(kinds, (std::set<std::string>{"TABELA", "SEMAFOR", "MERITVE"}));
}

}  // namespace
}  // namespace app
