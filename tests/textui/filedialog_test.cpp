/*
 * Drives the file dialog against a real directory tree that stands for drive C:. A test sets the
 * current directory, builds the dialog (which reads the directory at once), queues keys or clicks,
 * and calls Run. When the queue is empty, the application saves the screen and cancels the
 * innermost modal view, so cmCancel from Run mostly means the dialog was still open, and its
 * fields are then read directly. Saved screens add up in app->pauses over all runs of one test, so
 * screen checks go by pause number. The same dialog can be run again and keeps its focus and
 * directory.
 */
#include "textui/filedialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialog_runner.h"
#include "platform/dos.h"
#include "platform/hostfile.h"

namespace {

using namespace platform;
using namespace textui;
namespace fs = std::filesystem;

// The program's table file dialog.
const TFileDialogCaptions slovene{.files = "~F~iles",
                                  .open = "~S~tart",
                                  .ok = "O~K~",
                                  .replace = "~Z~amenjaj",
                                  .clear = "~B~risi",
                                  .cancel = "Ponovi",
                                  .help = "Pomoč"_cp};
// Three flags, yet four buttons appear: the layout test finds the cancel button between OK and
// help, although no flag asks for it.
constexpr std::uint16_t tableButtons = fdOpenButton | fdOKButton | fdHelpButton;

// Screen rows are compared whole, so expected text must be filled up with blanks to the exact
// width. Text longer than the width is cut, not kept.
std::string Pad(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// The dialog is 49x19, centred on the 80x23 desktop: its top left is screen (15,3).
constexpr int dialogX = 15, dialogY = 3;

// Drive C: with C:\DRONVIK\TABELA current, holding table files in mixed case, other
// files, subdirectories and a hidden one.
class FileDialogTest : public textui_testing::DialogTest {
protected:
    // The directories must exist before the files are written into them, and ChDir comes last
    // because its target is made here. A failure is reported with EXPECT, since ASSERT returns
    // from the function and cannot be used in a constructor.
    FileDialogTest() {
        const fs::path tables = driveC() / "DRONVIK" / "TABELA";
        fs::create_directories(tables / "SUB");
        fs::create_directories(tables / "arhiv");
        fs::create_directories(tables / ".skrito");
        // Only the first three match *.dat. DAT has no extension and SUB.DAT.BAK has .DAT in the
        // middle, so both must stay out of the list; NOTE.TXT serves the *.TXT tests. The four
        // bytes written to each file are the size 4 in the info pane.
        for (const char* name : {"PROBA.DAT", "alpha.dat", "b.DaT", "NOTE.TXT", "DAT", "SUB.DAT.BAK"})
            std::ofstream(tables / name) << "1234";
        EXPECT_TRUE(dos::ChDir("C:\\DRONVIK\\TABELA"));
    }

    // 100 is the history list that the history test reads back with HistoryStr(100, 0). The caller
    // owns the dialog, so it outlives Run and can be inspected afterwards.
    std::unique_ptr<TFileDialog> MakeDialog(std::uint16_t buttons = tableButtons) {
        return std::make_unique<TFileDialog>("*.dat", "PROGRAMSKA SEKVENCNA DATOTEKA", "~I~me", buttons, 100,
                                             slovene);
    }

    // Reads the text the list would show, entry by entry, so directories come with their trailing
    // backslash and names in capitals.
    std::vector<std::string> Listed(const TFileDialog& dialog) const {
        std::vector<std::string> names;
        for (int i = 0; i < dialog.fileList->range; ++i) names.push_back(dialog.fileList->GetText(i));
        return names;
    }

    // The text of a screen row at a pause, between two dialog columns.
    std::string DialogText(std::size_t pause, int dialogRow, int fromColumn, int toColumn) const {
        // One CP852 byte is one cell, so columns serve as string offsets; toColumn is exclusive,
        // and 1 to 48 gives 47 cells. The pause must exist: for a missing one PauseRow gives an
        // empty string, and substr throws because its start is past the end.
        return PauseRow(pause, dialogY + dialogRow)
            .substr(static_cast<std::size_t>(dialogX + fromColumn),
                    static_cast<std::size_t>(toColumn - fromColumn));
    }

    // The file clock may count from another epoch than the system clock, so the time is converted
    // first. The info pane test expects the same hours back that it sets here.
    static void SetWriteTime(const fs::path& file, std::chrono::sys_seconds when) {
        fs::last_write_time(file, std::chrono::file_clock::from_sys(when));
    }
};

// Each group is sorted by itself: files, then directories, then the parent. Names on disk in mixed
// case are listed in capitals, the hidden .skrito is left out, and the wildcard in the name line
// keeps its own case.
TEST_F(FileDialogTest, ListsMatchingFilesThenDirectoriesThenParent) {
    auto dialog = MakeDialog();
    EXPECT_EQ(Listed(*dialog),
              (std::vector<std::string>{"ALPHA.DAT", "B.DAT", "PROBA.DAT", "ARHIV\\", "SUB\\", "..\\"}));
    EXPECT_EQ(dialog->directory, "C:\\DRONVIK\\TABELA\\");
    EXPECT_EQ(dialog->fileName->data, "*.dat");
}

// The current directory has to change before the dialog is built, as the constructor takes it
// over.
TEST_F(FileDialogTest, RootHasNoParentEntry) {
    ASSERT_TRUE(dos::ChDir("C:\\"));
    auto dialog = MakeDialog();
    EXPECT_EQ(Listed(*dialog), std::vector<std::string>{"DRONVIK\\"});
}

TEST_F(FileDialogTest, WildcardWithADirectoryListsThere) {
    auto dialog = std::make_unique<TFileDialog>("C:\\DRONVIK\\TABELA\\*.TXT", "T", "~N~ame", fdOpenButton, 1);
    ASSERT_TRUE(dos::ChDir("C:\\"));
    EXPECT_EQ(dialog->directory, "C:\\DRONVIK\\TABELA\\");
    EXPECT_EQ(dialog->wildCard, "*.TXT");
    EXPECT_EQ(Listed(*dialog).front(), "NOTE.TXT");
}

// fileName is compared only when the dialog closes with cmFileOpen; otherwise directory and
// wildCard are.
struct AcceptCase {
    const char* typed;
    std::uint16_t result;
    std::string fileName;   // when it closes
    std::string directory;  // when it stays open
    std::string wildCard;
};

// A plain name closes the dialog and takes the wildcard's extension if it has none: NOVA becomes
// NOVA.dat, while NOVA. ends in a dot and stays as it is. A wildcard or an existing directory
// keeps the dialog open: SUB\*.BAK changes both directory and wildcard, SUB only the directory.
// Blanks around a name are dropped, and an empty line changes nothing.
TEST_F(FileDialogTest, AcceptRules) {
    const std::string tables = "C:\\DRONVIK\\TABELA\\";
    const AcceptCase cases[] = {
        {"PROBA.DAT", cmFileOpen, tables + "PROBA.DAT", "", ""},
        {"proba.dat", cmFileOpen, tables + "proba.dat", "", ""},
        {"NOVA", cmFileOpen, tables + "NOVA.dat", "", ""},
        {"NOVA.", cmFileOpen, tables + "NOVA.", "", ""},
        {"sub\\k1", cmFileOpen, tables + "sub\\k1.dat", "", ""},
        {"K2.*", cmCancel, "", tables, "K2.*"},
        {"C:\\DRONVIK\\X.DAT", cmFileOpen, "C:\\DRONVIK\\X.DAT", "", ""},
        {"  PROBA.DAT  ", cmFileOpen, tables + "PROBA.DAT", "", ""},
        {"DOLGOIME12.DAT", cmFileOpen, tables + "DOLGOIME12.DAT", "", ""},
        {"*.TXT", cmCancel, "", tables, "*.TXT"},
        {"SUB\\*.BAK", cmCancel, "", tables + "SUB\\", "*.BAK"},
        {"SUB", cmCancel, "", tables + "SUB\\", "*.dat"},
        {"arhiv\\", cmCancel, "", tables + "arhiv\\", "*.dat"},
        {"..", cmCancel, "", "C:\\DRONVIK\\", "*.dat"},
        {"\\", cmCancel, "", "C:\\", "*.dat"},
        {"", cmCancel, "", tables, "*.dat"},
    };
    for (const AcceptCase& c : cases) {
        SCOPED_TRACE(c.typed);
        auto dialog = MakeDialog();
        // Without this, the empty case would press Enter on the initial *.dat and not on an empty
        // line.
        host().PushKey(0x1519);  // ^Y clears the line
        Type(c.typed);
        Keys({kbEnter});
        const std::uint16_t result = Run(*dialog);
        EXPECT_EQ(result, c.result);
        if (result == cmFileOpen) {
            EXPECT_EQ(dialog->GetFileName(), c.fileName);
        } else {
            EXPECT_EQ(dialog->directory, c.directory);
            EXPECT_EQ(dialog->wildCard, c.wildCard);
            // After a new wildcard or directory the focus moves from the name line to the list.
            EXPECT_TRUE(dialog->fileList->GetState(sfSelected));
        }
    }
}

// What goes into the history is the text as typed, PROBA, without the directory or the added
// extension.
TEST_F(FileDialogTest, PressingAButtonRecordsTheNameInTheDialogsHistory) {
    auto dialog = MakeDialog();
    Type("PROBA");
    Keys({kbEnter});
    Run(*dialog);
    EXPECT_EQ(HistoryStr(100, 0), "PROBA");
}

// The buffer starts as the wildcard and holds the full path once the dialog closes with
// cmFileOpen. The extension is added in the wildcard's lower case, hence PROBA.dat.
TEST_F(FileDialogTest, DataRecordGivesTheFullName) {
    char name[80] = "*.dat";
    Type("PROBA");
    Keys({kbEnter});
    EXPECT_EQ(TProgram::application->ExecuteDialog(MakeDialog(), name), cmFileOpen);
    EXPECT_STREQ(name, "C:\\DRONVIK\\TABELA\\PROBA.dat");
}

// The wildcard filters files only; directories and the parent entry stay in the list.
TEST_F(FileDialogTest, NewWildcardRereadsTheList) {
    auto dialog = MakeDialog();
    Type("*.TXT");
    Keys({kbEnter});
    Run(*dialog);
    EXPECT_EQ(Listed(*dialog), (std::vector<std::string>{"NOTE.TXT", "ARHIV\\", "SUB\\", "..\\"}));
    // The list has the focus, so the name line shows its entry.
    EXPECT_EQ(dialog->fileName->data, "NOTE.TXT");
}

struct ErrorCase {
    const char* typed;
    const char* message;
};

// A wildcard in a directory or drive that does not exist gives the directory message; a bad plain
// name gives the file name message, even when only its directory is wrong, as in NI\PROBA.DAT.
TEST_F(FileDialogTest, ErrorBoxes) {
    const ErrorCase cases[] = {
        {"NI\\*.DAT", "Invalid drive or directory."},
        {"D:\\*.DAT", "Invalid drive or directory."},
        {"NI\\PROBA.DAT", "Invalid file name."},
        {"A;B.DAT", "Invalid file name."},
        {"A+B.DAT", "Invalid file name."},
        {"A B.DAT", "Invalid file name."},
        {"A.B.DAT", "Invalid file name."},
        {"A.[B]", "Invalid file name."},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // The checks below count pauses from 0, so those of the previous case must go.
        app->pauses.clear();
        auto dialog = MakeDialog();
        Type(c.typed);
        Keys({kbEnter});
        EXPECT_EQ(Run(*dialog), cmCancel);
        // First pause: the box over the dialog; it goes, and the dialog is still there.
        const std::string box = ScreenText(0);
        EXPECT_NE(box.find(c.message), std::string::npos) << box;
        EXPECT_NE(box.find("Error"), std::string::npos);
        // The first pause cancels the box, the second the dialog. This has to be an ASSERT: for a
        // missing pause ScreenText gives an empty string, and the next check would pass without a
        // screen.
        ASSERT_EQ(app->pauses.size(), 2u);
        EXPECT_EQ(ScreenText(1).find(c.message), std::string::npos);
        EXPECT_TRUE(dialog->fileName->GetState(sfSelected));
    }
}

// Valid is called directly, without Run. A box would be modal and so leave a pause behind, which
// is why an empty pause list proves that none came up.
TEST_F(FileDialogTest, LosingFocusDoesNotCheckTheName) {
    auto dialog = MakeDialog();
    dialog->fileName->SetText("A;B.DAT");
    EXPECT_TRUE(dialog->Valid(cmReleasedFocus));
    EXPECT_TRUE(app->pauses.empty());  // no box
}

// Tab moves to the list, whose first entry goes into the name line. In the second run Ctrl-PgDn
// goes to the last entry, the parent, and Up to SUB; a directory is shown with the wildcard added
// to it.
TEST_F(FileDialogTest, ListFocusShowsInTheNameLine) {
    auto dialog = MakeDialog();
    Keys({kbTab});
    Run(*dialog);
    EXPECT_EQ(dialog->fileName->data, "ALPHA.DAT");
    Keys({kbCtrlPgDn, kbUp});  // SUB
    Run(*dialog);
    EXPECT_EQ(dialog->fileName->data, "SUB\\*.dat");
}

// SUB is empty, so its list holds only the parent entry, already focused, and Enter goes back up.
// The reread list starts at its first entry again, so one Down reaches B.DAT.
TEST_F(FileDialogTest, EnterInTheListOpensDirectoriesAndFiles) {
    auto dialog = MakeDialog();
    Keys({kbTab, kbCtrlPgDn, kbUp, kbEnter});  // into SUB
    EXPECT_EQ(Run(*dialog), cmCancel);
    EXPECT_EQ(dialog->directory, "C:\\DRONVIK\\TABELA\\SUB\\");
    EXPECT_EQ(Listed(*dialog), std::vector<std::string>{"..\\"});
    Keys({kbEnter});  // and up again
    Run(*dialog);
    EXPECT_EQ(dialog->directory, "C:\\DRONVIK\\TABELA\\");
    Keys({kbDown, kbEnter});  // B.DAT
    EXPECT_EQ(Run(*dialog), cmFileOpen);
    EXPECT_EQ(dialog->GetFileName(), "C:\\DRONVIK\\TABELA\\B.DAT");
}

// The dialog ends with cmOK here, not with cmFileOpen as it does for Enter in the list.
TEST_F(FileDialogTest, DoubleClickActsAsOK) {
    auto dialog = MakeDialog();
    // PROBA.DAT: third row of the list's first column, at dialog (3,6).
    Click(dialogX + 3 + 2, dialogY + 6 + 2);
    Click(dialogX + 3 + 2, dialogY + 6 + 2, true);
    EXPECT_EQ(Run(*dialog), cmOK);
    EXPECT_EQ(dialog->GetFileName(), "C:\\DRONVIK\\TABELA\\PROBA.DAT");
}

struct SearchCase {
    const char* what;
    std::vector<KeyCode> keys;
    std::uint8_t shift;
    const char* focused;
};

TEST_F(FileDialogTest, TypingInTheListFindsByPrefix) {
    const SearchCase cases[] = {
        {"a letter finds the first file with it", {'p'}, 0, "PROBA.DAT"},
        {"more letters narrow down", {'B', '.'}, 0, "B.DAT"},
        {"a letter that fits nothing is ignored", {'P', 'X'}, 0, "PROBA.DAT"},
        {"Backspace shortens the search", {'P', kbBack, 'B'}, 0, "B.DAT"},
        {"with Shift it finds directories", {'S'}, kbLeftShift, "SUB\\"},
        {"a leading dot finds the parent", {'.'}, 0, "..\\"},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto dialog = MakeDialog();
        Keys({kbTab});
        // Keys passes no shift state, so these go to the host directly. With P, Backspace, B the
        // search text is B again and finds B.DAT; with P, X the X is dropped and PROBA.DAT stays
        // focused.
        for (KeyCode key : c.keys) host().PushKey(key, c.shift);
        Run(*dialog);
        EXPECT_EQ(dialog->fileList->GetText(dialog->fileList->focused), c.focused);
    }
}

// A letter of the code page finds its capital, as DOS shows every name.
TEST_F(FileDialogTest, TypingALetterOfTheCodePageFindsItsCapital) {
    std::ofstream(driveC() / "DRONVIK" / "TABELA" / "ŠOLA.DAT") << "1234";
    auto dialog = MakeDialog();
    // The cast through unsigned char keeps a letter above 7F from turning into a negative key code
    // where char is signed.
    Keys({kbTab, static_cast<KeyCode>(static_cast<unsigned char>("š"_cp[0]))});
    Run(*dialog);
    EXPECT_EQ(dialog->fileList->GetText(dialog->fileList->focused), std::string("ŠOLA.DAT"_cp));
}

// The times are set before the dialog is built, because that is when the directory is read. They
// cover the turns of the 12-hour clock: 21:05 is 09:05pm, 00:07 is 12:07am and 12:30 is 12:30pm.
TEST_F(FileDialogTest, InfoPaneShowsDirectoryAndFocusedEntry) {
    using namespace std::chrono;
    const fs::path tables = driveC() / "DRONVIK" / "TABELA";
    SetWriteTime(tables / "alpha.dat", sys_days{2026y / December / 22} + 21h + 5min);
    SetWriteTime(tables / "b.DaT", sys_days{2024y / January / 3} + 0h + 7min);
    SetWriteTime(tables / "PROBA.DAT", sys_days{2025y / July / 14} + 12h + 30min);
    SetWriteTime(tables / "SUB", sys_days{2023y / March / 9} + 8h);
    auto dialog = MakeDialog();
    Keys({kbTab});
    Run(*dialog);
    // Each Run adds one pause, so pauses 0 to 3 match the four expected rows in order.
    Keys({kbDown});
    Run(*dialog);
    Keys({kbDown});
    Run(*dialog);
    Keys({kbCtrlPgDn, kbUp});
    Run(*dialog);
    // The pane is 47 cells wide; name 12, size 9, date and time, one blank between.
    EXPECT_EQ(DialogText(0, 16, 1, 48), Pad(" C:\\DRONVIK\\TABELA\\*.dat", 47));
    const char* rows[] = {
        " ALPHA.DAT    4         Dec 22, 2026  09:05pm",
        " B.DAT        4         Jan 03, 2024  12:07am",
        " PROBA.DAT    4         Jul 14, 2025  12:30pm",
        " SUB          Directory Mar 09, 2023  08:00am",
    };
    for (std::size_t pause = 0; pause < 4; ++pause)
        EXPECT_EQ(DialogText(pause, 17, 1, 48), Pad(rows[pause], 47));
}

// Where the file system has no locks, the pane's first line says so at its end.
TEST_F(FileDialogTest, AFolderWithoutLocksIsNoted) {
    TFileDialogCaptions captions = slovene;
    captions.noLocks = "brez zaklepanja";
    for (const bool locks : {true, false}) {
        SCOPED_TRACE(locks ? "locks" : "no locks");
        files::PretendLocksUnsupported(!locks);
        auto dialog = std::make_unique<TFileDialog>("*.dat", "PROGRAMSKA SEKVENCNA DATOTEKA", "~I~me", tableButtons, 100,
                                                    captions);
        Keys({kbTab});
        Run(*dialog);
        // The setting lives outside the dialog and would carry over into later tests.
        files::PretendLocksUnsupported(false);
        const std::string path = " C:\\DRONVIK\\TABELA\\*.dat";
        // Pauses are not cleared between the two runs, so the second one is pause 1. The note with
        // its closing blank takes 16 cells, which leaves 31 of the 47 for the path.
        EXPECT_EQ(DialogText(locks ? 0 : 1, 16, 1, 48), locks ? Pad(path, 47) : Pad(path, 31) + "brez zaklepanja ");
    }
}

TEST_F(FileDialogTest, TooManyFilesWarnsAndKeepsTheFirst) {
    const fs::path many = driveC() / "MANY";
    fs::create_directories(many);
    // The loop includes maxFiles itself and so makes one file more than the list takes.
    for (int i = 0; i <= TFileList::maxFiles; ++i) std::ofstream(many / ("F" + std::to_string(i) + ".DAT"));
    ASSERT_TRUE(dos::ChDir("C:\\MANY"));
    // The warning comes while the dialog is built, before it runs.
    auto dialog = MakeDialog();
    ASSERT_EQ(app->pauses.size(), 1u);
    const std::string box = ScreenText(0);
    EXPECT_NE(box.find("Warning"), std::string::npos);
    EXPECT_NE(box.find("Too many files."), std::string::npos);
    // C:\MANY has a parent, but the parent entry does not raise the count above the limit either.
    EXPECT_EQ(dialog->fileList->range, TFileList::maxFiles);
}

TEST_F(FileDialogTest, HelpButtonAsksForTheDialogsHelp) {
    class HelpWatch : public textui_testing::PausingApp {
    public:
        // The base class fetches the event first; only then is there a command to look at. The
        // help context is read at that moment, while the dialog is still running.
        void GetEvent(TEvent& event) override {
            PausingApp::GetEvent(event);
            if (event.what == evCommand && event.message.command == cmHelp)
                helpContexts.push_back(GetHelpCtx());
        }
        std::vector<std::uint16_t> helpContexts;
    };
    // The old application must be gone before the new one is built, as both would set up the
    // shared TProgram state. Assigning over it would destroy the old one only after the new one
    // was in place.
    app.reset();
    auto watch = std::make_unique<HelpWatch>();
    HelpWatch* help = watch.get();
    app = std::move(watch);
    auto dialog = MakeDialog();
    dialog->helpCtx = 7;
    Click(dialogX + 40, dialogY + 9 + 3);  // "Pomoč", the fourth button
    Run(*dialog);
    EXPECT_EQ(help->helpContexts, std::vector<std::uint16_t>{7});
}

TEST_F(FileDialogTest, LayoutAndCaptions) {
    auto dialog = MakeDialog();
    Run(*dialog);
    // A copy for looking at by eye; no check reads it.
    std::ofstream(::testing::TempDir() + "filedialog_layout.txt") << ScreenText(0);

    EXPECT_NE(DialogText(0, 0, 0, 49).find("PROGRAMSKA SEKVENCNA DATOTEKA"), std::string::npos);
    EXPECT_EQ(DialogText(0, 2, 2, 6), " Ime");
    EXPECT_EQ(DialogText(0, 3, 3, 31), Pad(" *.dat", 28));
    EXPECT_EQ(DialogText(0, 3, 31, 34), "\xDB\x19\xDB");
    EXPECT_EQ(DialogText(0, 5, 2, 8), " Files");
    // Two columns of 16 cells; the six entries fill the first.
    EXPECT_EQ(DialogText(0, 6, 3, 34), Pad(" ALPHA.DAT", 15) + "\xB3" + Pad("", 15));
    // The list starts at row 6, so row 9 is its fourth entry, the first directory.
    EXPECT_EQ(DialogText(0, 9, 3, 19), Pad(" ARHIV\\", 15) + "\xB3");
    const struct {
        int row;
        std::string_view caption;
    } buttons[] = {{3, "Start"}, {6, "OK"}, {9, "Ponovi"}, {12, "Pomoč"_cp}};
    for (const auto& button : buttons) {
        SCOPED_TRACE(button.caption);
        EXPECT_NE(DialogText(0, button.row, 35, 46).find(button.caption), std::string::npos);
    }
    EXPECT_EQ(DialogText(0, 15, 35, 46).find_first_not_of(' '), std::string::npos);  // no fifth button
    EXPECT_EQ(DialogText(0, 16, 1, 26), Pad(" C:\\DRONVIK\\TABELA\\*.dat", 25));
    // The pane follows the list's focused entry even while the name line has the focus.
    EXPECT_EQ(DialogText(0, 17, 1, 11), " ALPHA.DAT");
}

// Buttons stand three rows apart from row 3 on, and cancel comes after the open, OK, replace and
// clear buttons.
TEST_F(FileDialogTest, AllButtonsStackInOrder) {
    auto dialog = MakeDialog(fdOpenButton | fdOKButton | fdReplaceButton | fdClearButton | fdHelpButton);
    Run(*dialog);
    const struct {
        int row;
        const char* caption;
    } buttons[] = {{3, "Start"}, {6, "OK"}, {9, "Zamenjaj"}, {12, "Brisi"}, {15, "Ponovi"}};
    for (const auto& button : buttons) {
        SCOPED_TRACE(button.caption);
        EXPECT_NE(DialogText(0, button.row, 35, 46).find(button.caption), std::string::npos);
    }
}

struct ButtonCommandCase {
    KeyCode key;
    std::uint16_t result;
};

// The letters are those between tildes in the captions, so a changed caption changes its key. They
// need Alt because the focus is in the name line, where a plain letter is text. Start and OK both
// end with cmFileOpen.
TEST_F(FileDialogTest, ButtonHotKeysEndWithTheirCommands) {
    const ButtonCommandCase cases[] = {
        {AltLetter('S'), cmFileOpen},
        {AltLetter('K'), cmFileOpen},
        {AltLetter('Z'), cmFileReplace},
        {AltLetter('B'), cmFileClear},
        {kbEsc, cmCancel},
    };
    for (const ButtonCommandCase& c : cases) {
        SCOPED_TRACE(c.key);
        auto dialog = MakeDialog(fdOpenButton | fdOKButton | fdReplaceButton | fdClearButton);
        Type("PROBA");
        Keys({c.key});
        EXPECT_EQ(Run(*dialog), c.result);
    }
}

}  // namespace
