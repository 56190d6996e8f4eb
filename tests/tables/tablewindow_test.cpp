/*
 * Opens table files in windows on a headless screen and checks where the window's parts lie and
 * what they draw. A test writes a file, opens a window on its stream and feeds keys through Run,
 * then reads view state or compares screen characters through Text(column, row, width). View
 * bounds are relative to the window while Text takes screen coordinates, so the indicator at
 * window row 22 is read at screen row 23.
 */
#include "tables/tablewindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "table_fixture.h"
#include "tables/rowrecord.h"

namespace tables {
namespace {

using namespace platform;
using tables_testing::Bytes;
using textui::TRect;

class TableWindowTest : public tables_testing::TableTest {
protected:
    // Returns the first direct subview whose dynamic type is View or derives from it, or nullptr
    // when there is none.
    template <class View>
    View* Part(TableWindow& window) {
        for (textui::TView* v : window.SubViews())
            if (auto* part = dynamic_cast<View*>(v)) return part;
        return nullptr;
    }
    // The caption text and the rule a reader expects under display column `first` on:
    // ┬ under │, ╦ under ║, ─ elsewhere.
    static std::pair<std::string, std::string> CaptionAndRule(const TableKindInfo& info, int first, int width) {
        // Columns past the end of either string count as blanks, giving a space in the caption and
        // ─ in the rule.
        std::string caption, rule;
        for (int x = first; x < first + width; ++x) {
            const auto at = static_cast<std::size_t>(x);
            const char c = at < info.ColumnCaption.size() ? info.ColumnCaption[at] : ' ';
            AppendUtf8(caption, Cp852GlyphToUnicode(static_cast<std::uint8_t>(c)));
            const char t = at < info.RowTemplate.size() ? info.RowTemplate[at] : ' ';
            // "|" and the thin bar are treated alike because the parser turns "|" in a template
            // into a thin bar.
            rule += t == kDoubleBar ? "╦" : (t == '|' || t == kThinBar) ? "┬" : "─";
        }
        return {caption, rule};
    }
};

TEST_F(TableWindowTest, GeneralWindowLayout) {
    auto& stream = OpenStream(WriteTable("G.DAT", tkGeneral, ""));
    TableWindow& window = OpenWindow(tkGeneral, stream);
    // Right and bottom edges are exclusive: the caption view covers rows 1 and 2, for caption and
    // rule, and the table rows 3 to 21.
    EXPECT_EQ(Part<CaptionView>(window)->GetBounds(), TRect(1, 1, 79, 3));
    EXPECT_EQ(window.GetTableView()->GetBounds(), TRect(1, 3, 79, 22));
    EXPECT_EQ(Part<RowIndicator>(window)->GetBounds(), TRect(2, 22, 12, 23));
    EXPECT_EQ(window.GetTableView()->hScrollBar->GetBounds(), TRect(13, 22, 78, 23));
    EXPECT_TRUE(window.options & textui::ofTileable);
    // 138 is the display width of the general kind; the file has no rows, so the 1 is the append
    // row.
    EXPECT_EQ(window.GetTableView()->limit, (textui::TPoint{138, 1}));
}

TEST_F(TableWindowTest, IndicatorTexts) {
    struct Case {
        int width;
        std::uint32_t row;
        bool append;
        std::uint32_t rows;
        const char* shown;
    };
    // Rows count from 0 and are shown from 1. The text is centred between bars, an odd one going
    // left: " Add/0 " takes 7 of 10 columns, leaving two bars before and one after. "1000/1000"
    // still fits with a single blank, but "10000/10000" would need 11 columns.
    const Case cases[] = {
        {10, 2, false, 12, "══ 3/12 ══"},
        {10, 12, true, 12, "═ Add/12 ═"},
        {10, 0, true, 0, "══ Add/0 ═"},
        {10, 999, false, 1000, "1000/1000 "},
        {10, 9999, false, 10000, "══ 10000 ═"},  // too long: the row number alone
        {3, 9999, false, 10000, "***"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (char ch : RowIndicatorText(c.width, c.row, c.append, c.rows))
            AppendUtf8(shown, Cp852GlyphToUnicode(static_cast<std::uint8_t>(ch)));
        EXPECT_EQ(shown, c.shown) << c.row << "/" << c.rows;
    }
}

TEST_F(TableWindowTest, IndicatorFollowsTheCursorAndTheWindow) {
    std::string body;
    for (int i = 0; i < 12; ++i) body += Bytes(GeneralRow{});
    auto& stream = OpenStream(WriteTable("G.DAT", tkGeneral, body));
    TableWindow& window = OpenWindow(tkGeneral, stream);
    Run({kbDown, kbDown});
    EXPECT_EQ(Text(2, 23, 10), "══ 3/12 ══");
    Run({kbCtrlPgDn});
    EXPECT_EQ(Text(2, 23, 10), "═ Add/12 ═");

    // A second window takes the focus: the first one's indicator goes.
    auto& other = OpenStream(WriteTable("H.DAT", tkMeasurement, ""));
    OpenWindow(tkMeasurement, other);
    EXPECT_FALSE(Part<RowIndicator>(window)->GetState(textui::sfVisible));
    EXPECT_EQ(Text(4, 21, 10), "══ Add/0 ═");
}

TEST_F(TableWindowTest, DraggingHidesIndicatorAndCursor) {
    auto& stream = OpenStream(WriteTable("G.DAT", tkGeneral, ""));
    TableWindow& window = OpenWindow(tkGeneral, stream);
    Run();
    // The cursor must be showing first, or the check that dragging hides it would prove nothing.
    ASSERT_TRUE(host().Screen().cursorVisible);
    window.SetState(textui::sfDragging, true);
    EXPECT_FALSE(Part<RowIndicator>(window)->GetState(textui::sfVisible));
    EXPECT_FALSE(host().Screen().cursorVisible);
    window.SetState(textui::sfDragging, false);
    EXPECT_TRUE(Part<RowIndicator>(window)->GetState(textui::sfVisible));
    EXPECT_TRUE(host().Screen().cursorVisible);
    EXPECT_EQ(Text(2, 23, 10), "══ Add/0 ═");
}

TEST_F(TableWindowTest, CaptionAndRuleScrollWithTheRows) {
    auto& stream = OpenStream(WriteTable("G.DAT", tkGeneral, ""));
    TableWindow& window = OpenWindow(tkGeneral, stream);
    TableView& view = *window.GetTableView();
    // 4 and 7 are separators (║ and │): at the left edge, and just scrolled out.
    for (int x : {0, 4, 5, 8, 60}) {
        SCOPED_TRACE(x);
        view.ScrollTo(x, 0);
        // A clamped scroll would leave the view at another column than the expected text is built
        // for. 60 is the furthest offset: 138 columns less the 78 visible.
        ASSERT_EQ(view.delta.x, x);
        const auto [caption, rule] = CaptionAndRule(kGeneralTable, x, 78);
        EXPECT_EQ(Text(1, 2, 78), caption);
        EXPECT_EQ(Text(1, 3, 78), rule);
    }
    // The last field brings the end of the table into view, caption and all.
    view.ScrollTo(0, 0);
    Run({kbEnd});
    EXPECT_EQ(view.delta.x, 60);
    EXPECT_EQ(Text(1, 3, 78), CaptionAndRule(kGeneralTable, 60, 78).second);
}

TEST_F(TableWindowTest, NarrowCaptionIsPadded) {
    auto& stream = OpenStream(WriteTable("M.DAT", tkMeasurement, ""));
    OpenWindow(tkMeasurement, stream, TRect(0, 0, 70, 10));  // 68 columns for 52
    // Columns 52 to 67 lie past the measurement strings, so blanks and ─ are expected there.
    const auto [caption, rule] = CaptionAndRule(kMeasurementTable, 0, 68);
    EXPECT_EQ(Text(1, 2, 68), caption);
    EXPECT_EQ(Text(1, 3, 68), rule);
}

// A general window with three rows, dumped as text for a reader to hold against the
// documented columns; the test pins the first row's cells.
TEST_F(TableWindowTest, GeneralWindowScreenDump) {
    GeneralRow first, second, third;
    first.SetValue(GeneralField::Cas, 1.5);
    first.SetText(GeneralField::V1, "1");
    first.SetText(GeneralField::V8, "0");
    first.SetText(GeneralField::ADvh, "1");
    first.SetValue(GeneralField::Sp, 2.5);
    first.SetValue(GeneralField::Zg, 10);
    first.SetText(GeneralField::M1, "L10");
    first.SetText(GeneralField::R4, "1");
    first.SetText(GeneralField::Komentar, "Začetek"_cp);
    first.SetText(GeneralField::DAiz, "1");
    // DAiz and Vred start at display columns 89 and 94, beyond the 78 shown, so the row checked
    // below holds neither.
    first.SetValue(GeneralField::Vred, -5);
    second.SetValue(GeneralField::Cas, 12.5);
    second.SetText(GeneralField::Komentar, "dolg komentar za vrst"_cp);
    third.SetValue(GeneralField::Cas, 100);  // does not fit: asterisks
    auto& stream = OpenStream(WriteTable("G.DAT", tkGeneral, Bytes(first) + Bytes(second) + Bytes(third)));
    OpenWindow(tkGeneral, stream);
    Run({kbDown, kbDown, kbDown});  // the cursor on the append row

    const std::filesystem::path dump = std::filesystem::path(DRONVIK_TEST_OUTPUT_DIR) / "general_window.txt";
    std::ofstream(dump) << host().Screen().ToUtf8();
    std::cout << "screen dump: " << dump.string() << "\n";

    EXPECT_EQ(Text(1, 4, 78), " 1.5║1 │  │  │  │  │  │  │0 ║1   │ 2.5│10.0║L10│   │   ║  │  │  │1 ║Začetek   ");
    EXPECT_EQ(Text(1, 5, 30), "12.5║  │  │  │  │  │  │  │  ║ ");
    // 100 needs three digits before the point, but the picture rr.r has two; the literal point
    // stays between the asterisks.
    EXPECT_EQ(Text(1, 5 + 1, 4), "**.*");
    // Komentar starts at display column 68, which is screen column 69; the 10 columns read are the
    // last ones in view.
    EXPECT_EQ(Text(69, 5, 10), "dolg komen");  // the comment shows its 20 positions only
}

}  // namespace
}  // namespace tables
