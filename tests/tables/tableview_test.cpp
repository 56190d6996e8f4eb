#include "tables/tableview.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>

#include "support/faulty_stream.h"
#include "table_fixture.h"
#include "tables/real6.h"
#include "tables/rowrecord.h"

namespace tables {
namespace {

using namespace platform;
using tables_testing::Bytes;
using textui::TRect;

// Field number -> what is typed into it (CP852).
using RowValues = std::map<std::uint16_t, std::string_view>;

class TableViewTest : public tables_testing::TableTest {
protected:
    // Types the values into the current row from its first field on, moving on between
    // fields with the next-field keys in turn; a text that fills its field moves on by
    // itself. Then Down (which writes the row) and Home.
    void TypeRow(TableKind kind, const RowValues& values) {
        static constexpr std::array<KeyCode, 3> kAfterText = {kbTab, kbEnter, kbCtrlRight};
        static const std::array<KeyCode, 5> kAfterNothing = {kbTab, kbRight, CtrlLetter('D'), kbEnter, kbCtrlRight};
        const TemplateLayout& layout = LayoutOf(kind);
        for (std::uint16_t f = 1; f <= layout.FieldCount; ++f) {
            const TemplateItem& item = *FindField(layout, f);
            const auto found = values.find(f);
            const std::string_view typed = found != values.end() ? found->second : "";
            Type(typed);
            if (f == layout.FieldCount) break;
            if (item.IsText() && typed.size() == item.EditCount) continue;
            Keys({item.IsText() && !typed.empty() ? kAfterText[move_ % kAfterText.size()]
                                                  : kAfterNothing[move_ % kAfterNothing.size()]});
            ++move_;
        }
        Keys({kbDown, kbHome});
        Run();
    }
    // The record the row helpers make of the same values.
    static std::vector<std::uint8_t> Expected(TableKind kind, const RowValues& values) {
        std::vector<std::uint8_t> row(KindInfo(kind).RecordSize, 0);
        for (const auto& [field, typed] : values) {
            const TemplateItem& item = FieldItem(kind, field);
            if (!item.IsNumeric()) {
                SetFieldText(row, item, typed);
            } else if (typed.ends_with('-')) {  // the calculator takes the sign after the digits
                SetFieldValue(row, item, -ParseDecimal(typed.substr(0, typed.size() - 1)).value_or(0));
            } else {
                SetFieldValue(row, item, ParseDecimal(typed).value_or(0));
            }
        }
        return row;
    }
    TableView& View(TableWindow& window) { return *window.GetTableView(); }

private:
    std::size_t move_ = 0;
};

std::uint16_t FieldNumberAt(const TableView& view) { return view.CurField() ? view.CurField()->FieldNumber : 0; }

// --- Typing whole tables --------------------------------------------------------------

TEST_F(TableViewTest, GeneralTableTypedMovedThroughAndClosed) {
    const std::string path = WriteTable("G.DAT", tkGeneral, "");
    auto& stream = OpenStream(path);
    TableWindow& window = OpenWindow(tkGeneral, stream);
    TableView& view = View(window);

    const RowValues first = {{1, "1.5"}, {2, "1"}, {3, "0"}, {9, "11"}, {10, "1"}, {11, "2.5"}, {12, "7"},
                             {13, "L10"}, {14, "D"}, {16, "1"}, {19, "0"}, {20, "Začetek"_cp},
                             {21, "1"}, {22, "5-"}, {23, "1"}, {34, "0"}};
    const RowValues second = {{1, "12.5"}, {4, "1"}, {15, "R5"}, {20, "ssssssssssssssssssss"}, {22, "7.5"},
                              {33, "1"}};
    const RowValues third = {{1, ".5"}, {2, "11"}, {17, "1"}, {20, "konec"}};
    TypeRow(tkGeneral, first);
    TypeRow(tkGeneral, second);
    TypeRow(tkGeneral, third);
    ASSERT_EQ(view.RowCount(), 3u);
    EXPECT_TRUE(view.OnAppendRow());

    // Every key of the key table, from row 0, field 1; rows 0..2 and the append row 3.
    Run({kbCtrlPgUp, kbHome});
    struct Step {
        const char* name;
        KeyCode key;
        int row;
        int field;
    };
    const Step steps[] = {
        {"Tab", kbTab, 0, 2},           {"Shift-Tab", kbShiftTab, 0, 1},
        {"Ctrl-Right", kbCtrlRight, 0, 2}, {"Ctrl-Left", kbCtrlLeft, 0, 1},
        {"Right", kbRight, 0, 2},       {"Left", kbLeft, 0, 1},
        {"Ctrl-D", CtrlLetter('D'), 0, 2}, {"Ctrl-S", CtrlLetter('S'), 0, 1},
        {"End", kbEnd, 0, 34},          {"Home", kbHome, 0, 1},
        {"Ctrl-F", CtrlLetter('F'), 0, 34}, {"Ctrl-A", CtrlLetter('A'), 0, 1},
        {"Enter", kbEnter, 0, 2},       {"Esc", kbEsc, 0, 2},
        {"Down", kbDown, 1, 2},         {"Ctrl-X", CtrlLetter('X'), 2, 2},
        {"Up", kbUp, 1, 2},             {"Ctrl-E", CtrlLetter('E'), 0, 2},
        {"Up on row 0", kbUp, 0, 2},    {"PgDn", kbPgDn, 3, 2},
        {"Down on the append row", kbDown, 3, 2}, {"PgUp", kbPgUp, 0, 2},
        {"Ctrl-C", CtrlLetter('C'), 3, 2}, {"Ctrl-R", CtrlLetter('R'), 0, 2},
        {"Ctrl-End", kbCtrlEnd, 3, 2},  {"Ctrl-Home", kbCtrlHome, 0, 2},
        {"Ctrl-PgDn", kbCtrlPgDn, 3, 2}, {"Ctrl-PgUp", kbCtrlPgUp, 0, 2},
    };
    for (const Step& step : steps) {
        Run({step.key});
        EXPECT_EQ(view.CurRow(), step.row) << step.name;
        EXPECT_EQ(FieldNumberAt(view), step.field) << step.name;
    }
    EXPECT_EQ(view.RowCount(), 3u);  // the append row was entered, never written

    // Editing keys on rows already written: overwrite, Del, Ctrl-G, Ctrl-Y.
    Run({kbDown, kbIns});                  // row 1, field 2 (V1, empty), overwrite
    EXPECT_FALSE(view.InsertMode());
    EXPECT_EQ(host().Screen().cursorShape, CursorShape::Block);
    Type("0");
    Run({CtrlLetter('V'), kbTab, kbTab});  // insert again; on to V3 (field 4) holding "1"
    EXPECT_TRUE(view.InsertMode());
    Run({kbDel, kbDown, kbDel, CtrlLetter('Y'), kbUp});  // row 2 cleared whole
    Run({kbAltF3});

    const std::vector<std::uint8_t> one = Expected(tkGeneral, first);
    std::vector<std::uint8_t> two = Expected(tkGeneral, second);
    SetFieldText(two, FieldItem(tkGeneral, 2), "0");
    // Del moves the rest of the field left and pads its last position.
    SetFieldText(two, FieldItem(tkGeneral, 4), std::string("\0 ", 2));
    SetFieldText(two, FieldItem(tkGeneral, 4), "");
    // Cleared: numbers are zero bytes, texts blanks behind a zero length.
    std::vector<std::uint8_t> three(KindInfo(tkGeneral).RecordSize, 0);
    for (const TemplateItem& item : LayoutOf(tkGeneral).Items) {
        if (!item.IsText()) continue;
        SetFieldText(three, item, std::string(item.EditCount, ' '));
        SetFieldText(three, item, "");
    }
    EXPECT_EQ(TableBody("G.DAT", tkGeneral), Bytes(one) + Bytes(two) + Bytes(three));
}

TEST_F(TableViewTest, TrafficLightAndMeasurementTablesTypedAndClosed) {
    struct Case {
        TableKind kind;
        std::vector<RowValues> rows;
    };
    const Case cases[] = {
        {tkTrafficLight,
         {{{1, "3"}, {2, "1"}, {6, "1"}, {11, "1"}, {12, "rdeča"_cp}},
          {{1, "2.5"}, {3, "0"}, {7, "1"}, {8, "1"}, {12, "rumena luč na obeh  "_cp}},
          {{5, "1"}, {9, "1"}, {10, "1"}}}},
        {tkMeasurement,
         {{{1, "10"}, {2, "1"}, {4, "1"}, {6, "1"}, {7, "12"}, {8, "meritev"}},
          {{1, "0.5"}, {3, "0"}, {5, "1"}, {7, "7"}},
          {{7, "99"}, {8, "konec"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const std::string name = c.kind == tkTrafficLight ? "S.DAT" : "M.DAT";
        auto& stream = OpenStream(WriteTable(name, c.kind, ""));
        TableWindow& window = OpenWindow(c.kind, stream);
        for (const RowValues& values : c.rows) TypeRow(c.kind, values);
        EXPECT_EQ(View(window).RowCount(), c.rows.size());
        Run({kbAltF3});
        std::string expected;
        for (const RowValues& values : c.rows) expected += Bytes(Expected(c.kind, values));
        EXPECT_EQ(TableBody(name, c.kind), expected);
    }
}

// --- Rows and the file ----------------------------------------------------------------

TEST_F(TableViewTest, AppendRowIsWrittenOnlyWhenChanged) {
    GeneralRow row;
    row.SetValue(GeneralField::Cas, 1);
    for (const std::string& body : {std::string(), Bytes(row)}) {
        const std::string path = WriteTable("G.DAT", tkGeneral, body);
        auto& stream = OpenStream(path);
        OpenWindow(tkGeneral, stream);
        Run({kbCtrlPgDn, kbTab, kbEnd, kbEsc, kbDown, kbUp, kbCtrlPgDn, kbAltF3});
        EXPECT_EQ(TableBody("G.DAT", tkGeneral), body);
    }
}

TEST_F(TableViewTest, PartialRecordIsTheStartOfTheAppendRow) {
    GeneralRow whole, started;
    whole.SetValue(GeneralField::Cas, 1);
    started.SetValue(GeneralField::Cas, 2.5);
    started.SetText(GeneralField::V1, "1");
    const std::string partial = Bytes(started).substr(0, 70);  // up to the comment's length byte
    auto& stream = OpenStream(WriteTable("G.DAT", tkGeneral, Bytes(whole) + partial));
    TableWindow& window = OpenWindow(tkGeneral, stream);
    EXPECT_EQ(View(window).RowCount(), 1u);
    EXPECT_EQ(Text(1, 5, 7), " 2.5║1 ");

    Keys({kbCtrlPgDn, kbHome});
    for (int field = 1; field < 20; ++field) Keys({kbTab});
    Type("dodano");
    Run({kbDown});
    started.SetText(GeneralField::Komentar, "dodano");
    const std::string file = ReadHostFile("G.DAT");
    EXPECT_EQ(file.size(), 330u);
    EXPECT_EQ(file.substr(195), Bytes(started));
}

TEST_F(TableViewTest, ByteExtentOf300RowsNeeds32Bits) {
    auto& stream = OpenStream(WriteTable("G.DAT", tkGeneral, std::string(300 * 135, '\0')));
    TableWindow& window = OpenWindow(tkGeneral, stream);
    Keys({kbCtrlPgDn});
    Type("1");
    Run({kbDown});
    EXPECT_EQ(View(window).CurRow(), 301);
    EXPECT_EQ(View(window).ByteExtent(), 40770u);
    EXPECT_EQ(View(window).limit.y, 302);
    EXPECT_EQ(ReadHostFile("G.DAT").size(), 60u + 301 * 135);
}

TEST_F(TableViewTest, ChangesOfAnotherViewAppear) {
    GeneralRow row;
    row.SetValue(GeneralField::Cas, 1);
    auto& stream = OpenStream(WriteTable("G.DAT", tkGeneral, Bytes(row) + Bytes(row)));
    TableWindow& first = OpenWindow(tkGeneral, stream);
    TableWindow& second = OpenWindow(tkGeneral, stream, TRect(10, 5, 70, 20));

    // The second window changes row 1: the first one reads it again when told.
    Keys({kbDown, kbHome});
    Type("2");
    Run({kbUp});
    first.Select();
    EXPECT_EQ(Text(1, 5, 4), " 2.0");

    // It appends row 2: the first one shows it when it gets the focus again.
    second.Select();
    Keys({kbCtrlPgDn});
    Type("3");
    Run({kbUp});
    EXPECT_EQ(View(second).RowCount(), 3u);
    EXPECT_EQ(View(first).RowCount(), 2u);
    first.Select();
    EXPECT_EQ(View(first).RowCount(), 3u);
    EXPECT_EQ(Text(1, 6, 4), " 3.0");
    EXPECT_EQ(Text(2, 23, 10), "═══ 1/3 ══");
}

// Scrolling the typed row out of sight makes the cache read other rows into its slot;
// the typed row stays the cursor's and reaches the file as typed.
TEST_F(TableViewTest, TypedRowSurvivesScrollingAway) {
    std::string body;
    std::vector<GeneralRow> rows(60);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].SetValue(GeneralField::Cas, static_cast<double>(i) / 10);
        body += Bytes(rows[i]);
    }
    auto& stream = OpenStream(WriteTable("G.DAT", tkGeneral, body));
    TableWindow& window = OpenWindow(tkGeneral, stream);
    Type("5");
    Run();
    View(window).ScrollTo(0, 40);  // as the scroll bar does: rows 40..58 on screen
    Run({kbAltF3});
    rows[0].SetValue(GeneralField::Cas, 5);
    std::string expected;
    for (const GeneralRow& row : rows) expected += Bytes(row);
    EXPECT_EQ(TableBody("G.DAT", tkGeneral), expected);
}

TEST_F(TableViewTest, ResizeBringsTheCursorBack) {
    auto& stream = OpenStream(WriteTable("G.DAT", tkGeneral, std::string(40 * 135, '\0')));
    TableWindow& window = OpenWindow(tkGeneral, stream);
    TableView& view = View(window);
    Run({kbCtrlEnd, kbEnd});  // row 18 on the bottom line, the last field
    ASSERT_EQ(view.CurRow(), 18);
    TRect smaller(0, 0, 40, 12);  // 8 lines of 38 columns
    window.Locate(smaller);
    EXPECT_EQ(view.delta.y, 11);
    EXPECT_EQ(host().Screen().cursorRow, 1 + 3 + 7);
    const TemplateItem& field = *view.CurField();
    EXPECT_GE(field.Column, view.delta.x);
    EXPECT_LE(field.Column + field.Width(), view.delta.x + view.size.x);
}

// Rows whose ČAS is their number from 1, so that each line shows which row it is.
std::string NumberedRows(int count) {
    std::string body;
    for (int i = 0; i < count; ++i) {
        GeneralRow row;
        row.SetValue(GeneralField::Cas, i + 1);
        body += Bytes(row);
    }
    return body;
}

// However the view's size or scroll position changes, the cursor's row is on screen, the
// bar says where the view is, and a key acts on the row the user sees.
TEST_F(TableViewTest, TheCursorRowStaysInViewThroughDragsZoomsAndTheBars) {
    // Drags the mouse from one screen cell to another.
    auto drag = [](int fromX, int fromY, int toX, int toY) {
        using enum InputEvent::Type;
        return std::vector<InputEvent>{InputEvent::Mouse(MouseDown, fromX, fromY, kMouseLeft),
                                       InputEvent::Mouse(MouseMove, toX, toY, kMouseLeft),
                                       InputEvent::Mouse(MouseUp, toX, toY, 0)};
    };
    auto then = [](std::vector<InputEvent> events, const std::vector<InputEvent>& more) {
        events.insert(events.end(), more.begin(), more.end());
        return events;
    };
    std::vector<InputEvent> shrinkByKeys{InputEvent::Key(kbCtrlF5)};
    for (int i = 0; i < 10; ++i) shrinkByKeys.push_back(InputEvent::Key(kbUp, kbLeftShift));
    shrinkByKeys.push_back(InputEvent::Key(kbEnter));
    struct Case {
        const char* name;
        std::vector<InputEvent> moves;  // with the cursor on row 15 of 60, the window full size
    } cases[] = {
        {"corner dragged up", drag(79, 23, 79, 13)},
        {"corner dragged, zoomed and back", then(drag(79, 23, 60, 10), {InputEvent::Key(kbF5), InputEvent::Key(kbF5)})},
        {"shrunk from the keyboard", shrinkByKeys},
        {"on the last field, corner dragged left", then({InputEvent::Key(kbEnd)}, drag(79, 23, 40, 20))},
        {"scrolled away by the bar", drag(79, 21, 79, 21)},
    };
    const std::string rows = NumberedRows(60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& stream = OpenStream(WriteTable("G.DAT", tkGeneral, rows));
        TableWindow& window = OpenWindow(tkGeneral, stream);
        TableView& view = View(window);
        for (int i = 0; i < 15; ++i) Keys({kbDown});
        Run();
        ASSERT_EQ(view.CurRow(), 15);
        for (const InputEvent& move : c.moves) host().PushEvent(move);
        Run();
        Type("7");
        Run();

        EXPECT_LE(view.delta.y, 15);
        EXPECT_GT(view.delta.y + view.size.y, 15);
        EXPECT_EQ(view.vScrollBar->value, view.delta.y);
        EXPECT_EQ(view.hScrollBar->value, view.delta.x);
        const TemplateItem& field = *view.CurField();
        EXPECT_GE(field.Column, view.delta.x);
        EXPECT_LE(field.Column + field.Width(), view.delta.x + view.size.x);
        EXPECT_TRUE(host().Screen().cursorVisible);
        EXPECT_EQ(host().Screen().cursorRow, window.origin.y + 1 + 3 + 15 - view.delta.y);
        // The key changed row 15 and nothing else.
        Run({kbAltF3});
        std::string body = TableBody("G.DAT", tkGeneral);
        const std::size_t at = 15 * 135;
        EXPECT_NE(body.substr(at, 135), rows.substr(at, 135));
        body.replace(at, 135, rows.substr(at, 135));
        EXPECT_TRUE(body == rows);
    }
}

TEST_F(TableViewTest, ACommandFromAnotherViewMovesFromTheRowShown) {
    auto& stream = OpenStream(WriteTable("G.DAT", tkGeneral, NumberedRows(60)));
    TableView& view = View(OpenWindow(tkGeneral, stream));
    view.ScrollTo(0, 40);  // as the scroll bar does; the cursor stays on row 0
    textui::Message(&view, textui::evCommand, cmRowDown, &view);
    EXPECT_EQ(view.CurRow(), 1);
    EXPECT_EQ(view.delta.y, 0);
}

TEST_F(TableViewTest, ClickAndClearRow) {
    GeneralRow row;
    row.SetValue(GeneralField::Cas, 1.5);
    row.SetText(GeneralField::V1, "1");
    row.SetValue(GeneralField::Sp, 2.5);
    auto& stream = OpenStream(WriteTable("G.DAT", tkGeneral, Bytes(row) + Bytes(row)));
    TableWindow& window = OpenWindow(tkGeneral, stream);
    const int spColumn = 1 + FieldItem(tkGeneral, 11).Column;
    host().PushEvent(InputEvent::Mouse(InputEvent::Type::MouseDown, spColumn + 1, 5, kMouseLeft));
    host().PushEvent(InputEvent::Mouse(InputEvent::Type::MouseUp, spColumn + 1, 5, 0));
    Run();
    EXPECT_EQ(View(window).CurRow(), 1);
    EXPECT_EQ(FieldNumberAt(View(window)), 11);

    // Other views move the cursor by command events addressed to the view.
    TableView* view = &View(window);
    EXPECT_EQ(textui::Message(view, textui::evCommand, cmFirstRow, view), view);
    EXPECT_EQ(view->CurRow(), 0);
    textui::Message(view, textui::evCommand, cmRowDown, view);
    EXPECT_EQ(view->CurRow(), 1);

    Run({CtrlLetter('Y')});  // blanks everywhere but in the field being edited
    EXPECT_EQ(Text(1, 5, 8), "    ║  │");
    EXPECT_EQ(Text(spColumn, 5, 4), " 0.0");
    EXPECT_EQ(Text(1, 4, 7), " 1.5║1 ");
}

// --- Failures ---------------------------------------------------------------------------

// Answers the system-error line when it shows, keeping what it showed.
struct ErrorLineAnswers {
    static inline HeadlessHost* host = nullptr;
    static inline std::vector<KeyCode> answers;
    static inline std::vector<std::string> shown;
    static inline std::vector<std::uint8_t> attributes;

    static void OnTick() {
        TextScreen& screen = host->Screen();
        if (screen.RowText(24).find("Device access error") == std::string::npos || answers.empty()) return;
        shown.push_back(screen.RowText(24));
        attributes.clear();
        for (int x = 0; x < TextScreen::kColumns; ++x) attributes.push_back(screen.At(x, 24).attr);
        host->PushKey(answers.front());
        answers.erase(answers.begin());
    }
};

TEST_F(TableViewTest, FailedWriteIsRetriedOrGivenUp) {
    struct Case {
        const char* name;
        KeyCode answer;
        std::size_t bodyAfterFailure;  // the half record the disk took is taken back
        std::uint32_t rowsAfterFailure;
        const char* rowShown;  // what the screen then shows of the row: what the file holds
    };
    const Case cases[] = {
        {"retried", kbEnter, 135, 1, " 1.0"},
        {"given up", kbEsc, 0, 0, " 0.0"},
    };
    GeneralRow row;
    row.SetValue(GeneralField::Cas, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteTable("G.DAT", tkGeneral, "");
        textui::TFaultyDosStream stream(path, textui::stOpen, {.failingCall = 1});
        TableWindow& window = OpenWindow(tkGeneral, stream);
        const std::string statusLine = host().Screen().RowText(24);
        ErrorLineAnswers::host = &host();
        ErrorLineAnswers::answers = {c.answer};
        ErrorLineAnswers::shown.clear();
        host().SetTickHandler(ErrorLineAnswers::OnTick);
        Type("1");
        Run();
        Press(kbDown);  // writes the row: the first write fails half way
        host().SetTickHandler(nullptr);

        ASSERT_EQ(ErrorLineAnswers::shown.size(), 1u);
        const std::string& line = ErrorLineAnswers::shown.front();
        EXPECT_EQ(line.substr(0, 21), " Device access error ");
        constexpr std::size_t kAnswersAt = 78 - 23 + 1;  // they end at column 78
        EXPECT_EQ(line.substr(kAnswersAt - 1), " Enter Retry  Esc Cancel ");
        EXPECT_EQ(ErrorLineAnswers::attributes[1], 0x4F);
        EXPECT_EQ(ErrorLineAnswers::attributes[kAnswersAt], 0x4E);  // the E of Enter
        EXPECT_EQ(ErrorLineAnswers::attributes[kAnswersAt + 5], 0x4F);
        EXPECT_EQ(host().Screen().RowText(24), statusLine);
        EXPECT_EQ(TableBody("G.DAT", tkGeneral).size(), c.bodyAfterFailure);
        EXPECT_EQ(View(window).RowCount(), c.rowsAfterFailure);
        EXPECT_EQ(Text(1, 4, 4), c.rowShown);
        Press(kbDown);  // and nothing is written without asking
        EXPECT_EQ(TableBody("G.DAT", tkGeneral).size(), c.bodyAfterFailure);

        // With the disk working again the next row goes in whole, once.
        Run({kbCtrlPgUp, kbCtrlPgDn});
        Type("1");
        Run({kbUp, kbAltF3});
        std::string expected;
        for (std::uint32_t k = 0; k <= c.rowsAfterFailure; ++k) expected += Bytes(row);
        EXPECT_EQ(TableBody("G.DAT", tkGeneral), expected);
    }
}

TEST_F(TableViewTest, AFailedWriteOverARowGivenUpLeavesTheOldRecordWhole) {
    GeneralRow old;
    old.SetValue(GeneralField::Cas, 2);
    const std::string path = WriteTable("G.DAT", tkGeneral, Bytes(old));
    // Row 0 is read as the view is built and again as it gains the focus; then written.
    textui::TFaultyDosStream stream(path, textui::stOpen, {.failingCall = 3});
    OpenWindow(tkGeneral, stream);
    ErrorLineAnswers::host = &host();
    ErrorLineAnswers::answers = {kbEsc};
    ErrorLineAnswers::shown.clear();
    host().SetTickHandler(ErrorLineAnswers::OnTick);
    Type("1");
    Run();
    Press(kbDown);  // the write of row 0 fails half way and is given up
    host().SetTickHandler(nullptr);
    EXPECT_EQ(ErrorLineAnswers::shown.size(), 1u);
    EXPECT_EQ(TableBody("G.DAT", tkGeneral), Bytes(old));
    EXPECT_EQ(Text(1, 4, 4), " 2.0") << "the screen shows the row the file holds";
}

TEST_F(TableViewTest, FailedReadIsRetriedOrGivenUp) {
    GeneralRow row;
    row.SetValue(GeneralField::Cas, 1.5);
    const std::string body = Bytes(row) + Bytes(row);
    for (KeyCode answer : {kbEnter, kbEsc}) {
        const std::string path = WriteTable("G.DAT", tkGeneral, body);
        textui::TFaultyDosStream stream(path, textui::stOpen, {.failingCall = 1});
        host().PushKey(answer);  // the first row is read as the window is built
        TableWindow& window = OpenWindow(tkGeneral, stream);
        Run();
        // The answer went to the error line, not to the view; the row is read again
        // when it is entered.
        EXPECT_EQ(FieldNumberAt(View(window)), 1);
        EXPECT_EQ(Text(1, 4, 4), " 1.5");
        Run({kbDown, kbUp, kbAltF3});
        EXPECT_EQ(TableBody("G.DAT", tkGeneral), body);  // nothing written
    }
}

TEST_F(TableViewTest, ArbitraryFilesOpenAndDraw) {
    std::mt19937 random(852);
    for (TableKind kind : {tkGeneral, tkTrafficLight, tkMeasurement}) {
        for (std::size_t length : {0, 1, 18, 48, 59, 60, 61, 195, 265, 2000}) {
            SCOPED_TRACE(std::to_string(kind) + " " + std::to_string(length));
            std::string bytes(length, '\0');
            for (char& b : bytes) b = static_cast<char>(random());
            std::ofstream(driveC() / "X.DAT", std::ios::binary) << bytes;
            auto& stream = OpenStream("C:\\X.DAT");
            OpenWindow(kind, stream);
            Run({kbCtrlPgDn, kbPgUp, kbEnd, kbDown, kbHome, kbRight, kbCtrlPgUp});
            EXPECT_NE(Line(4).find_first_not_of(' '), std::string::npos);
            Run({kbAltF3});
            EXPECT_EQ(ReadHostFile("X.DAT"), bytes);
        }
    }
}

}  // namespace
}  // namespace tables
