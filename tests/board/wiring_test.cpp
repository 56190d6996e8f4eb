// The wiring pictures in docs/ are the ones the pin maps draw, and they name each line's
// pin as the Arduino Mega's header does.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/png.h"
#include "boardwiring/wiring.h"

extern "C" {
#include "pinmap.h"
}

namespace {

// Binary mode keeps line ends as they are, so the comparison is byte for byte. A file that can't
// be opened gives an empty string, which then fails the comparison with the drawn picture.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The Mega's silk screen, from its schematic.
TEST(BoardWiring, PinsHaveTheHeadersNames) {
    // The header's numbers don't always rise with the bit: port A runs from D22 up to D29, while C
    // runs from D37 down to D30 and L from D49 down to D42. Both ends of such a run are checked to
    // catch a reversed one.
    const std::pair<int, const char*> cases[] = {
        {AVR_PIN(AVR_A, 0), "D22"}, {AVR_PIN(AVR_A, 7), "D29"}, {AVR_PIN(AVR_C, 0), "D37"}, {AVR_PIN(AVR_C, 7), "D30"},
        {AVR_PIN(AVR_L, 0), "D49"}, {AVR_PIN(AVR_L, 7), "D42"}, {AVR_PIN(AVR_F, 0), "A0"},  {AVR_PIN(AVR_K, 7), "A15"},
        {AVR_PIN(AVR_B, 0), "D53"}, {AVR_PIN(AVR_B, 4), "D10"}, {AVR_PIN(AVR_B, 7), "D13"}, {AVR_PIN(AVR_H, 6), "D9"},
        {AVR_PIN(AVR_E, 4), "D2"},
    };
    for (const auto& [pin, name] : cases) EXPECT_EQ(boardwiring::ArduinoPin(pin), name) << pin;
}

TEST(BoardWiring, ThePicturesInTheDocsShowEveryLineOfTheirMap) {
    for (int variant = 0; variant < VARIANT_COUNT; ++variant) {
        const std::string name = board_pin_maps[variant].name;
        SCOPED_TRACE(name);
        const std::string docs = std::string(DRONVIK_DOCS_DIR) + "/board-" + name;
        const std::string svg = ReadText(docs + ".svg");
        // Doesn't end the test on a mismatch, so the checks below still run, on the text read from
        // docs.
        EXPECT_EQ(svg, boardwiring::WiringSvg(variant)) << "copy build/docs/board-*.svg and .png to docs/";
        const auto png = platform::ReadPng(docs + ".png");
        const auto drawn = boardwiring::WiringPicture(variant);
        EXPECT_TRUE(png.width == drawn.width && png.height == drawn.height && png.pixels == drawn.pixels);
        // Each wired line of the table, by its card port and bit, with its pin.
        for (int chip = 0; chip < 2; ++chip) {
            // Three ports a chip: 0x240 to 0x242 and 0x250 to 0x252. The fourth address of each
            // chip takes mode words and has no lines to wire.
            for (int p = 0; p < 3; ++p) {
                const port_map& port = board_pin_maps[variant].ports[chip][p];
                char address[8];
                std::snprintf(address, sizeof address, "0x%03X", 0x240 + 0x10 * chip + p);
                // An analog port is one wire for the whole byte, so its group's id is the bare
                // address, with no bit number.
                if (port.kind == PORT_ANALOG) {
                    const auto at = svg.find(std::string("<g id=\"") + address + "\">");
                    ASSERT_NE(at, std::string::npos) << address;
                    // The group ends at the first closing tag after its start, so this holds only
                    // while the groups have no groups inside them.
                    const std::string group = svg.substr(at, svg.find("</g>", at) - at);
                    EXPECT_NE(group.find(">A" + std::to_string(port.channel) + "</text>"), std::string::npos) << group;
                    continue;
                }
                for (int bit = 0; bit < 8; ++bit) {
                    const line_map& line = port.lines[bit];
                    const std::string id = std::string("<g id=\"") + address + "." + std::to_string(bit) + "\">";
                    const auto at = svg.find(id);
                    // An unwired line must be absent from the picture, not merely drawn without a
                    // pin.
                    if (line.kind == LINE_NONE) {
                        EXPECT_EQ(at, std::string::npos) << id;
                        continue;
                    }
                    ASSERT_NE(at, std::string::npos) << id;
                    const std::string group = svg.substr(at, svg.find("</g>", at) - at);
                    // The brackets on both sides make the label match whole: without them D2 would
                    // also be found in D22.
                    EXPECT_NE(group.find(">" + boardwiring::ArduinoPin(line.pin) + "</text>"), std::string::npos) << group;
                }
            }
        }
    }
}

}  // namespace
