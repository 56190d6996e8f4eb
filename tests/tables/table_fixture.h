#pragma once
// A program on the headless host with table windows over files of a temporary drive C:.
// Keys go through the host and the program's own event loop.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp852.h"
#include "support/headless_fixture.h"
#include "tables/tablekinds.h"
#include "tables/tablewindow.h"
#include "textui/app.h"
#include "textui/stream.h"

namespace tables_testing {

using platform::KeyCode;

// Window bounds of each kind, as the shell opens them.
inline textui::TRect KindBounds(tables::TableKind kind) {
    switch (kind) {
    case tables::tkTrafficLight: return {2, 1, 70, 21};
    case tables::tkMeasurement: return {2, 1, 56, 21};
    default: return {0, 0, 80, 23};
    }
}

template <typename Row>
std::string Bytes(const Row& row) {
    return std::string(reinterpret_cast<const char*>(row.bytes.data()), row.bytes.size());
}
inline std::string Bytes(const std::vector<std::uint8_t>& row) { return {row.begin(), row.end()}; }

class TableTest : public testing_support::HeadlessTest {
protected:
    TableTest() : program_(std::make_unique<textui::TApplication>()) { program_->InitViews(); }
    ~TableTest() override { program_.reset(); }

    // A file of drive C: holding the kind's header, then `body`.
    std::string WriteTable(const std::string& name, tables::TableKind kind, std::string_view body) {
        std::ofstream out(driveC() / name, std::ios::binary);
        const std::string_view header = tables::KindInfo(kind).FileHeader;
        out.write(header.data(), static_cast<std::streamsize>(header.size()));
        out.write(body.data(), static_cast<std::streamsize>(body.size()));
        return "C:\\" + name;
    }
    std::string TableBody(const std::string& name, tables::TableKind kind) const {
        return ReadHostFile(name).substr(tables::KindInfo(kind).HeaderLength);
    }

    textui::TDosStream& OpenStream(const std::string& dosPath) {
        streams_.push_back(std::make_unique<textui::TDosStream>(dosPath, textui::stOpen));
        return *streams_.back();
    }

    tables::TableWindow& OpenWindow(tables::TableKind kind, textui::TStream& stream) {
        return OpenWindow(kind, stream, KindBounds(kind));
    }
    tables::TableWindow& OpenWindow(tables::TableKind kind, textui::TStream& stream, const textui::TRect& bounds) {
        const tables::TableKindInfo& info = tables::KindInfo(kind);
        auto window = std::make_unique<tables::TableWindow>(bounds, "C:\\T.DAT", 1, info.RowTemplate, stream,
                                                            info.HeaderLength, info.ColumnCaption, 10);
        auto* raw = static_cast<tables::TableWindow*>(program_->InsertWindow(std::move(window)));
        EXPECT_NE(raw, nullptr);
        return *raw;
    }

    // Pushes the keys and runs the program until they are used up.
    void Run(std::initializer_list<KeyCode> keys) {
        for (KeyCode key : keys) host().PushKey(key);
        Run();
    }
    void Run() {
        platform::InputEvent quit;
        quit.type = platform::InputEvent::Type::Quit;
        host().PushEvent(quit);
        program_->Run();
    }
    // One key straight to the program, as its loop hands keys on, with no end of input
    // queued behind it: for keys that make the program wait on the host.
    void Press(KeyCode key) {
        textui::TEvent event;
        event.what = textui::evKeyDown;
        event.keyDown.keyCode = key;
        program_->HandleEvent(event);
    }
    // CP852 text as typed characters.
    void Type(std::string_view text) {
        for (char c : text) host().PushKey(static_cast<KeyCode>(static_cast<unsigned char>(c)));
    }
    void Keys(std::initializer_list<KeyCode> keys) {
        for (KeyCode key : keys) host().PushKey(key);
    }

    // Screen text as UTF-8, control bytes as the glyphs the screen shows.
    std::string Text(int column, int row, int length) {
        std::string out;
        for (int c = column; c < column + length; ++c)
            platform::AppendUtf8(out, platform::Cp852GlyphToUnicode(host().Screen().At(c, row).ch));
        return out;
    }
    std::string Line(int row) { return Text(0, row, platform::TextScreen::kColumns); }

    textui::TApplication& program() { return *program_; }

private:
    std::vector<std::unique_ptr<textui::TDosStream>> streams_;
    std::unique_ptr<textui::TApplication> program_;
};

}  // namespace tables_testing
