/*
 * Checks how a view's colour number becomes a screen attribute. MapColor looks the number up in
 * the view's own palette, then looks the result up in the palette of the owner, and so on up to
 * the application, whose entry is the attribute itself. A number that is 0 or beyond a palette at
 * some step ends in errorAttr. The tests put views into windows or straight on the desktop and
 * call MapColor without running the program.
 */
#include <gtest/gtest.h>

#include "textui/dialogs.h"
#include "textui/scroller.h"
#include "textui_fixture.h"

using namespace textui;

namespace {

// The first three are plain windows that differ in their palette; Dialog is a TDialog with its
// own.
enum class Holder { Blue, Cyan, Gray, Dialog };
enum class Kind { Frame, ScrollBar, Scroller, Button, StaticText, Label, Plain };

struct PaletteCase {
    const char* name;
    Holder holder;
    Kind kind;
    // Counted from 1 in the view's own palette.
    std::uint8_t color;
    std::uint8_t expected;
};

// A view with a palette of one entry that names nothing.
class ZeroEntryView : public TView {
public:
    using TView::TView;
    // The length is given because one taken from the terminator would be 0. The palette would then
    // be empty, and colour 1 would fail for being beyond it, not for naming 0.
    TPalette GetPalette() const override { return {"\x00", 1}; }
};

class PaletteChain : public textui_testing::ProgramTest {
protected:
    // Returns a view that its window keeps, and the window stays on the desktop. The palette
    // choice is set before the caller maps a colour.
    TView& Build(Holder holder, Kind kind) {
        const TRect r(0, 0, 30, 10);
        TWindow* window = holder == Holder::Dialog ? desk().Insert(std::make_unique<TDialog>(r, "D"))
                                                   : desk().Insert(std::make_unique<TWindow>(r, "W", 1));
        // Blue needs no assignment, as it is what a new window has.
        if (holder == Holder::Cyan) window->palette = wpCyanWindow;
        if (holder == Holder::Gray) window->palette = wpGrayWindow;
        const TRect inner(1, 1, 10, 3);
        switch (kind) {
        // The frame is made by the window itself, so nothing is inserted.
        case Kind::Frame: return *window->frame;
        case Kind::ScrollBar: return *window->Insert(std::make_unique<TScrollBar>(TRect(29, 1, 30, 9)));
        case Kind::Scroller: return *window->Insert(std::make_unique<TScroller>(inner, nullptr, nullptr));
        case Kind::Button: return *window->Insert(std::make_unique<TButton>(inner, "B", cmOK, bfNormal));
        case Kind::StaticText: return *window->Insert(std::make_unique<TStaticText>(inner, "S"));
        case Kind::Label: return *window->Insert(std::make_unique<TLabel>(inner, "L", nullptr));
        case Kind::Plain: return *window->Insert(std::make_unique<ZeroEntryView>(inner));
        }
        return *window;
    }
};

TEST_F(PaletteChain, ColoursResolveThroughOwnersToTheApplication) {
    // Frame numbers are asked for directly, so "active" colours need no active window. The last
    // three cases fail at different points: number 0, number 3 in a scroller palette of two
    // entries, and a valid entry that holds 0.
    const PaletteCase cases[] = {
        {"blue frame passive", Holder::Blue, Kind::Frame, 1, 0x17},
        {"blue frame active", Holder::Blue, Kind::Frame, 3, 0x1F},
        {"blue frame icons", Holder::Blue, Kind::Frame, 5, 0x1A},
        {"blue scroll bar page", Holder::Blue, Kind::ScrollBar, 1, 0x31},
        {"blue scroller text", Holder::Blue, Kind::Scroller, 1, 0x1E},
        {"blue scroller selected", Holder::Blue, Kind::Scroller, 2, 0x71},
        {"cyan frame active", Holder::Cyan, Kind::Frame, 3, 0x3F},
        {"cyan scroller selected", Holder::Cyan, Kind::Scroller, 2, 0x21},
        {"gray frame passive", Holder::Gray, Kind::Frame, 1, 0x70},
        {"gray scroller text", Holder::Gray, Kind::Scroller, 1, 0x70},
        {"gray scroll bar arrows", Holder::Gray, Kind::ScrollBar, 2, 0x13},
        {"dialog frame active", Holder::Dialog, Kind::Frame, 3, 0x7F},
        {"dialog button normal", Holder::Dialog, Kind::Button, 1, 0x20},
        {"dialog button default", Holder::Dialog, Kind::Button, 2, 0x2B},
        {"dialog button shortcut", Holder::Dialog, Kind::Button, 5, 0x2E},
        {"dialog button shadow", Holder::Dialog, Kind::Button, 8, 0x70},
        {"dialog static text", Holder::Dialog, Kind::StaticText, 1, 0x70},
        {"dialog label shortcut", Holder::Dialog, Kind::Label, 3, 0x7E},
        {"colour index 0", Holder::Blue, Kind::Scroller, 0, errorAttr},
        {"beyond the view's palette", Holder::Blue, Kind::Scroller, 3, errorAttr},
        {"entry that names 0", Holder::Blue, Kind::Plain, 1, errorAttr},
    };
    Start();
    for (const PaletteCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Build(c.holder, c.kind).MapColor(c.color), c.expected);
    }
}

// A view on the desktop whose one colour is application entry `entry`.
class AppEntryView : public TView {
public:
    // Parentheses matter: they make a string of one character with the value of entry, while
    // braces would make two characters, 1 and entry.
    AppEntryView(std::uint8_t entry) : TView(TRect(0, 0, 1, 1)), palette_(1, static_cast<char>(entry)) {}
    TPalette GetPalette() const override { return palette_; }

private:
    std::string palette_;
};

// The program's own palette with the 8 help-window entries appended.
class ProgramWithHelpColours : public textui_testing::TestProgram {
public:
    TPalette GetPalette() const override {
        // 63 entries and 8 more give 71, so the first new byte is entry 64.
        static const std::string extended = std::string(TestProgram::GetPalette()) + "\x37\x3F\x3A\x13\x13\x30\x3E\x1E";
        return extended;
    }
};

struct AppCase {
    int appPalette;
    std::uint8_t entry;
    std::uint8_t expected;
};

TEST_F(PaletteChain, ApplicationPalettesByKind) {
    // The same entry is read from three application palettes; entry 4, for example, gives 0x74,
    // 0x7F or 0x0F. An entry that holds 0 gives the same error as one that does not exist.
    const AppCase cases[] = {
        {apColor, 1, 0x71},       {apBlackWhite, 1, 0x70},  {apMonochrome, 1, 0x70},
        {apColor, 4, 0x74},       {apBlackWhite, 4, 0x7F},  {apMonochrome, 4, 0x0F},
        {apColor, 63, errorAttr}, {apColor, 15, errorAttr},  // entries TV 1.0 leaves 0
        {apColor, 64, errorAttr},                           // beyond the 63 entries
    };
    Start();
    for (const AppCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "palette " << c.appPalette << " entry " << int(c.entry));
        // Takes effect at the next MapColor, so the program need not be started again.
        TProgram::appPalette = c.appPalette;
        EXPECT_EQ(desk().Insert(std::make_unique<AppEntryView>(c.entry))->MapColor(1), c.expected);
    }
    // appPalette is static and would carry the last choice over into later tests.
    TProgram::appPalette = apColor;
}

TEST_F(PaletteChain, AProgramPaletteOf71EntriesServesEntries64To71) {
    Start<ProgramWithHelpColours>();
    EXPECT_EQ(desk().Insert(std::make_unique<AppEntryView>(64))->MapColor(1), 0x37);
    EXPECT_EQ(desk().Insert(std::make_unique<AppEntryView>(71))->MapColor(1), 0x1E);
    // One past the last appended byte, so the longer palette still has a checked end.
    EXPECT_EQ(desk().Insert(std::make_unique<AppEntryView>(72))->MapColor(1), errorAttr);
}

}  // namespace
