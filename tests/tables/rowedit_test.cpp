// Inserting, deleting and taking back whole rows in a table window, checked against the
// file's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/faulty_stream.h"
#include "table_fixture.h"
#include "tables/rowrecord.h"
#include "tables/tableview.h"

namespace tables {
namespace {

using namespace platform;
using tables_testing::Bytes;
namespace fs = std::filesystem;

// Row k of the fixture table: its time k, its comment the letter; '_' an inserted row (all
// zero bytes), '7' row A with the time 7 typed over its 1, 'K' the end row.
std::string Row(char letter) {
    GeneralRow row;
    if (letter == '_') return Bytes(row);
    if (letter == 'K') {
        row.SetText(GeneralField::R1, "1");
        row.SetText(GeneralField::Komentar, "KONEC");
        return Bytes(row);
    }
    // 'C' gives time 3 and comment C; '7' gives time 7 with the comment A.
    const int k = letter == '7' ? 7 : letter - 'A' + 1;
    row.SetValue(GeneralField::Cas, k);
    row.SetText(GeneralField::Komentar, std::string(1, letter == '7' ? 'A' : letter));
    return Bytes(row);
}

// The rows without the file's header, 135 bytes each: Rows("ABC") is 405 bytes.
std::string Rows(std::string_view letters) {
    std::string body;
    for (char letter : letters) body += Row(letter);
    return body;
}

// The system error line of a failed write is answered Esc, give up.
HeadlessHost* answeringHost = nullptr;
// Runs as the host's tick handler, while the program waits for a key. It takes no arguments and
// finds the screen through answeringHost, which a test must set before it installs the handler.
void GiveUpOnDeviceErrors() {
    if (answeringHost->Screen().RowText(24).find("Device access error") != std::string::npos) answeringHost->PushKey(kbEsc);
}

class RowEditTest : public tables_testing::TableTest {
protected:
    // Writes G.DAT anew and opens a window on it, with the cursor on row 0. Body reads the table
    // back by file name and not through the view, so a test can compare what was written with what
    // the view believes.
    TableView& Open(const std::string& body) {
        stream_ = &OpenStream(WriteTable("G.DAT", tkGeneral, body));
        return *OpenWindow(tkGeneral, *stream_).GetTableView();
    }
    std::string Body() const { return TableBody("G.DAT", tkGeneral); }
    bool Shows(const std::string& text) {
        for (int row = 0; row < TextScreen::kRows; ++row)
            if (Line(row).find(text) != std::string::npos) return true;
        return false;
    }
    textui::TDosStream* stream_ = nullptr;
};

TEST_F(RowEditTest, InsertDeleteAndUndoGiveTheseFiles) {
    // A partial record after the rows: the start of the append row, never lost.
    const std::string partial = Row('D').substr(0, 70);
    // The keys are given to a newly opened window, and expected is the whole body afterwards, a
    // partial record included. cursorRow counts from 0, and the append row comes after the last
    // one: row 3 in a table of three.
    struct Case {
        const char* name;
        std::string start;
        std::vector<KeyCode> keys;
        std::string expected;
        std::uint16_t cursorRow;
    };
    // The longest case, step by step: the insert gives _ABC, Down and the confirmed delete give
    // _BC, and 7 typed over B's time is written by the next Down. Three undos then take back the
    // written row, the delete and the insert, in that order, and the cursor ends on row 0. In the
    // "Ne" case, Tab moves from the box's first answer to the second before Enter.
    const Case cases[] = {
        {"insert before the first row", Rows("ABC"), {kbCtrlIns}, Rows("_ABC"), 0},
        {"insert before the last row", Rows("ABC"), {kbDown, kbDown, kbCtrlIns}, Rows("AB_C"), 2},
        {"insert on the append row", Rows("ABC"), {kbCtrlPgDn, kbCtrlIns}, Rows("ABC_"), 3},
        {"insert before a partial append row", Rows("ABC") + partial, {kbCtrlPgDn, kbCtrlIns}, Rows("ABC_") + partial, 3},
        {"insert into an empty table", "", {kbCtrlIns}, Rows("_"), 0},
        {"delete the first row", Rows("ABC"), {kbCtrlDel, kbEnter}, Rows("BC"), 0},
        {"delete the last row", Rows("ABC"), {kbCtrlPgDn, kbUp, kbCtrlDel, kbEnter}, Rows("AB"), 2},
        {"delete the only row", Rows("A"), {kbCtrlDel, kbEnter}, "", 0},
        {"the append row cannot be deleted", Rows("ABC"), {kbCtrlPgDn, kbCtrlDel, kbCtrlDel}, Rows("ABC"), 3},
        {"Esc keeps the row", Rows("ABC"), {kbDown, kbCtrlDel, kbEsc}, Rows("ABC"), 1},
        {"Ne keeps the row", Rows("ABC"), {kbDown, kbCtrlDel, kbTab, kbEnter}, Rows("ABC"), 1},
        {"undo an insert", Rows("ABC"), {kbDown, kbCtrlIns, kbAltBack}, Rows("ABC"), 1},
        {"undo a delete", Rows("ABC"), {kbDown, kbCtrlDel, kbEnter, kbAltBack}, Rows("ABC"), 1},
        {"undo the delete of the last row", Rows("ABC"), {kbCtrlPgDn, kbUp, kbCtrlDel, kbEnter, kbAltBack}, Rows("ABC"), 2},
        {"a row written", Rows("ABC"), {'7', kbDown}, Rows("7BC"), 1},
        {"undo a row written", Rows("ABC"), {'7', kbDown, kbAltBack}, Rows("ABC"), 0},
        {"undo what is typed but not yet written", Rows("ABC"), {'7', kbAltBack}, Rows("ABC"), 0},
        {"undo an appended row", Rows("ABC"), {kbCtrlPgDn, '5', kbDown, kbAltBack}, Rows("ABC"), 3},
        {"undo a row appended over a partial record", Rows("ABC") + partial, {kbCtrlPgDn, '5', kbDown, kbAltBack},
         Rows("ABC") + partial, 3},
        {"undo a deleted row that had been typed into", Rows("ABC"), {kbDown, '7', kbCtrlDel, kbEnter, kbAltBack, kbAltBack},
         Rows("ABC"), 1},
        {"undo step by step to the start", Rows("ABC"), {kbCtrlIns, kbDown, kbCtrlDel, kbEnter, '7', kbDown, kbAltBack, kbAltBack, kbAltBack},
         Rows("ABC"), 0},
        {"undo with nothing to undo", Rows("ABC"), {kbDown, kbAltBack}, Rows("ABC"), 1},
        {"insert before the end row", Rows("ABK"), {kbCtrlPgDn, kbUp, kbCtrlIns}, Rows("AB_K"), 2},
        {"delete the end row and take it back", Rows("ABK"), {kbCtrlPgDn, kbUp, kbCtrlDel, kbEnter, kbAltBack},
         Rows("ABK"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableView& view = Open(c.start);
        // All keys are queued before the program runs, so those for the confirmation box already
        // wait when it opens.
        for (KeyCode key : c.keys) host().PushKey(key);
        Run();
        EXPECT_EQ(Body(), c.expected);
        EXPECT_EQ(view.CurRow(), c.cursorRow);
        // Whole division leaves out a partial record: four rows and 70 bytes are 610 bytes, and
        // 610 / 135 is 4.
        EXPECT_EQ(view.RowCount(), c.expected.size() / 135);
        // One more than the rows, for the append row: 4 for ABC.
        EXPECT_EQ(view.limit.y, static_cast<int>(view.RowCount()) + 1) << "the scroll bar's range";
        // Closing the window could still write a row that was being edited, so the file is
        // compared once more. It also frees G.DAT for the next case.
        Run({kbAltF3});
        EXPECT_EQ(Body(), c.expected) << "closing writes nothing more";
    }
}

// The confirmation box as it was shown, answered Enter.
std::string askedToDelete;
// Looks for "Izbri", the part of the word before its first letter outside ASCII, because the
// screen holds code page 852 and this source UTF-8. Only the line found is converted, for the test
// to compare. It returns after one match, so a tick pushes at most one Enter.
void AnswerTheDeleteBox() {
    for (int row = 0; row < TextScreen::kRows; ++row) {
        const std::string line = answeringHost->Screen().RowText(row);
        if (line.find("Izbri") == std::string::npos) continue;
        askedToDelete = Cp852ToUtf8(line);
        answeringHost->PushKey(kbEnter);
        return;
    }
}

TEST_F(RowEditTest, TheIndicatorTheBarAndTheCursorFollowAtOnce) {
    TableView& view = Open(Rows("ABC"));
    const std::string title = Line(1);
    // End moves to the last field first, so the checks below can show that an insert brings the
    // cursor back to the first field and scrolls the view fully left.
    Run({kbEnd, kbDown, kbCtrlIns});
    EXPECT_EQ(Text(2, 23, 10), "═══ 2/4 ══");
    EXPECT_EQ(view.CurField()->FieldNumber, 1) << "the new row is entered at its first field";
    EXPECT_EQ(view.delta.x, 0);
    EXPECT_EQ(Text(1, 4, 4), " 1.0");
    EXPECT_EQ(Text(1, 5, 4), " 0.0") << "the empty row, being edited";
    EXPECT_EQ(Text(1, 6, 4), " 2.0") << "the rows below moved down";

    answeringHost = &host();
    // Installed only around the one key press, so that it cannot answer anything else.
    host().SetTickHandler(AnswerTheDeleteBox);
    Press(kbCtrlDel);
    host().SetTickHandler(nullptr);
    // The box counts rows from 1: the cursor is on row 1 of the view, which is row 2 for the user.
    EXPECT_NE(askedToDelete.find("Izbrišem vrstico 2?"), std::string::npos) << askedToDelete;
    EXPECT_EQ(Text(2, 23, 10), "═══ 2/3 ══");
    EXPECT_EQ(Text(1, 5, 4), " 2.0");
    EXPECT_EQ(Line(1), title) << "the window keeps its title";
}

// Two windows on one table: what one inserts or deletes, the other sees when told, and it
// no longer takes back its own changes, which the rows that moved would misplace.
TEST_F(RowEditTest, AnotherWindowOnTheTableFollowsItsRowsAndForgetsItsOwnChanges) {
    // Both windows work on this one stream; a change made through either is in the file that the
    // other shows.
    auto& stream = OpenStream(WriteTable("G.DAT", tkGeneral, Rows("ABC")));
    TableWindow& first = OpenWindow(tkGeneral, stream);
    TableWindow& second = OpenWindow(tkGeneral, stream, textui::TRect(10, 5, 70, 20));
    first.Select();
    Run({kbCtrlIns});
    EXPECT_EQ(Body(), Rows("_ABC"));
    second.Select();
    // The second window had no key yet, so it can know of the fourth row only because it was told.
    EXPECT_EQ(second.GetTableView()->RowCount(), 4u);
    // The second window's cursor is on row 0, now the inserted empty row, so this delete gives ABC
    // again.
    Run({kbCtrlDel, kbEnter});
    EXPECT_EQ(Body(), Rows("ABC"));
    first.Select();
    EXPECT_EQ(first.GetTableView()->RowCount(), 3u);
    // Undoing the first window's insert now would remove row 0, which is A again, and leave BC.
    Run({kbAltBack});
    EXPECT_EQ(Body(), Rows("ABC")) << "the insert it made is gone already";
}

TEST_F(RowEditTest, UndoGoesBackAHundredChangesAndMore) {
    TableView& view = Open(Rows("ABC"));
    // Each insert puts an empty row at the cursor: 3 + 150 = 153. The undos below must take back
    // all of them, one for each key.
    for (int i = 0; i < 150; ++i) host().PushKey(kbCtrlIns);
    Run();
    EXPECT_EQ(view.RowCount(), 153u);
    for (int i = 0; i < 150; ++i) host().PushKey(kbAltBack);
    Run();
    EXPECT_EQ(Body(), Rows("ABC"));
}

// At 65,535 rows the editor's row numbers are full: no append row, no insert; a delete
// makes room again. The first and the last row move as they should.
TEST_F(RowEditTest, ATableOf65535RowsTakesNoMoreRows) {
    std::string body;
    body.reserve(65534u * 135);
    // The letters go round from A to Z, so neighbouring rows differ and a row moved by one place
    // would show in the comparison. The table starts one row short of the limit.
    for (int k = 0; k < 65534; ++k) body += Row(static_cast<char>('A' + k % 26));
    TableView& view = Open(body);
    Run({kbCtrlIns});
    const std::string full = Row('_') + body;
    EXPECT_EQ(Body(), full);
    EXPECT_FALSE(view.OnAppendRow());
    // The insert is tried on a full table, then Ctrl-PgDn, which otherwise goes to the append row,
    // has to stop at the last row, number 65,534 counted from 0.
    Run({kbCtrlIns, kbCtrlPgDn});
    EXPECT_EQ(Body(), full) << "no row past 65,535";
    EXPECT_EQ(view.CurRow(), 65534) << "the last row; there is no append row";
    Run({kbCtrlDel, kbEnter});
    EXPECT_EQ(Body(), full.substr(0, full.size() - 135));
    // With the last row deleted, the cursor's row 65,534 lies just past the end and is the append
    // row again.
    EXPECT_TRUE(view.OnAppendRow());
    // Two undos, for the delete and the first insert. The refused insert must have left nothing to
    // undo, or two would not be enough to reach the starting table.
    Run({kbAltBack, kbAltBack});
    EXPECT_EQ(Body(), body);
}

TEST_F(RowEditTest, AFailedRewriteLeavesTheTableAsItWas) {
    const std::string path = WriteTable("G.DAT", tkGeneral, Rows("ABC"));
    // The calls that opening the window makes; the splice comes next and fails, and every
    // try after it.
    int openingCalls = 0;
    {
        // An empty plan fails nothing, so this stream only counts. The same window opened on the
        // same file makes the same calls again, so if 5 were counted, call 6 is the one to fail.
        // The block ends the counting stream before the failing one opens the file.
        textui::TFaultyDosStream counting(path, textui::stOpen, {});
        OpenWindow(tkGeneral, counting).Close();
        openingCalls = counting.CallsMade();
    }
    textui::TFaultyDosStream stream(path, textui::stOpen, {.failingCall = openingCalls + 1, .failLaterCalls = true});
    TableView& view = *OpenWindow(tkGeneral, stream).GetTableView();
    answeringHost = &host();
    host().SetTickHandler(GiveUpOnDeviceErrors);
    Press(kbCtrlIns);
    host().SetTickHandler(nullptr);
    // File and view are both checked: a view that had already counted the new row would no longer
    // fit the table.
    EXPECT_EQ(Body(), Rows("ABC"));
    EXPECT_EQ(view.RowCount(), 3u);
    EXPECT_EQ(view.CurRow(), 0);
}

// What the program showed when another program had changed the table: the error line
// (answered Esc) or a box (answered Enter).
std::vector<std::string> shownRefusals;
// Each refusal seen is noted and answered, so the list tells how many came as well as which. The
// error line is looked for first, and a tick answers one thing only.
void AnswerRefusals() {
    const TextScreen& screen = answeringHost->Screen();
    if (screen.RowText(24).find("Device access error") != std::string::npos) {
        shownRefusals.push_back("Device access error");
        answeringHost->PushKey(kbEsc);
        return;
    }
    for (int row = 0; row < TextScreen::kRows; ++row) {
        // Converted before the search, as the expected text is UTF-8 and the screen holds code
        // page 852.
        if (Cp852ToUtf8(screen.RowText(row)).find("Tabelo je medtem spremenil") == std::string::npos) continue;
        shownRefusals.push_back("Tabelo je medtem spremenil");
        answeringHost->PushKey(kbEnter);
        return;
    }
}

// Another program changes the table while a window has it open; the window's next insert,
// delete or undo must not write over what the name leads to now.
TEST_F(RowEditTest, ATableChangedByAnotherProgramIsNotWrittenOver) {
    // The suffix is added to the drive folder's own path, which puts the file next to that folder
    // and not inside it. It does not go with the drive, so the test removes it at the end.
    const fs::path outside = driveC().string() + "-outside.DAT";
    const std::string header(tables::kGeneralTable.FileHeader);
    // Truncating keeps the same file under the name, which is what the case of a table rewritten
    // in place needs; the other cases change what the name leads to.
    const auto writeHost = [](const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    };
    // The steps run in this order: the window is opened and takes the keys in before, the other
    // program acts, and then key is pressed and must be refused with the text in shown.
    struct Case {
        const char* name;
        const char* opened;
        std::vector<KeyCode> before;  // the window's own change first
        std::function<void()> otherProgram;
        KeyCode key;
        std::string shown;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"replaced by rename", "G.DAT", {},
         [&] {
             // Written under a second name and renamed over G.DAT, so the name leads to a new file
             // while the window's stream was opened on the old one.
             writeHost(driveC() / "G.NEW", header + Rows("XY"));
             fs::rename(driveC() / "G.NEW", driveC() / "G.DAT");
         },
         kbCtrlIns, "Device access error", [&] { EXPECT_EQ(Body(), Rows("XY")); }},
        {"rewritten in place", "G.DAT", {kbCtrlIns},
         [&] { writeHost(driveC() / "G.DAT", header + Rows("XYZ")); },
         kbAltBack, "Tabelo je medtem spremenil", [&] { EXPECT_EQ(Body(), Rows("XYZ")); }},
        {"deleted while open", "G.DAT", {},
         [&] { fs::remove(driveC() / "G.DAT"); },
         kbCtrlIns, "Device access error", [&] { EXPECT_FALSE(fs::exists(driveC() / "G.DAT")); }},
        {"a link pointed outside the drive", "L.DAT", {},
         [&] {
             writeHost(outside, header + Rows("XY"));
             fs::remove(driveC() / "L.DAT");
             fs::create_symlink(outside, driveC() / "L.DAT");
         },
         kbCtrlIns, "Device access error",
         [&] {
             // The link's old target must be as untouched as its new one.
             EXPECT_EQ(Body(), Rows("ABC"));
             std::ifstream in(outside, std::ios::binary);
             EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), header + Rows("XY"));
         }},
    };
    answeringHost = &host();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a new G.DAT and a link L.DAT to it. The old link is removed first
        // because create_symlink fails on a name that exists; remove takes the link, not its
        // target, and accepts a missing one.
        WriteTable("G.DAT", tkGeneral, Rows("ABC"));
        fs::remove(driveC() / "L.DAT");
        fs::create_symlink("G.DAT", driveC() / "L.DAT");
        TableWindow& window = OpenWindow(tkGeneral, OpenStream(std::string("C:\\") + c.opened));
        for (KeyCode key : c.before) host().PushKey(key);
        Run();
        c.otherProgram();
        shownRefusals.clear();
        host().SetTickHandler(AnswerRefusals);
        Press(c.key);
        host().SetTickHandler(nullptr);
        // The whole list is compared, so a second refusal, or one of the other kind, fails the
        // case.
        EXPECT_EQ(shownRefusals, std::vector<std::string>{c.shown});
        c.check();
        // Closed before the next case writes G.DAT again under a window that still shows it.
        window.Close();
    }
    fs::remove(outside);
}

// A table whose folder lets no file be made beside it: an insert is refused with a box that
// says why, since no retry could make the folder writable.
TEST_F(RowEditTest, AnInsertInAReadOnlyFolderIsRefusedWithoutARetry) {
    // A table in memory that can be read as usual; only Splice, the step by which an insert
    // changes the file, is replaced. It sets the stream's error with the write-protected code and
    // changes no byte.
    class ReadOnlyFolder final : public textui::TMemoryStream {
    public:
        using TMemoryStream::TMemoryStream;
        void Splice(std::int32_t, std::int32_t, std::string_view) override {
            Error(textui::stWriteError, kDosWriteProtected);
        }
    };
    ReadOnlyFolder stream(std::string(tables::kGeneralTable.FileHeader) + Rows("ABC"));
    TableWindow& window = OpenWindow(tkGeneral, stream);
    std::vector<std::string> shown;
    answeringHost = &host();
    // The handler has no captures, so it can reach only static and global names. The pointer is
    // set to this test's own list, which stays alive until the handler is taken out below.
    static std::vector<std::string>* seen;
    seen = &shown;
    host().SetTickHandler([] {
        const TextScreen& screen = answeringHost->Screen();
        // There is no return here, so an error line and a box found in the same tick are both
        // noted. The checks below need the box first and no error line at all, since that line
        // would offer a useless retry.
        if (screen.RowText(24).find("Device access error") != std::string::npos) {
            seen->push_back("Device access error");
            answeringHost->PushKey(kbEsc);
        }
        for (int row = 0; row < TextScreen::kRows; ++row)
            if (screen.RowText(row).find("samo za branje") != std::string::npos) {
                seen->push_back("samo za branje");
                answeringHost->PushKey(kbEnter);
                return;
            }
    });
    Press(kbCtrlIns);
    host().SetTickHandler(nullptr);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "samo za branje");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Device access error"), 0);
    // The refused insert has left header and rows byte for byte as they were.
    EXPECT_EQ(stream.Bytes(), std::string(tables::kGeneralTable.FileHeader) + Rows("ABC"));
    window.Close();
}

}  // namespace
}  // namespace tables
