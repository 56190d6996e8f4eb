// Tables written through the menus, the file dialog and the editor, checked in the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "platform/file.h"
#include "scenarios/scenario.h"
#include "tables/rowrecord.h"
#include "tables/tablekinds.h"

namespace scenarios {
namespace {
namespace fs = std::filesystem;
using tables::GeneralField;

class Tables : public Scenario {};

TEST_F(Tables, AGeneralTableTypedThroughTheEditorIsInItsFileRowByRow) {
    // The number in TypeAt is the column of the field: 0 is read back below as Cas, 1 and 2 as V1
    // and V2, 10 as Sp, 19 as Komentar and 21 as Vred. The screen is taken in the middle of the
    // first row, before the later fields are typed.
    auto result = Run("Enter\nF1\n\"PROBA\"\nEnter\n" + TypeAt(0, "1.5") + TypeAt(1, "1") + TypeAt(2, "0") +
                      "screen window.txt\n" + TypeAt(10, "2.5") + TypeAt(19, "Prvi korak") + TypeAt(21, "6") + TypeAt(22, "1") +
                      "Down\n" + TypeAt(0, "3") + TypeAt(19, "Drugi") + "Alt-F3\n");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const std::string file = ReadFile(DriveC() / "DRONVIK" / "TABELA" / "PROBA.DAT");
    const auto& info = tables::kGeneralTable;
    // Two rows exactly: the second is saved by Alt-F3 although no Down left it, and no empty row
    // follows it.
    ASSERT_EQ(file.size(), info.HeaderLength + 2u * info.RecordSize);
    EXPECT_EQ(file.substr(0, info.HeaderLength), info.FileHeader);
    const auto first = RowOf<tables::GeneralRow>(file, tables::tkGeneral, 0);
    EXPECT_DOUBLE_EQ(first.Value(GeneralField::Cas), 1.5);
    EXPECT_EQ(first.Text(GeneralField::V1), "1");
    EXPECT_EQ(first.Text(GeneralField::V2), "0");
    EXPECT_DOUBLE_EQ(first.Value(GeneralField::Sp), 2.5);
    // Only the typed length is compared, so whatever fills the rest of the field does not matter.
    EXPECT_EQ(first.Text(GeneralField::Komentar).substr(0, 10), "Prvi korak");
    EXPECT_DOUBLE_EQ(first.Value(GeneralField::Vred), 6.0);
    const auto second = RowOf<tables::GeneralRow>(file, tables::tkGeneral, 1);
    EXPECT_DOUBLE_EQ(second.Value(GeneralField::Cas), 3.0);
    EXPECT_EQ(second.Text(GeneralField::Komentar).substr(0, 5), "Drugi");
    const auto window = ScreenLines("window.txt");
    // PROBA was typed without an extension; the file on disk ends in .DAT and the window title in
    // .dat.
    EXPECT_TRUE(Shows(window, " C:\\DRONVIK\\TABELA\\PROBA.dat( stran : 1 ) "));
    // The value 1.5 stands right-aligned in four places, which gives the space before it.
    EXPECT_TRUE(Shows(window, "║ 1.5║1 │0 │"));
}

TEST_F(Tables, ATrafficLightOpenShowsTheWiringOnlyWhenItSucceeds) {
    // The first name is refused for its extension, and the Enter after the refused screen closes
    // the box. The second F2 opens K1, where Enter closes the wiring before any typing starts.
    auto result = Run("Enter\nF2\n\"K1.TXT\"\nEnter\nscreen refused.txt\nEnter\nscreen after.txt\n"
                      "F2\n\"K1\"\nEnter\nscreen wiring.txt\nEnter\n" + TypeAt(0, "4") + TypeAt(5, "1") +
                      "Down\nAlt-F3\n");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_TRUE(Shows(ScreenLines("refused.txt"), "Napacen format imena datoteke !"));
    // Closing the error box must not bring up the wiring of a table that was never opened.
    EXPECT_FALSE(Shows(ScreenLines("after.txt"), "SHEMA PRIKLJUCITEV"));
    const auto wiring = ScreenLines("wiring.txt");
    EXPECT_TRUE(Shows(wiring, "SHEMA PRIKLJUCITEV LUCI SEMAFORJA"));
    EXPECT_TRUE(Shows(wiring, "C:\\DRONVIK\\SEMAFOR\\K1.dat( SEMAFOR )"));
    const std::string file = ReadFile(DriveC() / "DRONVIK" / "SEMAFOR" / "K1.DAT");
    // Down moved on to a second row, but nothing was typed there, so the file ends after one.
    ASSERT_EQ(file.size(), tables::kTrafficLightTable.HeaderLength + tables::kTrafficLightTable.RecordSize);
    const auto row = RowOf<tables::TrafficLightRow>(file, tables::tkTrafficLight, 0);
    EXPECT_DOUBLE_EQ(row.Value(tables::TrafficLightField::Cas), 4.0);
    EXPECT_EQ(row.Text(tables::TrafficLightField::RD1).substr(0, 1), "1");
}

TEST_F(Tables, OpeningAnotherFileOfAKindFirstSavesTheOpenWindowOfThatKind) {
    // The script never closes A with Alt-F3; its row has to reach the file without that command.
    auto result = Run("Enter\nAlt-M\nEnter\n\"A\"\nEnter\n" + TypeAt(0, "2") + "Alt-M\nEnter\n\"B\"\nEnter\nscreen b.txt\n");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const auto& info = tables::kMeasurementTable;
    const std::string a = ReadFile(DriveC() / "DRONVIK" / "MERITVE" / "A.DAT");
    ASSERT_EQ(a.size(), info.HeaderLength + info.RecordSize);
    EXPECT_DOUBLE_EQ(RowOf<tables::MeasurementRow>(a, tables::tkMeasurement, 0).Value(tables::MeasurementField::Cas), 2.0);
    // A new table without rows is already on disk, as its header and nothing more.
    EXPECT_EQ(ReadFile(DriveC() / "DRONVIK" / "MERITVE" / "B.DAT"), info.FileHeader);
    const auto b = ScreenLines("b.txt");
    // Only one window of the kind remains: B has taken the place of A.
    EXPECT_TRUE(Shows(b, "B.dat( MERITVE )"));
    EXPECT_FALSE(Shows(b, "A.dat( MERITVE )"));
}

TEST_F(Tables, StartRefusesAKindWhoseLastOpenFailedAtTheFile) {
    fs::create_directories(DriveC() / "DRONVIK" / "TABELA");
    // A pipe with a valid table name passes the name rule, so the open gets as far as the file and
    // fails there.
    ASSERT_EQ(::mkfifo((DriveC() / "DRONVIK" / "TABELA" / "CEV.DAT").c_str(), 0644), 0);
    // DOBRA is opened and closed first, so a good table of the same kind came before the failure.
    // F8 must then refuse instead of falling back on DOBRA.
    auto result = Run("Enter\nF1\n\"DOBRA\"\nEnter\nAlt-F3\nF1\n\"CEV.DAT\"\nEnter\nscreen failed.txt\nEnter\n"
                      "F8\nscreen start.txt\nEnter\n");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_TRUE(Shows(ScreenLines("failed.txt"), "Napaka pri inicializaciji datoteke."));
    EXPECT_TRUE(Shows(ScreenLines("start.txt"), "PRED ZAGONOM PROCESA, ODPRI"));
}

// A file put where the opens find it; the script line that types its DOS path.
std::string PutTable(const fs::path& drive, const std::string& folder, const std::string& name, const std::string& bytes) {
    fs::create_directories(drive / "DRONVIK" / folder);
    std::ofstream(drive / "DRONVIK" / folder / name, std::ios::binary) << bytes;
    // Backslashes are doubled twice, once for C++ and once for the script: NOTES.DAT in TABELA
    // becomes "C:\\DRONVIK\\TABELA\\NOTES.DAT" in the script file.
    return "\"C:\\\\DRONVIK\\\\" + folder + "\\\\" + name + "\"\n";
}

// Each refused open shows its box and changes nothing: the file stays as it was, the
// kind's open table stays open with its rows, and the next run is still of that table,
// whose window comes back under its own name.
TEST_F(Tables, ARefusedOpenChangesNothing) {
    const std::string header(tables::kGeneralTable.FileHeader);
    // The count form of the constructor is needed because the row bytes are zero, and a plain
    // literal would end at the first of them.
    const std::string trafficLight = std::string(tables::kTrafficLightTable.FileHeader) + std::string(2 * 57, '\0');
    struct Case {
        const char* name;
        std::string folder, file, bytes;
        bool locked;
        const char* box;
    };
    // Each file is wrong in one respect: the header of another kind, no table header, too many
    // rows (70,000 of 135 bytes, about 9.4 MB), a lock held elsewhere, or the extension. The
    // locked file is an otherwise valid empty table, so only the lock can cause its refusal.
    const Case cases[] = {
        {"a traffic-light table", "SEMAFOR", "PREHOD.DAT", trafficLight, false, "To je programska tabela semafor"},
        {"no table", "TABELA", "NOTES.DAT", std::string(80, 'x'), false, "Datoteka ni programska tabela !"},
        {"70,000 rows", "TABELA", "DOLGA.DAT", header + std::string(std::size_t{70000} * 135, '\0'), false,
         "Tabela je predolga za urejanje"},
        {"open in another program", "TABELA", "ZASEDENA.DAT", header, true, "Tabela je ze odprta drugje !"},
        {"a name the rule refuses", "TABELA", "ZAPISKI.TXT", "text", false, "Napacen format imena datoteke !"},
    };
    // Two rows with content: the first has 1 in columns 0 and 22, the second KONEC in column 19.
    // The last Down ends on an empty third row, which is not saved.
    const std::string rows = TypeAt(0, "1") + TypeAt(22, "1") + "Down\n" + TypeAt(19, "KONEC") + "Down\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string typePath = PutTable(DriveC(), c.folder, c.file, c.bytes);
        const fs::path host = DriveC() / "DRONVIK" / c.folder / c.file;
        // This test is the other program: it holds the table's lock while the workbench runs.
        const auto lock = c.locked ? platform::FileLock::Try(host) : platform::FileLock::Try(DriveC() / "NONE");
        // DOBRA is filled before the refused open, and saved and started only after it, so the
        // later checks show whether the refusal disturbed the rows, the window or the choice of
        // table to run.
        auto result = Run("Enter\nF1\n\"DOBRA\"\nEnter\n" + rows + "F1\n" + typePath + "Enter\nscreen refused.txt\nEnter\n" +
                          "screen after.txt\nAlt-F3\nF8\nwait 500\nSpace\nwait 100\nscreen run.txt\n");
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_TRUE(Shows(ScreenLines("refused.txt"), c.box));
        // Compared inside EXPECT_TRUE, so a mismatch does not print both contents, which run to
        // megabytes in the 70,000-row case.
        EXPECT_TRUE(ReadFile(host) == c.bytes);
        EXPECT_TRUE(Shows(ScreenLines("after.txt"), "DOBRA.dat( stran : 1 )"));
        const std::string dobra = ReadFile(DriveC() / "DRONVIK" / "TABELA" / "DOBRA.DAT");
        // The header and the two typed rows of 135 bytes, the same in every case.
        EXPECT_EQ(dobra.size(), header.size() + 2u * 135);
        EXPECT_TRUE(Shows(ScreenLines("run.txt"), "C:\\DRONVIK\\TABELA\\DOBRA.dat( stran : 1 )"));
        // The drive is shared by all cases of this test, so DOBRA has to go for the next one to
        // start with a new table.
        fs::remove(DriveC() / "DRONVIK" / "TABELA" / "DOBRA.DAT");
    }
}

TEST_F(Tables, TheFileDialogsHelpShowsItsTopic) {
    // F9 is pressed while the file dialog from F1 is still open, so the topic shown is the one for
    // that dialog.
    auto result = Run("Enter\nF1\nF9\nscreen help.txt\nEsc\nEsc\n");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const auto help = ScreenLines("help.txt");
    EXPECT_TRUE(Shows(help, " Pomoč okno "));
    EXPECT_TRUE(Shows(help, "8"));  // the topic explains the 8.dat name rule
}

}  // namespace
}  // namespace scenarios
