// Every editing operation with its Nth file call failing, for N = 1, 2, ... until the
// operation makes fewer calls than that, as SQLite's tests fail its I/O: the file afterwards
// holds the old bytes or the new ones, whole, and the program said so unless they are new.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/tablestore.h"
#include "cli/commands.h"
#include "platform/hostfile.h"
#include "runner/measurementpoints.h"
#include "table_fixture.h"
#include "tables/rowrecord.h"

namespace {
namespace fs = std::filesystem;
using platform::KeyCode;
using namespace platform;

// An underscore gives a row left at its defaults, as an insert makes it. A to C put 1 to 3 in Cas
// and the letter in Komentar; '7' puts 7 in Cas but keeps the text A, which is row A once its Cas
// has been changed.
std::string Row(char letter) {
    tables::GeneralRow row;
    if (letter != '_') {
        row.SetValue(tables::GeneralField::Cas, letter == '7' ? 7 : letter - 'A' + 1);
        row.SetText(tables::GeneralField::Komentar, std::string(1, letter == '7' ? 'A' : letter));
    }
    return tables_testing::Bytes(row);
}

std::string Table(std::string_view letters) {
    std::string bytes(tables::kGeneralTable.FileHeader);
    for (char letter : letters) bytes += Row(letter);
    return bytes;
}

// The program's error line and boxes, answered once each time one shows: Esc gives up a
// failed write, Enter confirms a delete and closes a refusal.
HeadlessHost* answering = nullptr;
bool reported = false;
std::optional<KeyCode> answered;  // the answer to what shows now, once given
// Runs on the host's ticks while the keys are handled. It presses a key only when the answer
// differs from that of the tick before, so a box that stays up over several ticks gets one Enter;
// a tick with nothing to answer clears `answered`, and the same box can then be answered again.
void Answer() {
    const TextScreen& screen = answering->Screen();
    std::optional<KeyCode> key;
    if (screen.RowText(24).find("Device access error") != std::string::npos) key = kbEsc, reported = true;
    for (int row = 0; row < TextScreen::kRows && !key; ++row) {
        // The screen holds CP852 bytes and the words sought are UTF-8 literals, so the š would not
        // match without the conversion.
        const std::string line = Cp852ToUtf8(screen.RowText(row));
        if (line.find("Izbrišem") != std::string::npos) key = kbEnter;
        if (line.find("Tabelo je medtem") != std::string::npos) key = kbEnter, reported = true;
    }
    if (key && key != answered) answering->PushKey(*key);
    answered = key;
}

class FileFaults : public tables_testing::TableTest, public testing::WithParamInterface<const char*> {
protected:
    struct Operation {
        fs::path file;
        std::string oldBytes, newBytes;  // empty old bytes: no file before
        std::function<void()> prepare;   // before the faults
        std::function<bool()> run;       // true when the program reported an error
    };

    // A table window on the table ABC; `before` keys without faults, then `keys` with them.
    // With `linked` the table has a second name, so that it is rewritten in place.
    Operation InWindow(std::vector<KeyCode> before, std::vector<KeyCode> keys, std::string_view oldRows,
                       std::string_view newRows, bool linked = false) {
        // `oldRows` is what the file holds when the faults begin, not what prepare writes, which
        // is ABC each time. For "undo" the Ctrl-Ins among the `before` keys has already made it
        // _ABC.
        return {driveC() / "G.DAT", Table(oldRows), Table(newRows),
                [this, before, linked] {
                    // The temporary stream closes at the end of this statement, so the bytes are
                    // written out before the window opens the file.
                    std::ofstream(driveC() / "G.DAT", std::ios::binary | std::ios::trunc) << Table("ABC");
                    // A link left by the round before would make create_hard_link throw.
                    fs::remove(driveC() / "LINK.DAT");
                    if (linked) fs::create_hard_link(driveC() / "G.DAT", driveC() / "LINK.DAT");
                    window_ = &OpenWindow(tables::tkGeneral, OpenStream("C:\\G.DAT"));
                    for (KeyCode key : before) host().PushKey(key);
                    Run();
                },
                [this, keys] {
                    answering = &host();
                    reported = false;
                    // An answer left from the round before would keep Answer from pressing the
                    // same key now.
                    answered.reset();
                    host().SetTickHandler(Answer);
                    for (KeyCode key : keys) Press(key);
                    host().SetTickHandler(nullptr);
                    // The close is still part of the run, so file calls made in it are counted and
                    // can fail too.
                    window_->Close();
                    return reported;
                }};
    }

    Operation Of(std::string_view name) {
        if (name == "row write") return InWindow({}, {'7', kbDown}, "ABC", "7BC");
        if (name == "insert") return InWindow({}, {kbCtrlIns}, "ABC", "_ABC");
        if (name == "insert in place") return InWindow({}, {kbCtrlIns}, "ABC", "_ABC", true);
        if (name == "delete") return InWindow({}, {kbCtrlDel}, "ABC", "BC");
        if (name == "undo") return InWindow({kbCtrlIns}, {kbAltBack}, "_ABC", "ABC");
        // 30 points, at 0 to 2900 ms, in the order in which Add gets them below. The old bytes are
        // empty, so after a failure there must be no CSV at all, not even a short one.
        if (name == "measurement points") {
            std::string csv = runner::PointsCsvHeader(runner::kPlainCsv);
            for (std::uint32_t ms = 0; ms < 3000; ms += 100) csv += runner::PointCsvLine({ms, 1, 2}, runner::kPlainCsv);
            return {driveC() / "ODZIV-001.CSV", "", csv, [] {},
                    [this] {
                        runner::PointsBesideTable points;
                        std::string problem;
                        if (!points.Begin((driveC() / "ODZIV.DAT").string(), runner::kPlainCsv, problem)) return true;
                        for (std::uint32_t ms = 0; ms < 3000; ms += 100) points.Add({ms, 1, 2});
                        return !points.Finish(problem);
                    }};
        }
        if (name == "load") {
            return {driveC() / "G.DAT", Table("AB"), Table("ABC"),
                    [this] {
                        // The dump of ABC becomes the text to load; then AB goes back in its
                        // place, so that the load has an older table to replace.
                        std::ofstream(driveC() / "G.DAT", std::ios::binary | std::ios::trunc) << Table("ABC");
                        std::ostringstream text, err;
                        ASSERT_EQ(cli::RunTool({"dump", (driveC() / "G.DAT").string()}, text, err), 0);
                        std::ofstream(driveC() / "G.TXT") << text.str();
                        std::ofstream(driveC() / "G.DAT", std::ios::binary | std::ios::trunc) << Table("AB");
                    },
                    [this] {
                        std::ostringstream out, err;
                        const int code = cli::RunTool({"load", (driveC() / "G.TXT").string(), (driveC() / "G.DAT").string()}, out, err);
                        // An exit code without a message, or a message with exit code 0, does not
                        // count as reported.
                        return code != 0 && !err.str().empty();
                    }};
        }
        // The page's store of an upload over a table of the same name.
        const fs::path folder = driveC() / "DRONVIK" / "TABELA";
        return {folder / "G.DAT", Table("AB"), Table("ABC"),
                [folder] {
                    fs::create_directories(folder);
                    std::ofstream(folder / "G.DAT", std::ios::binary | std::ios::trunc) << Table("AB");
                },
                [] {
                    const std::string bytes = Table("ABC");
                    return !app::StoreTable("TABELA", "G.DAT",
                                            {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()})
                                .empty();
                }};
    }

    // A file that cannot be opened gives nullopt and an empty one an empty string, so a table cut
    // to nothing is not taken for a missing one.
    std::optional<std::string> Bytes(const fs::path& file) const {
        std::ifstream in(file, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The names beside the file but the file itself and what a test put there.
    std::vector<std::string> Others(const fs::path& file) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(file.parent_path())) {
            const std::string name = entry.path().filename().string();
            if (entry.path() != file && name != "G.TXT" && name != "DRONVIK" && name != "LINK.DAT") names.push_back(name);
        }
        return names;
    }

    tables::TableWindow* window_ = nullptr;
};

// Each round builds the operation anew and lets call n fail. An operation that makes 5 calls fails
// in rounds 1 to 5; in round 6 it makes fewer than 6, must succeed, and ends the loop.
TEST_P(FileFaults, TheFileIsOldOrNewWholeAndAFailureIsSaid) {
    for (int n = 1;; ++n) {
        SCOPED_TRACE("file call " + std::to_string(n) + " fails");
        Operation operation = Of(GetParam());
        // prepare does nothing for the measurement points, so the CSV of the round before must go
        // here, or it would pass for the result of this one.
        fs::remove(operation.file);
        operation.prepare();
        files::FailFileCall(n);
        const bool said = operation.run();
        const bool failed = files::FileCallsMade() >= n;
        files::FailFileCall(0);
        const std::optional<std::string> bytes = Bytes(operation.file);
        // `bytes` without a value equals no string, so a missing file counts as old only where the
        // old state is no file, and never as new.
        const bool isOld = operation.oldBytes.empty() ? !bytes : bytes == operation.oldBytes;
        const bool isNew = bytes == operation.newBytes;
        EXPECT_TRUE(isOld || isNew) << (bytes ? "size " + std::to_string(bytes->size()) : "no file");
        // New bytes together with a reported error are accepted in a failing round, since a call
        // can fail after the new bytes are in place.
        EXPECT_TRUE(isNew || said) << "the old bytes stayed: the program must say it failed";
        EXPECT_EQ(Others(operation.file), std::vector<std::string>{}) << "nothing left beside it";
        if (!failed) {
            EXPECT_TRUE(isNew && !said) << "with no call failing it succeeds";
            break;
        }
        ASSERT_LT(n, 500) << "the operation never ends";
    }
}

INSTANTIATE_TEST_SUITE_P(EditingOperations, FileFaults,
                         testing::Values("row write", "insert", "insert in place", "delete", "undo", "measurement points", "load",
                                         "page store"),
                         [](const testing::TestParamInfo<const char*>& operation) {
                             std::string name = operation.param;
                             // GoogleTest wants only letters, digits and underscores in these
                             // names: "row write" becomes row_write. The cast is needed because
                             // isalnum is undefined for negative char values.
                             for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
